/*
 * Defines the persisted sequences a show is built from: the common base with sound, music and web
 * link, then pages, logos, scroll and flying texts, movies, particle waves and pauses. Each class
 * exposes its persisted properties through a StaticClass built once, and some add hand-written
 * reads and writes. Playback runs through DoStart, DoFrame and DoStop, each calling its base.
 * DoStart prepares rasters, often by copying the animator's frame as background. DoFrame restores
 * the area drawn last and draws the new state. DoStop frees what DoStart made. Without an
 * Animator, as with the editor's own instances, nothing is drawn to a frame.
 */
#include "core/playback/ScreenSaverSequences.h"

#include "core/playback/MediaPlayers.h"

#include "core/graphics/DIBRaster.h"
#include "core/graphics/TextMask.h"
#include "core/model/EmbeddedFontManager.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/PropertyBag.h"
#include "core/platform/Exceptions.h"
#include "core/platform/Fonts.h"
#include "core/playback/LogoTextEffects.h"
#include "core/playback/ShowPlayer.h"
#include "core/playback/SlideEffects.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/MessageRoutines.h"

#include <algorithm>
#include <map>
#include <new>

namespace nocteva {

using namespace published;

// ---------------------------------------------------------------- enumerations

const std::vector<std::string>& SoundPlayModeNames()
{
    // The spellings under which Enumeration properties store these values; each list is a
    // function-local static built on first use.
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
    // Sound and music each pair a media id with a play mode; an id of 0 means none, as the
    // description and start code treat it.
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
    // Durations are in milliseconds, as the movie sequence's measured length shows, so a new
    // sequence lasts eight seconds.
    SetDuration(8000);
}

// The working file is what gets played, while MediaSourceName gives the original name the
// descriptions show. Both are empty without a project or a matching media.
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
    // Either separator counts, so "C:\x\y.wav" yields "y.wav" on any platform.
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

std::string Trimmed(const std::string& s)
{
    // Every byte up to the space, control characters included, counts as blank; an all-blank
    // string trims to empty.
    const auto isBlank = [](unsigned char c) { return c <= ' '; };
    auto first = std::find_if_not(s.begin(), s.end(), isBlank);
    auto last = std::find_if_not(s.rbegin(), s.rend(), isBlank).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace

std::string TScreenSaverSequence::AudioDescription(std::int32_t mediaId, TSoundPlayMode mode) const
{
    // Id 0 means no audio. Otherwise the translated play mode is followed by the quoted original
    // file name without its path.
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
    // A blank address means no link, whatever the title. A blank title is replaced by a translated
    // placeholder, but a non-blank one is shown untrimmed.
    if (Trimmed(WebLinkAddress).empty())
        return TranslateText("dicNoWebLink");
    const std::string title = Trimmed(WebLinkTitle).empty() ? TranslateText("dicNoTitle") : WebLinkTitle;
    return title + " (" + WebLinkAddress + ")";
}

int TScreenSaverSequence::MediaUseCount(std::int32_t mediaId) const
{
    // The same id in both slots counts twice.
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
        // Channel 0 takes the sound and channel 1 the music. Only positive ids are loaded, and the
        // same tests guard the play calls in DoFrame.
        if (SoundMediaID > 0)
            FAnimator->LoadAudio(MediaFileName(SoundMediaID), 0);
        if (MusicMediaID > 0)
            FAnimator->LoadAudio(MediaFileName(MusicMediaID), 1);
    }
    // Set even without an Animator; DoFrame then clears it and plays nothing.
    FMediaPending = true;
}

void TScreenSaverSequence::DoFrame()
{
    TSequence::DoFrame();
    if (!FMediaPending)
        return;
    // Cleared first, so the audio starts once per DoStart.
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
    // Returned by reference when there is no project or no matching media, so this function hands
    // back a picture object in every case.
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
    // Passing the held transition changes nothing. Any other value stops the current transition
    // and replaces it with a clone tied to this sequence's project, or with none for null.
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
    // An inactive page is started first, so the raster composed in DoStart can be returned.
    if (!Active())
        Start();
    return FSlideRaster.get();
}

namespace {

// A page has the frame's size; outside an engine, the project's resolution.
TPoint PageSize(const TScreenSaverSequence& s)
{
    // The engine's frame size wins over the project's resolution; with neither, the size is 0 by
    // 0.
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
    // A fresh raster is composed once per start; frames only copy it.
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
    // The flight-path properties come first, then transparency and fade-in.
    static const TReflectiveClass cls = TReflectiveClass::Make<C, TMediaSequence>(
        "TLogoSequence", Joined(FlightPathProperties<C>(), {
                                                               Integer("Transparency", &C::Transparency),
                                                               Boolean("FadeIn", &C::FadeIn),
                                                           }));
    return cls;
}

namespace {

// The rectangle of Width x Height pixels from P, kept inside 32 bits for
// positions from absurd paths.
TRect RectAt(TPoint P, std::int64_t Width, std::int64_t Height)
{
    // Inclusive bounds: from (10, 20), 100 by 50 pixels gives right 109 and bottom 69.
    const auto c = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return TRect{P.X, P.Y, c(std::int64_t{P.X} + Width - 1), c(std::int64_t{P.Y} + Height - 1)};
}

// The flight path's point at the sequence's time.
TPoint PathPoint(TFlightPath& Path, const TSequence& S)
{
    // The spline is sampled at the elapsed time within the duration, as floats.
    return Path.Spline().Evaluate(static_cast<float>(S.Elapsed()), static_cast<float>(S.Duration()));
}

} // namespace

void TLogoSequence::DoStart()
{
    TMediaSequence::DoStart();
    // Reset so the first frame restores an area at 0,0 instead of a position left from an earlier
    // run.
    FPosition = TPoint{};
    if (!Animator())
        return;
    try {
        FLogoRaster = RasterFromGraphic(Picture());
    } catch (const Exception&) {
        // A picture that cannot be read flies nothing: the show goes on.
    }
    // A zero-width picture is treated as missing, and a null FLogoRaster makes every DoFrame
    // return at once.
    if (!FLogoRaster || FLogoRaster->Width() == 0) {
        FLogoRaster.reset();
        return;
    }
    const TDIBRaster& frame = Animator()->Raster();
    // The frame as it stands when the logo starts is kept whole; each frame copies the logo's old
    // rectangle back from it.
    FBackgroundRaster = std::make_unique<TDIBRaster>(frame.Width(), frame.Height());
    frame.CopyTo(*FBackgroundRaster);
    if (DrawsBlended(Transparency, FadeIn)) {
        // Only a blended logo gets the scratch raster and alpha channel. DoFrame chooses between
        // paste and blend by whether FBlendRaster exists.
        FBlendRaster = std::make_unique<TDIBRaster>(FLogoRaster->Width(), FLogoRaster->Height());
        FLogoAlpha = std::make_unique<TAlphaChannel>(FLogoRaster->Width(), FLogoRaster->Height());
    }
    Path.Spline().BuildKnots(); // no frame prepares the path
}

void TLogoSequence::DoFrame()
{
    TMediaSequence::DoFrame();
    if (!FLogoRaster)
        return;
    TDIBRaster& frame = Animator()->Raster();
    const TPoint size{FLogoRaster->Width(), FLogoRaster->Height()};
    // The old place is restored before FPosition moves, so no earlier picture stays behind.
    FBackgroundRaster->CopyRectTo(frame, RectAt(FPosition, size.X, size.Y));
    // The path's plane lies one picture size above and left of the frame's.
    FPosition = PointSub(PathPoint(Path, *this), size);
    if (!FBlendRaster) {
        FLogoRaster->PasteTo(frame, FPosition.X, FPosition.Y);
        return;
    }
    // The frame's pixels under the logo are grabbed, blended with the logo at one uniform weight
    // into the same scratch raster, then pasted back.
    FBlendRaster->GrabFrom(frame, FPosition.X, FPosition.Y);
    FLogoAlpha->Fill(ObjectWeight(Transparency, FadeIn, Elapsed(), Duration()));
    FLogoAlpha->Blend(*FLogoRaster, *FBlendRaster, *FBlendRaster);
    FBlendRaster->PasteTo(frame, FPosition.X, FPosition.Y);
}

void TLogoSequence::DoStop()
{
    FLogoRaster.reset();
    FBackgroundRaster.reset();
    FBlendRaster.reset();
    FLogoAlpha.reset();
    TMediaSequence::DoStop();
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

// Example: height -13 at 72 over 96 gives -936 - 48 = -984, which divides to -10, so 10 points.
// Going back, 10 points gives 996 / 72 = 13, so height -13. The floor of INT32_MIN + 1 leaves room
// for the callers' negation.
std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    const std::int64_t p = a * b;
    const std::int64_t q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, INT32_MIN + 1, INT32_MAX));
}

} // namespace

std::int32_t TTextSequence::FontSize() const
{
    // Character heights are stored negative, so negating yields a positive point size.
    return -MulDiv(Font.Height, 72, kPixelsPerInch);
}

void TTextSequence::SetFontSize(std::int32_t points)
{
    Font.Height = -MulDiv(points, kPixelsPerInch, 72);
}

void TTextSequence::AssignInnerProperties(const TReflectivePersistent& source)
{
    TScreenSaverSequence::AssignInnerProperties(source);
    // The font is not a reflected property, so it is copied here by hand.
    Font = static_cast<const TTextSequence&>(source).Font;
}

void TTextSequence::ReadInnerProperties(TPropertyBag& bag)
{
    TScreenSaverSequence::ReadInnerProperties(bag);
    std::string name;
    // Each font value is applied only when the bag holds it; the size arrives in points and
    // becomes a height.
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
    // One byte, matching the one-byte length registered for FontStyles.
    const std::uint8_t styles = static_cast<std::uint8_t>(Font.Style & 0x0F);
    bag.WriteBinaryValue("FontStyles", &styles, 1);
}

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    // Only ASCII letters fold; all other bytes must match exactly.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The DrawText alignment of a text's lines.
std::uint32_t AlignmentFlag(THorizontalAlignment Alignment)
{
    switch (Alignment) {
    case THorizontalAlignment::haCenter: return tfCenter;
    case THorizontalAlignment::haRight: return tfRight;
    default: return tfLeft;
    }
}

} // namespace

bool TTextSequence::CanDrawText() const
{
    // Drawing text needs both an engine and fonts this process can use.
    return Animator() && ProcessFontsAvailable();
}

TFont TTextSequence::ResolveDrawingFont() const
{
    // The font file the project carries for this name is installed under
    // the family names inside the file, which differ from the name when the
    // author's system substituted another font for it.
    TFont font = Font;
    int index = -1;
    if (Project() && Project()->FontManager().IndexOfFont(Font.Name, index)) {
        const std::vector<std::string> families = Project()->FontManager().Fonts(index)->InstalledFamilies();
        const bool named = std::any_of(families.begin(), families.end(),
                                       [this](const std::string& f) { return SameNameIgnoringCase(f, Font.Name); });
        // A project font whose file installs under different family names is drawn with the first
        // of them. A family that matches the name, ignoring case, keeps the name.
        if (!families.empty() && !named)
            font.Name = families.front();
    }
    return font;
}

void TTextSequence::DoStart()
{
    TScreenSaverSequence::DoStart();
    // Resolved even without an Animator, then held fixed for the run.
    FDrawingFont = ResolveDrawingFont();
    if (!Animator())
        return;
    const TDIBRaster& frame = Animator()->Raster();
    // The frame at the start is saved whole; the scroll and flying texts restore their previous
    // drawing from it.
    FSavedBackground = std::make_unique<TDIBRaster>(frame.Width(), frame.Height());
    frame.CopyTo(*FSavedBackground);
}

void TTextSequence::DoStop()
{
    FSavedBackground.reset();
    TScreenSaverSequence::DoStop();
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

void TScrollTextSequence::DoStart()
{
    TTextSequence::DoStart();
    FScrollDistance = 0;
    // An empty inclusive rectangle and zero distance until measured, so a text that cannot be
    // drawn leaves nothing behind.
    FTextRect = TRect{0, 0, -1, -1};
    if (!CanDrawText())
        return;
    const std::int32_t W = Animator()->Width(), H = Animator()->Height();
    const bool horizontal = Style == TScrollTextStyle::stsCharByCharHorizontal;
    const std::string text = ScrollTextLines(Text, Style);
    // The extent without centring: the width of the longest line and the
    // height of all lines.
    const TPoint extent = PointSub(MeasureText(DrawingFont(), text, tfLeft, 0), TPoint{1, 1});
    FScrollDistance = ::nocteva::ScrollDistance(extent, Style, W, H);
    FTextRect = ScrollBand(extent, Position, Style, W, H);
    FDrawBand = FTextRect;
    TTextInk ink;
    try {
        // The horizontal style's single line is left-aligned; vertical lines are centred within
        // the longest line's width.
        ink = RenderTextInk(DrawingFont(), text, tfNoPrefix | tfNoClip | (horizontal ? tfLeft : tfCenter), extent.X,
                            TPoint{extent.X + 1, extent.Y + 1});
    } catch (const std::bad_alloc&) {
        return; // a text too long to hold scrolls invisibly
    }
    FTextMask = std::move(ink.Mask);
    FInkOrigin = ink.Origin;
    // An opaque text is drawn whole: its band reaches across as far as its
    // glyphs do, so that the frames restore all they drew. A blended one is
    // cut at the measured band.
    if (FTextMask && !DrawsBlended(Transparency, false)) {
        const TPoint inkExtent{FTextMask->Width() - 1, FTextMask->Height() - 1};
        // The band is shifted across the scroll direction by the ink's origin, so glyphs reaching
        // past the measured box are still restored.
        FDrawBand = ScrollBand(inkExtent, Position - (horizontal ? FInkOrigin.Y : FInkOrigin.X), Style, W, H);
    }
}

void TScrollTextSequence::DoFrame()
{
    TTextSequence::DoFrame();
    // No mask, after bad_alloc or when nothing renders, means no frame draws.
    if (!FTextMask)
        return;
    TDIBRaster& frame = Animator()->Raster();
    // Restoring the band first removes the previous frame's text before the next is stamped.
    SavedBackground()->CopyRectTo(frame, FDrawBand);
    const std::int32_t a = ScrollOffset(Elapsed(), Duration(), FScrollDistance);
    const TPoint origin = ScrollTextOrigin(Style, a, Position, Animator()->Width(), Animator()->Height());
    // Cut at the band's edges: whatever leaves the band (all of a band that
    // collapsed onto the frame's edge) would never be restored.
    StampMask(frame, *FTextMask, origin.X - FInkOrigin.X, origin.Y - FInkOrigin.Y, FTextMask->Width(),
              FTextMask->Height(), ColorToPixel(Color), FDrawBand, ObjectWeight(Transparency, false, 0, 0));
}

void TScrollTextSequence::DoStop()
{
    FTextMask.reset();
    TTextSequence::DoStop();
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

TPoint TFlyingTextSequence::LargestTextSize(const TFont& font, std::int32_t W, std::int32_t H) const
{
    // The box grows with the scale effect only when ScaleFXPercent passes 100; otherwise 0 is
    // passed as the height.
    const std::int32_t largest = ScaleFXPercent <= 100 ? 0 : ScaledFontHeight(font.Height, ScaleFXPercent);
    return ClampedTextSize(MeasureText(font, Text, tfLeft, largest), W, H);
}

void TFlyingTextSequence::DoStart()
{
    TTextSequence::DoStart();
    FPosition = TPoint{};
    FDrawn = TRect{0, 0, -1, -1};
    FLevels.clear();
    if (!CanDrawText())
        return;
    const std::int32_t W = Animator()->Width(), H = Animator()->Height();
    const TFont& font = DrawingFont();
    FTextSize = LargestTextSize(font, W, H);
    // The path's coordinates lie in the flight area; subtracting ScreenOffset in DoFrame maps them
    // onto the frame.
    FScreenOffset = FlightArea(FTextSize, W, H).ScreenOffset;
    // The text at its largest and smallest size and at every halving in
    // between. A mask holds at most what the box can show of it.
    const std::uint32_t flags = AlignmentFlag(Alignment) | tfNoPrefix | tfNoClip;
    // Example: 400 percent renders 400, 200, 100; 30 renders 100, 50, 30; 0 or less renders 100,
    // 50, 25, 12, 6, 3, 1. Each step halves but never goes below low, and the loop ends once low
    // is reached.
    const std::int32_t top = std::max(ScaleFXPercent, 100), low = std::max(std::min(ScaleFXPercent, 100), 1);
    for (std::int32_t q = top;; q = std::max(q / 2, low)) {
        TTextLevel level;
        level.Percent = q;
        TFont f = font;
        f.Height = ScaledFontHeight(font.Height, q);
        level.Size = MeasureText(f, Text, flags, 0);
        const TPoint cut = ClampedTextSize(level.Size, W, H);
        // The mask's box is the clamped size, but at least 1 by 1.
        TTextInk ink = RenderTextInk(f, Text, flags, level.Size.X, TPoint{std::max(cut.X, 1), std::max(cut.Y, 1)});
        level.Mask = std::move(ink.Mask);
        level.Origin = ink.Origin;
        FLevels.push_back(std::move(level));
        if (q <= low)
            break;
    }
    Path.Spline().BuildKnots(); // no frame prepares the path
}

const TFlyingTextSequence::TTextLevel* TFlyingTextSequence::LevelFor(std::int32_t Percent) const
{
    if (Percent < 1 || FLevels.empty())
        return nullptr; // no size: nothing to see
    // Levels run from largest to smallest, and the last one still at or above the request is kept.
    // With levels 100, 50 and 30, a request of 40 picks 50, and 150 picks 100, which is then
    // scaled up.
    const TTextLevel* level = &FLevels.front();
    for (const TTextLevel& l : FLevels)
        if (l.Percent >= Percent)
            level = &l;
    return level;
}

void TFlyingTextSequence::DoFrame()
{
    TTextSequence::DoFrame();
    if (FLevels.empty())
        return;
    TDIBRaster& frame = Animator()->Raster();
    // The previous frame's area, with its margin and any opaque overhang, is restored first.
    SavedBackground()->CopyRectTo(frame, FDrawn);
    FPosition = PointSub(PathPoint(Path, *this), FScreenOffset);
    // The box with a pixel's margin: what this frame may draw on.
    FDrawn = RectAt(PointSub(FPosition, TPoint{1, 1}), std::int64_t{FTextSize.X} + 3, std::int64_t{FTextSize.Y} + 3);
    const std::int32_t percent = ScalePercent(ScaleFXMode, ScaleFXPercent, ScaleFXRepeat, Elapsed(), Duration());
    const TTextLevel* level = LevelFor(percent);
    if (!level)
        return;
    const auto scaled = [&](std::int32_t v) {
        // A level rendered at 50 percent and drawn at 40 turns a 200-pixel width into 200 x 40 /
        // 50 = 160.
        return static_cast<std::int32_t>(std::int64_t{v} * percent / level->Percent);
    };
    const TAlphaChannel& mask = *level->Mask;
    const std::int32_t x = AlignedOffset(Alignment, FTextSize.X, scaled(level->Size.X));
    // The line's aligned start in the text box, less the scaled ink origin, gives the mask's
    // top-left.
    const TPoint at{FPosition.X + x - scaled(level->Origin.X), FPosition.Y - scaled(level->Origin.Y)};
    // An opaque text is drawn whole, glyphs reaching out of the box
    // included, and the next frame restores all of it; a blended one is cut
    // at the box.
    const bool blended = DrawsBlended(Transparency, FadeIn);
    if (!blended) {
        const TRect whole = RectAt(at, scaled(mask.Width()), scaled(mask.Height()));
        // FDrawn grows to cover the whole stamped mask, so the next frame restores all of it.
        FDrawn = TRect{std::min(FDrawn.Left, whole.Left), std::min(FDrawn.Top, whole.Top),
                       std::max(FDrawn.Right, whole.Right), std::max(FDrawn.Bottom, whole.Bottom)};
    }
    const TRect clip = blended ? RectAt(FPosition, FTextSize.X, FTextSize.Y) : FDrawn;
    // Blended text is clipped to the text box and weighted by transparency and fade-in. Opaque
    // text uses the widened FDrawn at full weight 255.
    StampMask(frame, mask, at.X, at.Y, scaled(mask.Width()), scaled(mask.Height()), ColorToPixel(Color), clip,
              blended ? ObjectWeight(Transparency, FadeIn, Elapsed(), Duration()) : 255);
}

void TFlyingTextSequence::DoStop()
{
    FLevels.clear();
    TTextSequence::DoStop();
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
    // A non-negative duration is kept. -1 is replaced by the movie's measured length. With no
    // file, or a movie that cannot be opened, the duration stays -1 and the result is false.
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
    // Running here means the engine's movie player is playing, whatever the sequence's elapsed
    // time.
    return Animator() && Animator()->IsMoviePlaying();
}

void TMovieSequence::DoStart()
{
    TMediaSequence::DoStart();
    // The movie starts playing in DoStart but is shown only on the first frame; the flag is reset
    // at each start.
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
    // The engine's movie stops before the base stops the sequence.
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

// The configuration is owned from construction on, so FWaveCfg is non-null in every method here.
TPSSSWaveSequence::TPSSSWaveSequence() : FWaveCfg(std::make_unique<TWaveConfig>()) {}

TPSSSWaveSequence::~TPSSSWaveSequence() = default;

void TPSSSWaveSequence::LoadWaveFile(const std::string& FileName)
{
    FWaveCfg->LoadFromWaveFile(FileName);
    // The sequence takes the wave file's name.
    SetName(FWaveCfg->Name);
}

void TPSSSWaveSequence::RestartEffect()
{
    // Rewinds the phase and makes the next frame set the effect up again.
    FWaves.Pos = 0.0f;
    FConfigPending = true;
}

void TPSSSWaveSequence::AssignInnerProperties(const TReflectivePersistent& source)
{
    TScreenSaverSequence::AssignInnerProperties(source);
    const auto& s = static_cast<const TPSSSWaveSequence&>(source);
    FWaveCfg->Assign(*s.FWaveCfg);
    // The copied configuration is loaded into FWaves at once, and the pending flag comes with it.
    FWaves.LoadConfig(*FWaveCfg);
    FConfigPending = s.FConfigPending;
}

void TPSSSWaveSequence::ReadInnerProperties(TPropertyBag& bag)
{
    TScreenSaverSequence::ReadInnerProperties(bag);
    // The configuration is persisted as a nested object named WaveCfg, outside the reflected
    // properties.
    bag.ReadObjectValue("WaveCfg", *FWaveCfg);
}

void TPSSSWaveSequence::WriteInnerProperties(TPropertyBag& bag) const
{
    TScreenSaverSequence::WriteInnerProperties(bag);
    bag.WriteObjectValue("WaveCfg", FWaveCfg.get());
}

void TPSSSWaveSequence::DoStart()
{
    TScreenSaverSequence::DoStart();
    if (Animator())
        FEffect = std::make_unique<TParticleWaveEffect>(FWaves, Animator()->Width(), Animator()->Height());
    FConfigPending = true;
}

void TPSSSWaveSequence::DoFrame()
{
    TScreenSaverSequence::DoFrame();
    // No waves loaded, or no engine, means nothing is drawn.
    if (FWaves.Count() < 1 || !FEffect)
        return;
    if (FConfigPending) {
        FConfigPending = false;
        // The amplitudes follow the size the show is seen at, the map the raster's.
        FEffect->Setup(*FWaveCfg, Animator()->ControlWidth(), Animator()->ControlHeight());
        // The first run has no phase to continue: it starts at the configuration's.
        if (ContinueFX && FPhaseSaved)
            FWaves.Pos = FSavedWavePhase;
    }
    FEffect->DrawFrame(*Animator());
    // The phase is saved after every frame and survives DoStop, so a later run with ContinueFX
    // resumes where this one ended.
    FSavedWavePhase = FWaves.Pos;
    FPhaseSaved = true;
}

void TPSSSWaveSequence::DoStop()
{
    FEffect.reset();
    TScreenSaverSequence::DoStop();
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
