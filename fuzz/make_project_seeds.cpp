// Whole projects for the project fuzz target, made with the real model and
// sequence classes: every sequence kind with every transition kind, B-spline
// flight paths, pictures, a movie, music and sound, an embedded font and the
// wave placeholder carrying a list of figures; as a project file and as
// screensaver data.

#include "core/graphics/BSpline.h"
#include "core/graphics/GraphicObjects.h"
#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Streams.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace nocteva;

namespace {

template <class T>
std::unique_ptr<T> Named(const std::string& name, int duration)
{
    auto s = std::make_unique<T>();
    s->SetName(name);
    s->SetDuration(duration);
    return s;
}

void SetPath(TBSpline& path)
{
    path.Clear();
    for (const TPoint p : {TPoint{0, 0}, TPoint{320, 40}, TPoint{100, 400}, TPoint{639, 479}})
        path.Add(p);
    path.SetDegree(3);
}

// A wave sequence whose configuration object is a list of figures. The wave
// sequence keeps whatever object its data holds there but offers no way to
// set one, so this writes it; it reads back as a plain wave sequence (the
// class written is the base class's).
class TSeedWaveSequence : public TPSSSWaveSequence {
public:
    void WriteInnerProperties(TPropertyBag& bag) const override
    {
        TScreenSaverSequence::WriteInnerProperties(bag);
        TFigureList figures;
        auto shape = std::make_unique<TDIBShape>();
        shape->SetSize(TPoint{4, 2});
        shape->SetPosition(TPoint{10, 20});
        figures.Add(std::move(shape));
        figures.Add(std::make_unique<TFigure>());
        bag.WriteObjectValue("WaveCfg", &figures);
    }
};

void SaveFile(const TScreenSaverProject& project, const std::string& file)
{
    TFileStream f(file, fmCreate);
    project.SaveToStream(f);
}

} // namespace

void WriteProjectSeeds(const std::string& dir, const std::string& fixtures)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "make_seeds";
    static char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    SetDialogPresenter({[](const std::string&, const std::string&, unsigned) { return 0; }, {}});
    RegisterAllClasses();

    // Small media: a 4 x 2 picture, a short sound, a short movie.
    const std::string picture = dir + "/seed-picture.png";
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(0x336699);
    image.save(QString::fromStdString(picture));

    TScreenSaverProject project;
    project.SetName("Every class");
    const int slide = project.AddPictureSequence(-1, picture);
    const int logo = project.AddLogoSequence(slide, picture);
    project.AddMovieSequence(logo, fixtures + "/media/clip.avi");
    const std::int32_t sound = project.MediaManager().AddMedia(fixtures + "/media/chime.wav", TMediaType::mtMusicSound);

    TSequenceList& list = project.Sequences();
    static_cast<TLogoSequence*>(list.Items(logo))->SetDuration(3000);
    SetPath(static_cast<TLogoSequence*>(list.Items(logo))->Path.Spline());

    auto text = Named<TTextSequence>("Text", 2000);
    text->Text = "Grüße\nzwei Zeilen";
    text->Font.Name = "Seed Font";
    text->Font.Style = fsBold | fsItalic;
    text->SoundMediaID = sound;
    text->MusicMediaID = sound;
    text->MusicPlayMode = TSoundPlayMode::spmLoop;
    text->WebLinkAddress = "https://example.org/";
    text->WebLinkTitle = "Link";
    project.InsertSequence(list.Count() - 1, std::move(text));

    auto scroll = Named<TScrollTextSequence>("Scroll", 2000);
    scroll->Text = "scrolling";
    scroll->Style = TScrollTextStyle::stsLineByLineVertical;
    project.InsertSequence(list.Count() - 1, std::move(scroll));

    auto flying = Named<TFlyingTextSequence>("Flying", 2000);
    flying->Text = "flying";
    flying->ScaleFXMode = TTextScaleFXMode::ftsmPingPong;
    SetPath(flying->Path.Spline());
    project.InsertSequence(list.Count() - 1, std::move(flying));

    project.InsertSequence(list.Count() - 1, Named<TPSSSWaveSequence>("Waves", 1000));
    project.InsertSequence(list.Count() - 1, Named<TSeedWaveSequence>("Waves with figures", 1000));
    project.InsertSequence(list.Count() - 1, Named<TPauseSequence>("Pause", 500));

    // A page for each transition kind, the transition leading into it.
    auto alpha = Named<TAlphaBlendSequence>("Alpha", 500);
    auto shutter = Named<TShutterBlendSequence>("Shutter", 500);
    shutter->ShutterCount = 5;
    auto tiles = Named<TTileBlendSequence>("Tiles", 500);
    tiles->TileCountX = 3;
    tiles->TileCountY = 2;
    auto scrolling = Named<TScrollTransitionSequence>("Scroll in", 500);
    const TTransitionSequence* transitions[] = {alpha.get(), shutter.get(), tiles.get(), scrolling.get()};
    for (const TTransitionSequence* t : transitions) {
        auto page = Named<TEmptyPageSequence>("Page", 700);
        page->Color = 0x00112233;
        page->SetTransition(t);
        project.InsertSequence(list.Count() - 1, std::move(page));
    }
    static_cast<TBlendableSequence*>(list.Items(slide))->SetTransition(alpha.get());

    project.FontManager().AddFont("Seed Font");
    project.ScreenSaverInfo().CreatorInfo()->FirstName = "Ada";
    project.ScreenSaverInfo().UserProperties().InterpolateToFullscreen = true;

    // Saving embeds the font file the system gives for the name, hundreds of
    // kilobytes. Read it back and cut the font's working file down to a few
    // bytes before the seeds are written, so they stay small.
    SaveFile(project, dir + "/every-class-big.psc");
    TScreenSaverProject small;
    {
        TFileStream f(dir + "/every-class-big.psc", fmOpenRead);
        if (!small.LoadProjectFromStream(f))
            throw Exception("the project just written does not read back");
    }
    std::filesystem::remove(dir + "/every-class-big.psc");
    for (int i = 0; i < small.FontManager().FontCount(); ++i)
        if (!small.FontManager().Fonts(i)->FontFile().empty())
            std::filesystem::resize_file(small.FontManager().Fonts(i)->FontFile(), 64);
    SaveFile(small, dir + "/every-class.psc");

    // The same as the data of a screensaver file: description, then project.
    {
        TFileStream f(dir + "/every-class.scr-data", fmCreate);
        small.ScreenSaverInfo().SaveToStream(f);
        small.SaveToStream(f);
    }
    // One small project per sequence, so the fuzzer finds each class alone.
    for (int i = 0; i < small.Sequences().Count(); ++i) {
        TScreenSaverProject one;
        one.Sequences().Add(small.Sequences().Items(i)->CloneAs<TSequence>());
        SaveFile(one, dir + "/sequence-" + std::to_string(i) + ".psc");
    }
    std::filesystem::remove(picture);
}
