#include "core/playback/ScreenSaverSequences.h"

#include "core/playback/MediaPlayers.h"

#include "core/graphics/DIBRaster.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Exceptions.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/SlideEffects.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/MessageRoutines.h"

#include <algorithm>
#include <map>

namespace nocteva {

using namespace published;

// ---------------------------------------------------------------- enumerations

const std::vector<std::string>& SoundPlayModeNames()
{
    static const std::vector<std::string> names{"spmOnce", "spmLoop"};
    return names;
}

const std::vector<std::string>& ScrollTextStyleNames()
{
    static const std::vector<std::string> names{"stsCharByCharHorizontal", "stsLineByLineVertical"};
    return names;
}

const std::vector<std::string>& TextScaleFXModeNames()
{
    static const std::vector<std::string> names{"ftsmNormal", "ftsmPingPong"};
    return names;
}

const std::vector<std::string>& MovieDisplaySizeNames()
{
    static const std::vector<std::string> names{"mdsNormal", "mdsFullScreen"};
    return names;
}

const std::vector<std::string>& HorizontalAlignmentNames()
{
    static const std::vector<std::string> names{"haLeft", "haCenter", "haRight"};
    return names;
}

// ---------------------------------------------------------------- TScreenSaverSequence

const TReflectiveClass& TScreenSaverSequence::StaticClass()
{
    using C = TScreenSaverSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TSequence>(
        "TScreenSaverSequence", {
                                    Integer("SoundMediaID", &C::SoundMediaID),
                                    Enumeration("SoundPlayMode", &C::SoundPlayMode, SoundPlayModeNames()),
                                    Integer("MusicMediaID", &C::MusicMediaID),
                                    Enumeration("MusicPlayMode", &C::MusicPlayMode, SoundPlayModeNames()),
                                    String("WebLinkTitle", &C::WebLinkTitle),
                                    String("WebLinkAddress", &C::WebLinkAddress),
                                });
    return cls;
}

TScreenSaverSequence::TScreenSaverSequence()
{
    // The designed default name, the same in every language.
    SetName("Neue Sequenz");
    SetDuration(8000);
}

std::string TScreenSaverSequence::MediaFileName(std::int32_t mediaId) const
{
    if (!Project())
        return {};
    const TMedia* media = Project()->MediaManager().FindMedia(mediaId);
    return media ? media->WorkingFileName() : std::string();
}

std::string TScreenSaverSequence::MediaSourceName(std::int32_t mediaId) const
{
    if (!Project())
        return {};
    const TMedia* media = Project()->MediaManager().FindMedia(mediaId);
    return media ? media->OriginalFileName : std::string();
}

namespace {

// Projects made on Windows keep backslashes in their original file names.
std::string FileNameOnly(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string Trimmed(const std::string& s)
{
    const auto isBlank = [](unsigned char c) { return c <= ' '; };
    auto first = std::find_if_not(s.begin(), s.end(), isBlank);
    auto last = std::find_if_not(s.rbegin(), s.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

std::string TScreenSaverSequence::AudioDescription(std::int32_t mediaId, TSoundPlayMode mode) const
{
    if (mediaId == 0)
        return "<" + TranslateText("dicNoMusicSound") + ">";
    const char* key = mode == TSoundPlayMode::spmLoop ? "dicRepeated" : "dicOnce";
    return TranslateText(key) + " \"" + FileNameOnly(MediaSourceName(mediaId)) + "\"";
}

std::string TScreenSaverSequence::MusicDescription() const
{
    return AudioDescription(MusicMediaID, MusicPlayMode);
}

std::string TScreenSaverSequence::SoundDescription() const
{
    return AudioDescription(SoundMediaID, SoundPlayMode);
}

std::string TScreenSaverSequence::WebLinkDescription() const
{
    if (Trimmed(WebLinkAddress).empty())
        return TranslateText("dicNoWebLink");
    const std::string title = Trimmed(WebLinkTitle).empty() ? TranslateText("dicNoTitle") : WebLinkTitle;
    return title + " (" + WebLinkAddress + ")";
}

int TScreenSaverSequence::MediaUseCount(std::int32_t mediaId) const
{
    return (SoundMediaID == mediaId ? 1 : 0) + (MusicMediaID == mediaId ? 1 : 0);
}

void TScreenSaverSequence::AssignInnerProperties(const TReflectivePersistent& source)
{
    TSequence::AssignInnerProperties(source);
    // A clone finds the same media; the engine that plays it sets Animator.
    SetProject(static_cast<const TScreenSaverSequence&>(source).Project());
}

void TScreenSaverSequence::DoStart()
{
    TSequence::DoStart();
    // A sequence outside an engine (the editor's own instances) plays nothing.
    if (FAnimator) {
        if (SoundMediaID > 0)
            FAnimator->LoadAudio(MediaFileName(SoundMediaID), 0);
        if (MusicMediaID > 0)
            FAnimator->LoadAudio(MediaFileName(MusicMediaID), 1);
    }
    FMediaPending = true;
}

void TScreenSaverSequence::DoFrame()
{
    TSequence::DoFrame();
    if (!FMediaPending)
        return;
    FMediaPending = false;
    // The audio starts with the first frame, not at DoStart: a page after a
    // transition is started before the transition shows.
    if (FAnimator) {
        if (SoundMediaID > 0)
            FAnimator->PlayAudio(SoundPlayMode == TSoundPlayMode::spmLoop, 0);
        if (MusicMediaID > 0)
            FAnimator->PlayAudio(MusicPlayMode == TSoundPlayMode::spmLoop, 1);
    }
}

void TScreenSaverSequence::DoStop()
{
    // The audio goes on into the next sequence.
    TSequence::DoStop();
}

// ---------------------------------------------------------------- TMediaSequence

const TReflectiveClass& TMediaSequence::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TMediaSequence, TScreenSaverSequence>(
        "TMediaSequence", {Integer("MediaID", &TMediaSequence::MediaID)});
    return cls;
}

const TPicture& TMediaSequence::Picture() const
{
    static const TPicture none;
    TMedia* media = Project() ? Project()->MediaManager().FindMedia(MediaID) : nullptr;
    return media ? Project()->MediaManager().GetPicture(*media) : none;
}

int TMediaSequence::MediaUseCount(std::int32_t mediaId) const
{
    return TScreenSaverSequence::MediaUseCount(mediaId) + (MediaID == mediaId ? 1 : 0);
}

// ---------------------------------------------------------------- TBlendableSequence

namespace {
TReflectivePersistent* GetTransition(const TBlendableSequence& s)
{
    return s.Transition();
}
} // namespace

const TReflectiveClass& TBlendableSequence::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TBlendableSequence, TMediaSequence>(
        "TBlendableSequence",
        {Object<TBlendableSequence, TTransitionSequence>("Transition", &GetTransition,
                                                         &TBlendableSequence::SetTransition)});
    return cls;
}

TBlendableSequence::TBlendableSequence() = default;

TBlendableSequence::~TBlendableSequence()
{
    // The owner stops what it frees.
    if (FTransition)
        FTransition->Stop();
}

void TBlendableSequence::SetTransition(const TTransitionSequence* transition)
{
    if (transition == FTransition.get())
        return;
    if (FTransition)
        FTransition->Stop();
    std::unique_ptr<TTransitionSequence> copy;
    if (transition) {
        copy = transition->CloneAs<TTransitionSequence>();
        copy->SetProject(Project());
    }
    FTransition = std::move(copy);
}

void TBlendableSequence::SetProject(TScreenSaverProject* project)
{
    TMediaSequence::SetProject(project);
    if (FTransition)
        FTransition->SetProject(project);
}

int TBlendableSequence::MediaUseCount(std::int32_t mediaId) const
{
    int uses = TMediaSequence::MediaUseCount(mediaId);
    if (FTransition) // the transition's sound and music
        uses += FTransition->MediaUseCount(mediaId);
    return uses;
}

std::int32_t TBlendableSequence::TransitionDuration() const
{
    return FTransition ? FTransition->Duration() : 0;
}

// ---------------------------------------------------------------- pages

const TReflectiveClass& TBaseSlideSequence::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TBaseSlideSequence, TBlendableSequence>(
        "TBaseSlideSequence", {Integer("Color", &TBaseSlideSequence::Color)});
    return cls;
}

TBaseSlideSequence::TBaseSlideSequence() = default;

TDIBRaster* TBaseSlideSequence::PictureRaster()
{
    if (!Active())
        Start();
    return FSlideRaster.get();
}

namespace {

// A page has the frame's size; outside an engine, the project's resolution.
TPoint PageSize(const TScreenSaverSequence& s)
{
    if (s.Animator())
        return TPoint{s.Animator()->Width(), s.Animator()->Height()};
    if (s.Project())
        return TPoint{s.Project()->ScreenSaverInfo().ScreenWidth(), s.Project()->ScreenSaverInfo().ScreenHeight()};
    return TPoint{};
}

} // namespace

void TBaseSlideSequence::DoStart()
{
    TBlendableSequence::DoStart();
    const TPoint size = PageSize(*this);
    FSlideRaster = std::make_unique<TDIBRaster>(size.X, size.Y);
    ComposeSlide(*FSlideRaster);
}

void TBaseSlideSequence::ComposeSlide(TDIBRaster& Page)
{
    ComposePage(Page, Color, nullptr, 0, 0);
}

void TBaseSlideSequence::DoFrame()
{
    TBlendableSequence::DoFrame();
    if (FSlideRaster && Animator())
        FSlideRaster->CopyTo(Animator()->Raster());
}

void TBaseSlideSequence::DoStop()
{
    FSlideRaster.reset();
    TBlendableSequence::DoStop();
}

const TReflectiveClass& TSlideSequence::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TSlideSequence, TBaseSlideSequence>(
        "TSlideSequence", {
                              Integer("Left", &TSlideSequence::Left),
                              Integer("Top", &TSlideSequence::Top),
                          });
    return cls;
}

void TSlideSequence::ComposeSlide(TDIBRaster& Page)
{
    const TPicture* picture = nullptr;
    try {
        picture = &Picture();
    } catch (const Exception&) {
        // A picture that cannot be read leaves the plain page: the show goes on.
    }
    ComposePage(Page, Color, picture, Left, Top);
}

const TReflectiveClass& TEmptyPageSequence::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TEmptyPageSequence, TBaseSlideSequence>("TEmptyPageSequence", {});
    return cls;
}

TEmptyPageSequence::TEmptyPageSequence()
{
    SetName(TranslateText("dicEmptyPage"));
}

// ---------------------------------------------------------------- TLogoSequence

namespace {
// A class's own properties: those given, with more appended.
std::vector<TPropertyInfo> Joined(std::vector<TPropertyInfo> first, std::vector<TPropertyInfo> more)
{
    for (TPropertyInfo& p : more)
        first.push_back(std::move(p));
    return first;
}
} // namespace

const TReflectiveClass& TLogoSequence::StaticClass()
{
    using C = TLogoSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TMediaSequence>(
        "TLogoSequence", Joined(FlightPathProperties<C>(), {
                                                               Integer("Transparency", &C::Transparency),
                                                               Boolean("FadeIn", &C::FadeIn),
                                                           }));
    return cls;
}

// ---------------------------------------------------------------- TTextSequence

const TReflectiveClass& TTextSequence::StaticClass()
{
    using C = TTextSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TScreenSaverSequence>(
        "TTextSequence", {
                             String("Text", &C::Text),
                             Integer("Color", &C::Color),
                             Integer("Transparency", &C::Transparency),
                         });
    return cls;
}

TTextSequence::TTextSequence() : Text(TranslateText("txtTextSequenceDefault"))
{
    Font.Name = "Arial";
}

namespace {

// Fonts are sized for the screen's 96 pixels per inch. Rounds half away from
// zero, in 64 bits so that sizes from damaged data cannot overflow.
constexpr std::int64_t kPixelsPerInch = 96;

std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    const std::int64_t p = a * b;
    const std::int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, INT32_MIN + 1, INT32_MAX));
}

} // namespace

std::int32_t TTextSequence::FontSize() const
{
    return -MulDiv(Font.Height, 72, kPixelsPerInch);
}

void TTextSequence::SetFontSize(std::int32_t points)
{
    Font.Height = -MulDiv(points, kPixelsPerInch, 72);
}

void TTextSequence::AssignInnerProperties(const TReflectivePersistent& source)
{
    TScreenSaverSequence::AssignInnerProperties(source);
    Font = static_cast<const TTextSequence&>(source).Font;
}

void TTextSequence::ReadInnerProperties(TPropertyBag& bag)
{
    TScreenSaverSequence::ReadInnerProperties(bag);
    std::string name;
    if (bag.ReadStringValue("FontName", name))
        Font.Name = name;
    std::int32_t size = 0;
    if (bag.ReadIntegerValue("FontSize", size))
        SetFontSize(size);
    std::uint8_t styles = 0;
    if (bag.ReadBinaryValue("FontStyles", &styles, 1))
        Font.Style = styles & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
}

void TTextSequence::WriteInnerProperties(TPropertyBag& bag) const
{
    TScreenSaverSequence::WriteInnerProperties(bag);
    bag.WriteStringValue("FontName", Font.Name);
    bag.WriteIntegerValue("FontSize", FontSize());
    const std::uint8_t styles = static_cast<std::uint8_t>(Font.Style & 0x0F);
    bag.WriteBinaryValue("FontStyles", &styles, 1);
}

const TReflectiveClass& TScrollTextSequence::StaticClass()
{
    using C = TScrollTextSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TTextSequence>(
        "TScrollTextSequence", {
                                   Integer("Position", &C::Position),
                                   Enumeration("Style", &C::Style, ScrollTextStyleNames()),
                               });
    return cls;
}

const TReflectiveClass& TFlyingTextSequence::StaticClass()
{
    using C = TFlyingTextSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TTextSequence>(
        "TFlyingTextSequence",
        Joined(Joined({Enumeration("Alignment", &C::Alignment, HorizontalAlignmentNames())}, FlightPathProperties<C>()),
               {
                   Boolean("FadeIn", &C::FadeIn),
                   Integer("ScaleFXPercent", &C::ScaleFXPercent),
                   Enumeration("ScaleFXMode", &C::ScaleFXMode, TextScaleFXModeNames()),
                   Integer("ScaleFXRepeat", &C::ScaleFXRepeat),
               }));
    return cls;
}

// ---------------------------------------------------------------- TMovieSequence

const TReflectiveClass& TMovieSequence::StaticClass()
{
    using C = TMovieSequence;
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TMediaSequence>(
        "TMovieSequence", {
                              Integer("Left", &C::Left),
                              Integer("Top", &C::Top),
                              Enumeration("MovieDisplaySize", &C::MovieDisplaySize, MovieDisplaySizeNames()),
                          });
    return cls;
}

TMovieSequence::TMovieSequence()
{
    // A movie lasts as long as it plays.
    SetDuration(-1);
}

bool TMovieSequence::ResolveDuration()
{
    if (Duration() >= 0)
        return true;
    const std::string file = MovieFileName();
    const std::int32_t length = file.empty() ? -1 : MovieLengthMilliseconds(file);
    if (length < 0)
        return false;
    SetDuration(length);
    return true;
}

bool TMovieSequence::IsRunning() const
{
    return Animator() && Animator()->IsMoviePlaying();
}

void TMovieSequence::DoStart()
{
    TMediaSequence::DoStart();
    FMovieShown = false;
    if (Animator())
        Animator()->PlayMovie(*this);
}

void TMovieSequence::DoFrame()
{
    TMediaSequence::DoFrame();
    if (!FMovieShown) {
        FMovieShown = true;
        if (Animator())
            Animator()->ShowMovie();
    }
}

void TMovieSequence::DoStop()
{
    if (Animator())
        Animator()->StopMovie();
    TMediaSequence::DoStop();
}

// ---------------------------------------------------------------- TPSSSWaveSequence

const TReflectiveClass& TPSSSWaveSequence::StaticClass()
{
    static const TReflectiveClass cls = TReflectiveClass::Make<TPSSSWaveSequence, TScreenSaverSequence>(
        "TPSSSWaveSequence", {Boolean("ContinueFX", &TPSSSWaveSequence::ContinueFX)});
    return cls;
}

TPSSSWaveSequence::TPSSSWaveSequence()
{
    if (const TReflectiveClass* cls = FindReflectiveClass("TWaveConfig"))
        FWaveCfg = cls->Create();
}

void TPSSSWaveSequence::AssignInnerProperties(const TReflectivePersistent& source)
{
    TScreenSaverSequence::AssignInnerProperties(source);
    const auto& s = static_cast<const TPSSSWaveSequence&>(source);
    if (s.FWaveCfg && FWaveCfg && &FWaveCfg->ClassType() == &s.FWaveCfg->ClassType())
        FWaveCfg->Assign(*s.FWaveCfg);
    else
        FWaveCfg = s.FWaveCfg ? s.FWaveCfg->Clone() : nullptr;
    FConfigPending = s.FConfigPending;
}

void TPSSSWaveSequence::ReadInnerProperties(TPropertyBag& bag)
{
    TScreenSaverSequence::ReadInnerProperties(bag);
    bag.ReadObjectValue("WaveCfg", FWaveCfg);
}

void TPSSSWaveSequence::WriteInnerProperties(TPropertyBag& bag) const
{
    TScreenSaverSequence::WriteInnerProperties(bag);
    bag.WriteObjectValue("WaveCfg", FWaveCfg.get());
}

// ---------------------------------------------------------------- TPauseSequence

const TReflectiveClass& TPauseSequence::StaticClass()
{
    static const TReflectiveClass cls =
        TReflectiveClass::Make<TPauseSequence, TScreenSaverSequence>("TPauseSequence", {});
    return cls;
}

TPauseSequence::TPauseSequence()
{
    SetName(TranslateText("dicPause"));
}

} // namespace nocteva
