// The sequence classes as data: registration, published properties and their
// defaults, the byte format, copies, the texts they show and what the
// project asks of them.

#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/StreamPropertyBag.h"
#include "core/platform/Streams.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"

#include <QDir>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace nocteva;

namespace {

template <class T>
std::unique_ptr<T> Make(const std::string& className)
{
    const TReflectiveClass* cls = FindReflectiveClass(className);
    EXPECT_NE(cls, nullptr) << className;
    return std::unique_ptr<T>(dynamic_cast<T*>(cls->Create().release()));
}

// One published property as the tests compare it; the defaulted operator== lets whole tables be
// compared with EXPECT_EQ.
struct Prop {
    TPropertyKind Kind;
    std::string Default; // "<object>" for an owned object, "<none>" for none
    bool operator==(const Prop&) const = default;
};
using PropTable = std::map<std::string, Prop>;

// Walks every published property by index and keys it by name, so two tables compare equal
// regardless of declaration order. A class-kind property is summarised only by whether an owned
// object is present, not by its contents; every other kind is compared by its value's string form.
PropTable PropertiesOf(const TReflectivePersistent& o)
{
    PropTable t;
    for (int i = 0; i < o.PropertyCount(); ++i) {
        const TPropertyInfo& p = o.PropertyInfo(i);
        if (p.Kind == TPropertyKind::tkClass)
            t[p.Name] = {p.Kind, o.GetObjectProperty(i) ? "<object>" : "<none>"};
        else
            t[p.Name] = {p.Kind, o.GetPropertyValue(i).AsString()};
    }
    return t;
}

// The property names in the order an author's settings are laid out.
std::vector<std::string> DeclaredNames(const TReflectiveClass& cls)
{
    // Names are collected in DeclaredPropertyInfos order, which is the order the shutter check
    // below expects: inherited settings first, then the class's own.
    std::vector<std::string> names;
    for (const TPropertyInfo* p : cls.DeclaredPropertyInfos())
        names.push_back(p->Name);
    return names;
}

// Takes base by value and lets each entry of more replace or add one; for example, With(ss,
// {{"Name", {S, "pause"}}}) keeps all eight ss entries and changes only Name's default.
PropTable With(PropTable base, const PropTable& more)
{
    for (const auto& [name, prop] : more)
        base[name] = prop;
    return base;
}

// One-letter aliases keep the expected tables below to one row per property.
constexpr auto I = TPropertyKind::tkInteger;
constexpr auto E = TPropertyKind::tkEnumeration;
constexpr auto S = TPropertyKind::tkLString;
constexpr auto O = TPropertyKind::tkClass;

// Copies exactly Size() bytes from the stream's memory into a string, so the output of two writes
// can be compared byte for byte.
std::string WriteBytes(const TReflectivePersistent& o)
{
    TMemoryStream stream;
    o.SaveToStream(stream);
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// Reads one object back through a property bag over the given bytes. A failed read is recorded by
// EXPECT_TRUE, and loaded is still returned so the caller's ASSERT_NE stops that case.
std::unique_ptr<TReflectivePersistent> ReadBytes(const std::string& bytes)
{
    TMemoryStream stream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    TStreamPropertyBag bag(stream);
    std::unique_ptr<TReflectivePersistent> loaded;
    EXPECT_TRUE(bag.ReadObject(loaded, {}));
    return loaded;
}

// A file of the given bytes in a folder of its own under the sandbox.
std::string MakeFile(const std::string& name, const std::string& bytes = "RIFF....")
{
    // Every file goes into the media folder under the temp path; mkpath creates missing parents. A
    // second call with the same name rewrites the file and returns the same path, which the
    // description test relies on when it compares source names.
    const std::string dir = QDir::tempPath().toStdString() + "/media";
    QDir().mkpath(QString::fromStdString(dir));
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

} // namespace

// Checks the exact order of PlaybackClasses, each class's parent, and that looking a class up by
// name gives back the same class object.
TEST(SequenceClasses, RegisteredInOrderWithTheirParents)
{
    const std::vector<std::pair<std::string, std::string>> expected{
        {"TScreenSaverSequence", "TSequence"},         {"TMediaSequence", "TScreenSaverSequence"},
        {"TBlendableSequence", "TMediaSequence"},      {"TBaseSlideSequence", "TBlendableSequence"},
        {"TSlideSequence", "TBaseSlideSequence"},      {"TLogoSequence", "TMediaSequence"},
        {"TTextSequence", "TScreenSaverSequence"},     {"TScrollTextSequence", "TTextSequence"},
        {"TFlyingTextSequence", "TTextSequence"},      {"TMovieSequence", "TMediaSequence"},
        {"TPSSSWaveSequence", "TScreenSaverSequence"}, {"TTransitionSequence", "TScreenSaverSequence"},
        {"TBaseAlphaBlendSequence", "TTransitionSequence"},
        {"TAlphaBlendSequence", "TBaseAlphaBlendSequence"},
        {"TBaseTileBlendSequence", "TBaseAlphaBlendSequence"},
        {"TShutterBlendSequence", "TBaseTileBlendSequence"},
        {"TTileBlendSequence", "TBaseTileBlendSequence"},
        {"TScrollTransitionSequence", "TTransitionSequence"},
        {"TPauseSequence", "TScreenSaverSequence"},    {"TEmptyPageSequence", "TBaseSlideSequence"},
    };
    // The size check first makes the index loop below stay within both lists.
    const auto& classes = PlaybackClasses();
    ASSERT_EQ(classes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(classes[i]->ClassName(), expected[i].first);
        EXPECT_EQ(classes[i]->Parent()->ClassName(), expected[i].second);
        EXPECT_EQ(FindReflectiveClass(expected[i].first), classes[i]);
    }
    // The model and graphics classes come with the same call.
    EXPECT_NE(FindReflectiveClass("TScreenSaverProject"), nullptr);
    EXPECT_NE(FindReflectiveClass("TBSpline"), nullptr);
}

TEST(SequenceClasses, PublishedPropertiesAndDefaults)
{
    // The eight settings and defaults that every sequence class publishes; the other tables are
    // built from it by layering With calls.
    const PropTable ss{{"Name", {S, "Neue Sequenz"}},    {"Duration", {I, "8000"}},
                       {"SoundMediaID", {I, "0"}},       {"SoundPlayMode", {E, "spmOnce"}},
                       {"MusicMediaID", {I, "0"}},       {"MusicPlayMode", {E, "spmOnce"}},
                       {"WebLinkTitle", {S, ""}},        {"WebLinkAddress", {S, ""}}};
    const PropTable media = With(ss, {{"MediaID", {I, "0"}}});
    const PropTable page = With(media, {{"Transition", {O, "<none>"}}, {"Color", {I, "0"}}});
    // The flight-path settings shared by the logo and flying-text classes; EndX and EndY default
    // to 64.
    const PropTable path{{"StartX", {I, "0"}},  {"StartY", {I, "0"}},   {"EndX", {I, "64"}},
                         {"EndY", {I, "64"}},   {"UseCurve", {E, "True"}}, {"FlightPath", {O, "<object>"}},
                         {"FadeIn", {E, "False"}}};
    const PropTable text =
        With(ss, {{"Text", {S, "Enter a text..."}}, {"Color", {I, "16777215"}}, {"Transparency", {I, "0"}}});

    const std::map<std::string, PropTable> expected{
        {"TScreenSaverSequence", ss},
        {"TMediaSequence", media},
        {"TBlendableSequence", With(media, {{"Transition", {O, "<none>"}}})},
        {"TBaseSlideSequence", page},
        {"TSlideSequence", With(page, {{"Left", {I, "0"}}, {"Top", {I, "0"}}})},
        {"TEmptyPageSequence", With(page, {{"Name", {S, "empty page"}}})},
        {"TLogoSequence", With(With(media, path), {{"Transparency", {I, "0"}}})},
        {"TTextSequence", text},
        {"TScrollTextSequence", With(text, {{"Position", {I, "0"}}, {"Style", {E, "stsCharByCharHorizontal"}}})},
        {"TFlyingTextSequence", With(With(text, path), {{"Alignment", {E, "haLeft"}},
                                                        {"ScaleFXPercent", {I, "100"}},
                                                        {"ScaleFXMode", {E, "ftsmNormal"}},
                                                        {"ScaleFXRepeat", {I, "0"}}})},
        {"TMovieSequence", With(media, {{"Duration", {I, "-1"}},
                                        {"Left", {I, "0"}},
                                        {"Top", {I, "0"}},
                                        {"MovieDisplaySize", {E, "mdsNormal"}}})},
        {"TPSSSWaveSequence", With(ss, {{"ContinueFX", {E, "False"}}})},
        {"TPauseSequence", With(ss, {{"Name", {S, "pause"}}})},
        {"TTransitionSequence", ss},
        {"TBaseAlphaBlendSequence", ss},
        {"TAlphaBlendSequence", ss},
        {"TBaseTileBlendSequence", ss},
        {"TShutterBlendSequence", With(ss, {{"ShutterDirection", {E, "edLeftToRight"}}, {"ShutterCount", {I, "12"}}})},
        {"TTileBlendSequence", With(ss, {{"TileCountX", {I, "8"}},
                                         {"TileCountY", {I, "8"}},
                                         {"TilingMode", {E, "tmLineByLine"}},
                                         {"MainDirection", {E, "edLeftToRight"}},
                                         {"TilingDirection", {E, "tdLowerToUpper"}},
                                         {"SpiralStart", {E, "ssLeftTop"}}})},
        {"TScrollTransitionSequence", With(ss, {{"Direction", {E, "edLeftToRight"}}})},
    };
    // With equal sizes and .at() throwing on any unknown name, each registered class must have
    // exactly one row here.
    ASSERT_EQ(expected.size(), PlaybackClasses().size());
    for (const TReflectiveClass* cls : PlaybackClasses()) {
        SCOPED_TRACE(cls->ClassName());
        auto object = cls->Create();
        EXPECT_EQ(PropertiesOf(*object), expected.at(cls->ClassName()));
        // The author's order names exactly the published properties.
        const std::vector<std::string> declared = DeclaredNames(*cls);
        // The declared list must be as long as the published one and name only published
        // properties, so the author's order covers every setting once.
        EXPECT_EQ(declared.size(), PropertiesOf(*object).size());
        for (const auto& name : declared)
            EXPECT_TRUE(expected.at(cls->ClassName()).count(name)) << name;
    }

    EXPECT_EQ(DeclaredNames(TShutterBlendSequence::StaticClass()),
              (std::vector<std::string>{"Name", "Duration", "SoundMediaID", "SoundPlayMode", "MusicMediaID",
                                        "MusicPlayMode", "WebLinkTitle", "WebLinkAddress", "ShutterDirection",
                                        "ShutterCount"}));

    TTextSequence t;
    EXPECT_EQ(t.Font.Name, "Arial");
    EXPECT_EQ(t.FontSize(), 8);
    EXPECT_EQ(TTileBlendSequence().TileCountY, 8);
    EXPECT_EQ(TShutterBlendSequence().TileCountX, 0); // set from the shutter settings when it starts
}

// Round trip through the byte format for every registered class, with every setting changed, an
// owned transition where there is one, a custom font and an extra spline point.
TEST(SequenceClasses, EveryClassSurvivesTheByteFormat)
{
    for (const TReflectiveClass* cls : PlaybackClasses()) {
        SCOPED_TRACE(cls->ClassName());
        auto object = cls->Create();
        // Every setting away from its default.
        for (int i = 0; i < object->PropertyCount(); ++i) {
            const TPropertyInfo& p = object->PropertyInfo(i);
            // Each integer gets a distinct value, for example -3 at index 0 and -10 at index 1, so
            // two swapped properties would not read back equal. Each enumeration gets its last
            // element name; class-kind properties are left alone.
            if (p.Kind == TPropertyKind::tkInteger)
                object->SetPropertyValue(i, TVariant(std::int64_t{-3 - 7 * i}));
            else if (p.Kind == TPropertyKind::tkEnumeration)
                object->SetPropertyValue(i, TVariant(p.ElementNames.back()));
            else if (p.Kind == TPropertyKind::tkLString)
                object->SetPropertyValue(i, TVariant("\xC3\xA4 " + p.Name)); // a 1252 character
        }
        // SetTransition keeps its own copy, as the copies test shows, so the local shutter may go
        // out of scope before the object is written.
        if (auto* b = dynamic_cast<TBlendableSequence*>(object.get())) {
            TShutterBlendSequence shutter;
            shutter.ShutterCount = 5;
            shutter.MusicMediaID = 9;
            b->SetTransition(&shutter);
        }
        if (auto* t = dynamic_cast<TTextSequence*>(object.get())) {
            t->Font.Name = "Nocteva Sans";
            t->SetFontSize(24);
            t->Font.Style = fsBold | fsStrikeOut;
        }
        if (auto* l = dynamic_cast<TLogoSequence*>(object.get()))
            l->Path.Spline().Insert(1, TPoint{10, 20});

        // The object is written, read back as the same class with equal properties, and written
        // again to exactly the same bytes.
        const std::string bytes = WriteBytes(*object);
        auto loaded = ReadBytes(bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->ClassType().ClassName(), cls->ClassName());
        EXPECT_EQ(PropertiesOf(*loaded), PropertiesOf(*object));
        EXPECT_EQ(WriteBytes(*loaded), bytes);
        if (auto* b = dynamic_cast<TBlendableSequence*>(loaded.get())) {
            ASSERT_NE(b->Transition(), nullptr);
            EXPECT_EQ(b->Transition()->ClassName(), "TShutterBlendSequence");
            EXPECT_EQ(static_cast<TShutterBlendSequence*>(b->Transition())->ShutterCount, 5);
        }
        if (auto* t = dynamic_cast<TTextSequence*>(loaded.get())) {
            EXPECT_EQ(t->Font.Name, "Nocteva Sans");
            EXPECT_EQ(t->FontSize(), 24);
            EXPECT_EQ(t->Font.Style, fsBold | fsStrikeOut);
        }
        if (auto* l = dynamic_cast<TLogoSequence*>(loaded.get())) {
            // Three points: the path's start, the inserted point at index 1 and its end.
            EXPECT_EQ(l->Path.Spline().Count(), 3);
            EXPECT_EQ(l->Path.Spline().Points(1), (TPoint{10, 20}));
        }
    }
}

TEST(SequenceClasses, FlightPathEndsAreItsFirstAndLastPoints)
{
    TLogoSequence logo;
    logo.Path.Spline().Insert(1, TPoint{30, 40});
    logo.Path.SetStartX(5);
    logo.Path.SetEndY(99);
    // SetStartX moves only the x of point 0 and SetEndY only the y of the last point, so the other
    // coordinates keep their defaults of 0 and 64.
    EXPECT_EQ(logo.Path.Spline().Points(0), (TPoint{5, 0}));
    EXPECT_EQ(logo.Path.Spline().Points(1), (TPoint{30, 40}));
    EXPECT_EQ(logo.Path.Spline().Points(2), (TPoint{64, 99}));
    EXPECT_EQ(logo.Path.StartX(), 5);
    EXPECT_EQ(logo.Path.EndY(), 99);

    // A path emptied by foreign data reads as the origin and takes a point
    // when an end is set, instead of failing on every read of the settings.
    TFlyingTextSequence text;
    text.Path.Spline().Clear();
    EXPECT_EQ(text.Path.EndX(), 0);
    EXPECT_NO_THROW(WriteBytes(text));
    text.Path.SetEndX(7);
    EXPECT_EQ(text.Path.Spline().Count(), 1);
    EXPECT_EQ(text.Path.StartX(), 7);
}

// A copied sequence keeps its project, deep-copies its transition and loses its animator; setting
// a project also reaches the owned transition.
TEST(SequenceClasses, CopiesKeepTheProjectButNeverTheAnimator)
{
    TScreenSaverProject project;
    TShowPlayer player;

    TSlideSequence slide;
    slide.SetProject(&project);
    TAlphaBlendSequence smooth;
    smooth.SetDuration(1500);
    slide.SetTransition(&smooth);
    smooth.SetDuration(99); // the sequence holds its own copy
    ASSERT_NE(slide.Transition(), nullptr);
    EXPECT_NE(slide.Transition(), &smooth);
    EXPECT_EQ(slide.Transition()->Duration(), 1500);
    EXPECT_EQ(slide.Transition()->Project(), &project);
    slide.SetAnimator(&player);

    // After cloning, the animator is null and the transition is a separate copy that still points
    // at the original project.
    auto clone = slide.CloneAs<TSlideSequence>();
    EXPECT_EQ(clone->Project(), &project);
    EXPECT_EQ(clone->Animator(), nullptr);
    ASSERT_NE(clone->Transition(), nullptr);
    EXPECT_NE(clone->Transition(), slide.Transition());
    EXPECT_EQ(clone->Transition()->Project(), &project);

    TScreenSaverProject other;
    // Moving the clone to another project moves its transition with it.
    clone->SetProject(&other);
    EXPECT_EQ(clone->Transition()->Project(), &other);
    clone->SetTransition(nullptr);
    EXPECT_EQ(clone->Transition(), nullptr);
    // With no transition, the transition duration reads as 0.
    EXPECT_EQ(clone->TransitionDuration(), 0);

    TScrollTextSequence text;
    text.Font.Name = "Nocteva Serif";
    text.Font.Style = fsItalic;
    text.SetFontSize(30);
    auto textClone = text.CloneAs<TScrollTextSequence>();
    EXPECT_EQ(textClone->Font, text.Font);
}

// Checks each transition class's caption and description, and the one-line summaries built from
// them and from a sequence's settings.
TEST(SequenceClasses, TransitionTexts)
{
    struct Row {
        const TReflectiveClass* Class;
        std::string Caption, Description;
    };
    const std::string smoothDesc = "Blends smoothly from one image to the next.";
    const std::vector<Row> rows{
        {&TTransitionSequence::StaticClass(), "", ""},
        {&TBaseAlphaBlendSequence::StaticClass(), "Smooth", smoothDesc},
        {&TAlphaBlendSequence::StaticClass(), "Smooth", smoothDesc},
        {&TBaseTileBlendSequence::StaticClass(), "Smooth", smoothDesc},
        {&TShutterBlendSequence::StaticClass(), "Shutter", "The transition is like an opening shutter."},
        {&TTileBlendSequence::StaticClass(), "Tiling", "Blends from one image to the next tile by tile."},
        {&TScrollTransitionSequence::StaticClass(), "Scrolling", "The new image will scroll into the screen."},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(TransitionCaption(*r.Class), r.Caption) << r.Class->ClassName();
        EXPECT_EQ(TransitionDescription(*r.Class), r.Description) << r.Class->ClassName();
    }

    const std::string none = "<no music / sound>";
    // Every summary shares this part. A duration of 2050 ms is shown in tenths of a second: 2050 /
    // 100 = 20.5, which is cut to 20.
    const std::string base = ", duration 20 [1/10 sec], channel 1 " + none + ", channel 2 " + none;
    TAlphaBlendSequence smooth;
    TShutterBlendSequence shutter;
    shutter.ShutterDirection = TEffectDirection::edBottomToTop;
    shutter.ShutterCount = 5;
    TTileBlendSequence rows1, columns, spiral;
    rows1.MainDirection = TEffectDirection::edTopToBottom;
    rows1.TilingDirection = TTilingDirection::tdUpperToLower;
    rows1.TileCountX = 4;
    rows1.TileCountY = 3;
    columns.MainDirection = TEffectDirection::edRightToLeft;
    columns.TilingDirection = TTilingDirection::tdLowerToUpper;
    spiral.TilingMode = TTilingMode::tmSpiralToInner;
    spiral.SpiralStart = TSpiralStart::ssRightBottom;
    TScrollTransitionSequence scroll;
    scroll.Direction = TEffectDirection::edRightToLeft;

    const std::vector<std::pair<TTransitionSequence*, std::string>> display{
        {&smooth, "Smooth" + base},
        {&shutter, "Shutter" + base + ", upwards, number 5"},
        {&rows1, "Tiling" + base + ", line by line,  number x 4, number y 3, main direction downwards, "
                                   "line direction to the left"},
        {&columns, "Tiling" + base + ", line by line,  number x 8, number y 8, main direction to the left, "
                                     "line direction downwards"},
        {&spiral, "Tiling" + base + ", spiral inward,  number x 8, number y 8, starting point bottom right"},
        {&scroll, "Scrolling" + base + ", direction to the left"},
    };
    for (auto& [t, text] : display) {
        t->SetDuration(2050); // tenths truncate
        EXPECT_EQ(t->DisplayString(), text);
    }

    // The line direction text depends on both enums: ping pong gives "ping pong" whatever the main
    // direction, and bottom-to-top with lower-to-upper gives "to the right".
    EXPECT_EQ(LineDirectionText(TEffectDirection::edLeftToRight, TTilingDirection::tdPingPong), "ping pong");
    EXPECT_EQ(LineDirectionText(TEffectDirection::edBottomToTop, TTilingDirection::tdLowerToUpper), "to the right");
    // A value from damaged data names nothing rather than reading past the table.
    EXPECT_EQ(EffectDirectionText(static_cast<TEffectDirection>(9)), "");
}

TEST(SequenceClasses, AudioAndWebLinkDescriptions)
{
    TScreenSaverProject project;
    // The song file is written with the bytes "MThd" instead of the default "RIFF....".
    const std::int32_t rain = project.MediaManager().AddMedia(MakeFile("rain.wav"), TMediaType::mtMusicSound);
    const std::int32_t song = project.MediaManager().AddMedia(MakeFile("song.mid", "MThd"), TMediaType::mtMusicSound);
    // Projects made on Windows name their sources with backslashes.
    project.MediaManager().FindMedia(song)->OriginalFileName = "C:\\Music\\song.mid";

    TScrollTransitionSequence s;
    s.SetProject(&project);
    // With no media ID set, a channel describes itself with the same placeholder used in the
    // summaries.
    EXPECT_EQ(s.SoundDescription(), "<no music / sound>");
    s.SoundMediaID = rain;
    s.SoundPlayMode = TSoundPlayMode::spmLoop;
    s.MusicMediaID = song;
    // spmLoop reads as "repeated" and the default spmOnce as "once". The quoted name is the bare
    // file name, even for the Windows path with backslashes set above.
    EXPECT_EQ(s.SoundDescription(), "repeated \"rain.wav\"");
    EXPECT_EQ(s.MusicDescription(), "once \"song.mid\"");
    // MediaSourceName gives the path the media was added from, and MediaFileName gives the
    // manager's working copy; an ID the manager does not know gives an empty string.
    EXPECT_EQ(s.MediaSourceName(rain), MakeFile("rain.wav"));
    EXPECT_EQ(s.MediaFileName(rain), project.MediaManager().FindMedia(rain)->WorkingFileName());
    EXPECT_EQ(s.MediaFileName(rain + 100), "");
    s.SetDuration(1500);
    // Channel 1 shows the music and channel 2 the sound. With no direction set, the scroll default
    // edLeftToRight reads as "to the right".
    EXPECT_EQ(s.DisplayString(), "Scrolling, duration 15 [1/10 sec], channel 1 once \"song.mid\", "
                                 "channel 2 repeated \"rain.wav\", direction to the right");

    struct Row {
        std::string Address, Title, Text;
    };
    // An empty or blank address means no web site whatever the title; a blank title with an
    // address reads as "no title".
    const std::vector<Row> rows{
        {"", "Home", "no web site"},
        {"   ", "Home", "no web site"},
        {"http://example.org", "   ", "no title (http://example.org)"},
        {"http://example.org", "Home", "Home (http://example.org)"},
    };
    for (const Row& r : rows) {
        s.WebLinkAddress = r.Address;
        s.WebLinkTitle = r.Title;
        EXPECT_EQ(s.WebLinkDescription(), r.Text) << "[" << r.Address << "] [" << r.Title << "]";
    }
}

TEST(SequenceClasses, AnswerWhatTheProjectAsks)
{
    TScreenSaverProject project;
    const std::string picture = MakeFile("sky.png", "not decoded here");
    // AddPictureSequence returns the index of the new slide, which is then looked up and checked
    // to be a TSlideSequence.
    const int slideIndex = project.AddPictureSequence(-1, picture);
    auto* slide = dynamic_cast<TSlideSequence*>(project.Sequences().Items(slideIndex));
    ASSERT_NE(slide, nullptr);
    slide->SetDuration(5000);
    const std::int32_t pictureId = slide->MediaID;
    const std::int32_t rain = project.MediaManager().AddMedia(MakeFile("rain.wav"), TMediaType::mtMusicSound);

    TAlphaBlendSequence smooth;
    smooth.SetDuration(1000);
    smooth.SoundMediaID = rain;
    // The transition's sound is what keeps rain in use until the transition is removed below.
    slide->SetTransition(&smooth);

    auto pause = std::make_unique<TPauseSequence>();
    pause->SetDuration(3000);
    pause->MusicMediaID = pictureId; // the same media used twice counts twice
    project.InsertSequence(0, std::move(pause));
    auto text = std::make_unique<TFlyingTextSequence>();
    text->SetDuration(0);
    text->Font.Name = "Nocteva Sans";
    project.InsertSequence(1, std::move(text));

    // 3000 for the pause, 0 for the text and 5000 for the slide, plus 1000 for its transition,
    // make 9000; without the transition it becomes 8000.
    EXPECT_EQ(project.OverallDuration(), 9000);
    EXPECT_EQ(project.StartTimeOf(1), 6000);
    EXPECT_EQ(project.MediaUseCount(pictureId), 2);
    EXPECT_EQ(project.MediaUseCount(rain), 1);
    // Only the flying text uses a font, and it names Nocteva Sans, so the Arial default counts
    // nowhere.
    EXPECT_EQ(project.FontUseCount("Nocteva Sans"), 1);
    EXPECT_EQ(project.FontUseCount("Arial"), 0);
    // The transition belongs to the project too and finds its sound there.
    EXPECT_EQ(slide->Transition()->MediaFileName(rain), project.MediaManager().FindMedia(rain)->WorkingFileName());

    // Both the picture and rain are still in use, so nothing is removed yet. Once the transition
    // is dropped, rain loses its only use and goes.
    project.RemoveUnusedMedia();
    EXPECT_EQ(project.MediaManager().MediaCount(), 2);
    slide->SetTransition(nullptr);
    project.RemoveUnusedMedia();
    EXPECT_EQ(project.MediaManager().MediaCount(), 1);
    EXPECT_EQ(project.OverallDuration(), 8000);
}
