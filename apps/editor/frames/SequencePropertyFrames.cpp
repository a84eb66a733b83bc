/*
 * Provides the property editor frames, one per sequence kind, for the property grid. Each frame
 * extends its base in three steps. BuildProperties adds rows from the sequence's fields,
 * ApplyProperties reads the edited rows back, and ValidateSequence clamps the values into ranges
 * derived from the screen size and the measured picture or text. Most overrides call the base step
 * first, so the rows every sequence has come before the kind's own; the movie frame does work on
 * both sides of the base call. Logo and flying-text positions are shown as screen coordinates and
 * stored as canvas coordinates, shifted by the same origin in Build and Apply.
 * SequencePropertyEditorKinds maps a class name to a factory for its frame.
 */
#include "apps/editor/frames/SequencePropertyFrames.h"

#include "apps/editor/frames/PropertyGridRules.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/DrawingSurface.h"
#include "core/platform/Exceptions.h"
#include "core/platform/Fonts.h"
#include "core/playback/LogoTextEffects.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/MessageRoutines.h"

#include <algorithm>
#include <limits>

namespace nocteva {

namespace {

// Index 0 is yes and 1 is no, so a true flag is shown as index 0 and read back as index == 0.
const std::vector<std::string> kYesNo = {"dicYes", "dicNo"};

constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();

// The size of a media sequence's picture; nothing when it cannot be read.
TPoint PictureSizeOf(const TMediaSequence& sequence)
{
    // Picture() may throw Exception; the catch turns that into the default point.
    try {
        const TPicture& picture = sequence.Picture();
        if (!picture.Empty())
            return TPoint{picture.Width, picture.Height};
    } catch (const Exception&) {
        // An unreadable picture lies nowhere: no size.
    }
    return TPoint{};
}

// A pick row's choice as a value of an enumeration with COUNT values; a row
// without a choice keeps CURRENT.
template <class E>
E PickedValue(std::int32_t index, std::int32_t count, E current)
{
    // Example: with count 3, index 1 gives value 1, while -1 (no choice) or 5 keeps CURRENT.
    return index >= 0 && index < count ? static_cast<E>(index) : current;
}

// A screen coordinate typed into the grid, as canvas coordinate.
std::int32_t CanvasCoordinate(const std::string& text, std::int32_t defaultValue, std::int32_t origin)
{
    // The origin is added in 64 bits and the sum clamped into int32: a typed 2147483647 with
    // origin 10 stays at kMaxInt.
    return ClampedTo(std::int64_t{IntegerOfText(text, defaultValue)} + origin, kMinInt, kMaxInt);
}

} // namespace

// ---- ranges

std::int32_t TIntRange::Clamp(std::int64_t value) const
{
    // Clamped in 64 bits and then narrowed, which fits because Low and High are int32; std::clamp
    // needs Low not above High, and the range builders below keep to that.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Low, High));
}

TIntRange PictureOffsetRange(std::int32_t size, std::int32_t screen)
{
    // Example on a 640 screen: an 800-wide picture gives {-160, 0}, so it can slide until either
    // edge meets the screen's; a 320-wide one gives {0, 320}.
    return size <= screen ? TIntRange{0, screen - size} : TIntRange{screen - size, 0};
}

TIntRange ScrollPositionRange(std::int32_t bandWidth, std::int32_t bandHeight, TScrollTextStyle style,
                              std::int32_t screenWidth, std::int32_t screenHeight)
{
    // Divisions truncate toward zero, as C++'s do.
    if (style == TScrollTextStyle::stsLineByLineVertical)
        return {static_cast<std::int32_t>(-2 * std::int64_t{bandWidth} / 3), screenWidth - bandWidth / 3};
    // Example: band height 90 on a 480 screen gives {-60, 450}; the doubling is done in 64 bits so
    // that a large band cannot overflow.
    return {static_cast<std::int32_t>(-2 * std::int64_t{bandHeight} / 3), screenHeight - bandHeight / 3};
}

TIntRange FlyingTextCoordinateRange(std::int32_t text, std::int32_t screen)
{
    // Example on a 640 screen: text 100 gives {0, 740} and text 800 gives {-160, 1440}; the upper
    // bound is clamped into int32.
    return {text > screen ? screen - text : 0, ClampedTo(std::int64_t{screen} + text, kMinInt, kMaxInt)};
}

TPoint SequenceScreenSize(const TScreenSaverSequence& sequence)
{
    // Without a project the 640 by 480 resolution is assumed.
    if (const TScreenSaverProject* project = sequence.Project())
        return TPoint{project->ScreenSaverInfo().ScreenWidth(), project->ScreenSaverInfo().ScreenHeight()};
    return TPoint{ResolutionWidth(TScreenResolution::sr640x480), ResolutionHeight(TScreenResolution::sr640x480)};
}

// ---- slide and empty page

std::string TransitionText(const TTransitionSequence* transition)
{
    // Without a transition the translated word is shown in angle brackets.
    return transition ? transition->DisplayString() : "< " + TranslateText("dicNoTransition") + " >";
}

void TfraBlendableSequencePropertyEditor::BuildProperties()
{
    TfraSequencePropertyEditor::BuildProperties();
    const auto& page = static_cast<const TBlendableSequence&>(*Sequence());
    // A button row; pressing it runs EditTransition, which updates the row's text.
    AddProperty("propTransition", TransitionText(page.Transition()), false, ekButton,
                [this](TProperty& sender, bool& changed) { EditTransition(sender, changed); });
}

void TfraBlendableSequencePropertyEditor::EditTransition(TProperty& sender, bool& changed)
{
    // Without a registered chooser the button does nothing.
    if (!Dialogs().ChooseTransition)
        return;
    auto& page = static_cast<TBlendableSequence&>(*Sequence());
    // The chooser works on a copy; the page keeps a copy of its own of what
    // was chosen, and the working copy goes in every case.
    std::unique_ptr<TTransitionSequence> working;
    // working stays null when the page has no transition; the chooser may fill it in.
    if (page.Transition())
        working = page.Transition()->CloneAs<TTransitionSequence>();
    // On cancel the page is untouched and changed stays false.
    if (!Dialogs().ChooseTransition(Project(), working))
        return;
    page.SetTransition(working.get());
    sender.Value = TransitionText(page.Transition());
    changed = true;
}

void TfraSlideSequencePropertyEditor::BuildProperties()
{
    TfraBlendableSequencePropertyEditor::BuildProperties();
    auto& slide = static_cast<TSlideSequence&>(*Sequence());
    AddWholeNumberProperty("propPositionX", std::to_string(slide.Left));
    AddWholeNumberProperty("propPositionY", std::to_string(slide.Top));
    AddColorProperty(
        "propBackColor", [&slide] { return slide.Color; }, [&slide](std::uint32_t c) { slide.Color = c; });
}

void TfraSlideSequencePropertyEditor::ApplyProperties()
{
    TfraBlendableSequencePropertyEditor::ApplyProperties();
    auto& slide = static_cast<TSlideSequence&>(*Sequence());
    // Text that is no number falls back to the default of 0 passed to IntegerOfText.
    slide.Left = IntegerOfText(RetrieveProperty("propPositionX"), 0);
    slide.Top = IntegerOfText(RetrieveProperty("propPositionY"), 0);
}

void TfraSlideSequencePropertyEditor::ValidateSequence()
{
    TfraBlendableSequencePropertyEditor::ValidateSequence();
    auto& slide = static_cast<TSlideSequence&>(*Sequence());
    // With no readable picture the size is 0, so the range becomes 0 to the screen size.
    const TPoint picture = PictureSizeOf(slide);
    const TPoint screen = SequenceScreenSize(slide);
    slide.Left = PictureOffsetRange(picture.X, screen.X).Clamp(slide.Left);
    slide.Top = PictureOffsetRange(picture.Y, screen.Y).Clamp(slide.Top);
}

void TfraEmptyPageSequencePropertyEditor::BuildProperties()
{
    TfraBlendableSequencePropertyEditor::BuildProperties();
    auto& page = static_cast<TEmptyPageSequence&>(*Sequence());
    AddColorProperty(
        "propColor", [&page] { return page.Color; }, [&page](std::uint32_t c) { page.Color = c; });
}

// ---- logo

TPoint TfraLogoSequencePropertyEditor::PictureSize() const
{
    // As the player lays the logo out: rounded up to even.
    const TPoint size = PictureSizeOf(static_cast<const TLogoSequence&>(*Sequence()));
    // Example: a 101 by 50 picture gives 102 by 50.
    return TPoint{size.X + (size.X & 1), size.Y + (size.Y & 1)};
}

void TfraLogoSequencePropertyEditor::BuildProperties()
{
    TfraSequencePropertyEditor::BuildProperties();
    const auto& logo = static_cast<const TLogoSequence&>(*Sequence());
    const TPoint picture = PictureSize();
    // Shown as canvas minus origin, in 64 bits so that the subtraction cannot overflow.
    const auto screen = [](std::int32_t canvas, std::int32_t origin) {
        return std::to_string(std::int64_t{canvas} - origin);
    };
    // The origin is the picture size: canvas 100 with a 40-wide picture shows 60, and
    // ApplyProperties adds the 40 back.
    AddWholeNumberProperty("propStartPositionX", screen(logo.Path.StartX(), picture.X));
    AddWholeNumberProperty("propStartPositionY", screen(logo.Path.StartY(), picture.Y));
    AddWholeNumberProperty("propEndPositionX", screen(logo.Path.EndX(), picture.X));
    AddWholeNumberProperty("propEndPositionY", screen(logo.Path.EndY(), picture.Y));
    AddProperty("propCurvedFlightPath", {}, false, ekPickList, {}, logo.Path.UseCurve ? 0 : 1, kYesNo);
    AddWholeNumberProperty("propTransparency", std::to_string(logo.Transparency));
    AddProperty("propFadeIn", {}, false, ekPickList, {}, logo.FadeIn ? 0 : 1, kYesNo);
}

void TfraLogoSequencePropertyEditor::ApplyProperties()
{
    TfraSequencePropertyEditor::ApplyProperties();
    auto& logo = static_cast<TLogoSequence&>(*Sequence());
    const TPoint picture = PictureSize();
    // An unreadable start falls back to 0 and an unreadable end to 64, each before the origin is
    // added.
    logo.Path.SetStartX(CanvasCoordinate(RetrieveProperty("propStartPositionX"), 0, picture.X));
    logo.Path.SetStartY(CanvasCoordinate(RetrieveProperty("propStartPositionY"), 0, picture.Y));
    logo.Path.SetEndX(CanvasCoordinate(RetrieveProperty("propEndPositionX"), 64, picture.X));
    logo.Path.SetEndY(CanvasCoordinate(RetrieveProperty("propEndPositionY"), 64, picture.Y));
    logo.Path.UseCurve = RetrievePickedIndex("propCurvedFlightPath") == 0;
    // Degree 3 for a curved path, 2 for a straight one; it follows UseCurve set just above.
    logo.Path.Spline().SetDegree(logo.Path.UseCurve ? 3 : 2);
    logo.Transparency = IntegerOfText(RetrieveProperty("propTransparency"), 0);
    logo.FadeIn = RetrievePickedIndex("propFadeIn") == 0;
}

void TfraLogoSequencePropertyEditor::ValidateSequence()
{
    TfraSequencePropertyEditor::ValidateSequence();
    auto& logo = static_cast<TLogoSequence&>(*Sequence());
    const TPoint picture = PictureSize();
    const TPoint screen = SequenceScreenSize(logo);
    // Positions may run from 0 to screen plus picture size, with the upper bound clamped to the
    // range 0 to kMaxInt.
    const TIntRange x{0, ClampedTo(std::int64_t{screen.X} + picture.X, 0, kMaxInt)};
    const TIntRange y{0, ClampedTo(std::int64_t{screen.Y} + picture.Y, 0, kMaxInt)};
    logo.Path.SetStartX(x.Clamp(logo.Path.StartX()));
    logo.Path.SetStartY(y.Clamp(logo.Path.StartY()));
    logo.Path.SetEndX(x.Clamp(logo.Path.EndX()));
    logo.Path.SetEndY(y.Clamp(logo.Path.EndY()));
    logo.Transparency = std::clamp(logo.Transparency, 0, 100);
}

// ---- texts

void TfraTextBaseSequencePropertyEditor::BuildProperties()
{
    TfraSequencePropertyEditor::BuildProperties();
    auto& text = static_cast<TTextSequence&>(*Sequence());
    // Text, font and color rows write through their setters as soon as they are edited; only
    // transparency is read back in ApplyProperties.
    AddTextDialogProperty(
        "propText", [&text] { return text.Text; }, [&text](const std::string& t) { text.Text = t; });
    AddFontProperty(
        "propFont", [&text] { return TFontChoice{text.Font.Name, text.FontSize(), text.Font.Style}; },
        [&text](const TFontChoice& f) {
            text.Font.Name = f.Name;
            text.SetFontSize(f.Points);
            text.Font.Style = f.Style;
        });
    AddColorProperty(
        "propColor", [&text] { return text.Color; }, [&text](std::uint32_t c) { text.Color = c; });
    AddWholeNumberProperty("propTransparency", std::to_string(text.Transparency));
}

void TfraTextBaseSequencePropertyEditor::ApplyProperties()
{
    TfraSequencePropertyEditor::ApplyProperties();
    // Unreadable text gives 0; ValidateSequence then keeps the value within 0 to 100.
    static_cast<TTextSequence&>(*Sequence()).Transparency = IntegerOfText(RetrieveProperty("propTransparency"), 0);
}

void TfraTextBaseSequencePropertyEditor::ValidateSequence()
{
    TfraSequencePropertyEditor::ValidateSequence();
    auto& text = static_cast<TTextSequence&>(*Sequence());
    text.Transparency = std::clamp(text.Transparency, 0, 100);
}

void TfraScrollTextSequencePropertyEditor::BuildProperties()
{
    TfraTextBaseSequencePropertyEditor::BuildProperties();
    const auto& text = static_cast<const TScrollTextSequence&>(*Sequence());
    // The pick index is cast back to the style enumeration, so the order of these texts must match
    // its values.
    AddProperty("propScrollTextStyle", {}, false, ekPickList, {}, static_cast<std::int32_t>(text.Style),
                {"dicLetterByLetterHorizontally", "dicLineByLineVertically"});
    AddWholeNumberProperty("propPosition", std::to_string(text.Position));
}

void TfraScrollTextSequencePropertyEditor::ApplyProperties()
{
    TfraTextBaseSequencePropertyEditor::ApplyProperties();
    auto& text = static_cast<TScrollTextSequence&>(*Sequence());
    text.Style = PickedValue(RetrievePickedIndex("propScrollTextStyle"), 2, text.Style);
    text.Position = IntegerOfText(RetrieveProperty("propPosition"), 0);
}

void TfraScrollTextSequencePropertyEditor::ValidateSequence()
{
    TfraTextBaseSequencePropertyEditor::ValidateSequence();
    auto& text = static_cast<TScrollTextSequence&>(*Sequence());
    const TPoint screen = SequenceScreenSize(text);
    // The band at position 0 across the whole frame, measured as the
    // playing text measures it.
    TPoint extent{-1, -1};
    // Without fonts the extent stays {-1, -1}; otherwise it is the measured extent less one in
    // each direction.
    if (ProcessFontsAvailable())
        extent = PointSub(MeasureText(text.ResolveDrawingFont(), ScrollTextLines(text.Text, text.Style), tfLeft, 0),
                          TPoint{1, 1});
    const TRect band = ScrollTextRect(extent, 0, text.Style, screen.X, screen.Y, false);
    // The clamp uses the band's size at position 0.
    text.Position = ScrollPositionRange(RectWidth(band), RectHeight(band), text.Style, screen.X, screen.Y)
                        .Clamp(text.Position);
}

void TfraFlyingTextSequencePropertyEditor::BuildProperties()
{
    TfraTextBaseSequencePropertyEditor::BuildProperties();
    const auto& text = static_cast<const TFlyingTextSequence&>(*Sequence());
    // The origin depends on the measured text box, and so on the current scale.
    const TPoint offset = Layout().ScreenOffset;
    const auto screen = [](std::int32_t canvas, std::int32_t origin) {
        return std::to_string(std::int64_t{canvas} - origin);
    };
    AddProperty("propTextAlignment", {}, false, ekPickList, {}, static_cast<std::int32_t>(text.Alignment),
                {"dicLeftJustified", "dicCentered", "dicRightJustified"});
    AddWholeNumberProperty("propScaleEffect", std::to_string(text.ScaleFXPercent));
    AddProperty("propScaleEffectKind", {}, false, ekPickList, {}, static_cast<std::int32_t>(text.ScaleFXMode),
                {"dicNormal", "dicPingPong"});
    AddWholeNumberProperty("propScaleEffectRepetitions", std::to_string(text.ScaleFXRepeat));
    AddWholeNumberProperty("propStartPositionX", screen(text.Path.StartX(), offset.X));
    AddWholeNumberProperty("propStartPositionY", screen(text.Path.StartY(), offset.Y));
    AddWholeNumberProperty("propEndPositionX", screen(text.Path.EndX(), offset.X));
    AddWholeNumberProperty("propEndPositionY", screen(text.Path.EndY(), offset.Y));
    AddProperty("propCurvedFlightPath", {}, false, ekPickList, {}, text.Path.UseCurve ? 0 : 1, kYesNo);
    AddProperty("propFadeIn", {}, false, ekPickList, {}, text.FadeIn ? 0 : 1, kYesNo);
}

TfraFlyingTextSequencePropertyEditor::TLayout TfraFlyingTextSequencePropertyEditor::Layout() const
{
    const auto& text = static_cast<const TFlyingTextSequence&>(*Sequence());
    const TPoint screen = SequenceScreenSize(text);
    TLayout layout;
    if (ProcessFontsAvailable()) {
        // The box holds the text at its largest.
        // Measured in the font the text is drawn in, as the player does.
        const TFont font = text.ResolveDrawingFont();
        // A scale above 100 % measures at the scaled font height; up to 100 %, 0 is passed
        // instead.
        const std::int32_t largest = text.ScaleFXPercent <= 100 ? 0 : ScaledFontHeight(font.Height, text.ScaleFXPercent);
        layout.TextSize = ClampedTextSize(MeasureText(font, text.Text, tfLeft, largest), screen.X, screen.Y);
    }
    // Without fonts TextSize keeps its default, and the origin is derived from that.
    layout.ScreenOffset = FlightArea(layout.TextSize, screen.X, screen.Y).ScreenOffset;
    return layout;
}

void TfraFlyingTextSequencePropertyEditor::ApplyProperties()
{
    TfraTextBaseSequencePropertyEditor::ApplyProperties();
    auto& text = static_cast<TFlyingTextSequence&>(*Sequence());
    // The positions are screen coordinates of the layout as it was shown,
    // before a new scale changes the text's box.
    const TPoint offset = Layout().ScreenOffset;
    // Three alignments, so only an index from 0 to 2 changes the value.
    text.Alignment = PickedValue(RetrievePickedIndex("propTextAlignment"), 3, text.Alignment);
    text.ScaleFXPercent = IntegerOfText(RetrieveProperty("propScaleEffect"), 100);
    text.ScaleFXMode = PickedValue(RetrievePickedIndex("propScaleEffectKind"), 2, text.ScaleFXMode);
    text.ScaleFXRepeat = IntegerOfText(RetrieveProperty("propScaleEffectRepetitions"), 0);
    text.Path.SetStartX(CanvasCoordinate(RetrieveProperty("propStartPositionX"), 0, offset.X));
    text.Path.SetStartY(CanvasCoordinate(RetrieveProperty("propStartPositionY"), 0, offset.Y));
    text.Path.SetEndX(CanvasCoordinate(RetrieveProperty("propEndPositionX"), 64, offset.X));
    text.Path.SetEndY(CanvasCoordinate(RetrieveProperty("propEndPositionY"), 64, offset.Y));
    text.Path.UseCurve = RetrievePickedIndex("propCurvedFlightPath") == 0;
    text.Path.Spline().SetDegree(text.Path.UseCurve ? 3 : 2);
    text.FadeIn = RetrievePickedIndex("propFadeIn") == 0;
}

void TfraFlyingTextSequencePropertyEditor::ValidateSequence()
{
    TfraTextBaseSequencePropertyEditor::ValidateSequence();
    auto& text = static_cast<TFlyingTextSequence&>(*Sequence());
    // The scale decides the text's box: it is clamped first.
    text.ScaleFXPercent = std::clamp(text.ScaleFXPercent, 1, 1000);
    text.ScaleFXRepeat = std::clamp(text.ScaleFXRepeat, 0, 1000);
    const TPoint screen = SequenceScreenSize(text);
    // Measured after the scale was clamped, so the ranges fit the clamped box.
    const TPoint size = Layout().TextSize;
    const TIntRange x = FlyingTextCoordinateRange(size.X, screen.X);
    const TIntRange y = FlyingTextCoordinateRange(size.Y, screen.Y);
    text.Path.SetStartX(x.Clamp(text.Path.StartX()));
    text.Path.SetStartY(y.Clamp(text.Path.StartY()));
    text.Path.SetEndX(x.Clamp(text.Path.EndX()));
    text.Path.SetEndY(y.Clamp(text.Path.EndY()));
}

// ---- movie

void TfraMovieSequencePropertyEditor::BuildProperties()
{
    TfraSequencePropertyEditor::BuildProperties();
    const auto& movie = static_cast<const TMovieSequence&>(*Sequence());
    AddWholeNumberProperty("propPositionX", std::to_string(movie.Left));
    AddWholeNumberProperty("propPositionY", std::to_string(movie.Top));
    AddProperty("propMovieSize", {}, false, ekPickList, {},
                movie.MovieDisplaySize == TMovieDisplaySize::mdsNormal ? 0 : 1, {"dicOriginalSize", "dicFullScreen"});
}

void TfraMovieSequencePropertyEditor::AfterBuildProperties()
{
    TfraSequencePropertyEditor::AfterBuildProperties();
    // The movie's length is its duration.
    if (TProperty* duration = FindProperty("propDuration"))
        duration->ReadOnly = true;
}

void TfraMovieSequencePropertyEditor::ApplyProperties()
{
    auto& movie = static_cast<TMovieSequence&>(*Sequence());
    // The duration row shows tenths and cannot be edited: writing it back
    // would cut the movie's length to whole tenths.
    const std::int32_t duration = movie.Duration();
    TfraSequencePropertyEditor::ApplyProperties();
    // Puts back the exact length: a 12345 ms movie shows 123 tenths, which the base step would
    // store as 12300.
    movie.SetDuration(duration);
    movie.Left = IntegerOfText(RetrieveProperty("propPositionX"), 0);
    movie.Top = IntegerOfText(RetrieveProperty("propPositionY"), 0);
    // Two choices; the index is cast to the display-size enumeration.
    movie.MovieDisplaySize = PickedValue(RetrievePickedIndex("propMovieSize"), 2, movie.MovieDisplaySize);
}

void TfraMovieSequencePropertyEditor::ValidateSequence()
{
    auto& movie = static_cast<TMovieSequence&>(*Sequence());
    // A length not known yet is taken from the movie before the duration is
    // held in range (which would make it 0).
    if (movie.Duration() < 0)
        movie.ResolveDuration();
    TfraSequencePropertyEditor::ValidateSequence();
    const TPoint screen = SequenceScreenSize(movie);
    // The movie's top-left corner is kept between 0 and the screen size.
    movie.Left = std::clamp(movie.Left, 0, screen.X);
    movie.Top = std::clamp(movie.Top, 0, screen.Y);
}

// ---- particle waves

void TfraPSSSWaveSequencePropertyEditor::BuildProperties()
{
    TfraSequencePropertyEditor::BuildProperties();
    const auto& waves = static_cast<const TPSSSWaveSequence&>(*Sequence());
    // Index 0 means continue after a repeat.
    AddProperty("propContinueAfterRepeat", {}, false, ekPickList, {}, waves.ContinueFX ? 0 : 1, kYesNo);
}

void TfraPSSSWaveSequencePropertyEditor::ApplyProperties()
{
    TfraSequencePropertyEditor::ApplyProperties();
    static_cast<TPSSSWaveSequence&>(*Sequence()).ContinueFX = RetrievePickedIndex("propContinueAfterRepeat") == 0;
}

// ---- the kinds

namespace {

template <class F>
TPropertyEditorFactory FrameOf()
{
    // Each call makes a new frame of kind F with the given context and parent.
    return [](TPropertyGridContext& context, QWidget* parent) -> TfraSequencePropertyEditor* {
        return new F(context, parent);
    };
}

} // namespace

// The map is built once, on the first call, and looked up by the sequence's class name.
const std::map<std::string, TPropertyEditorFactory>& SequencePropertyEditorKinds()
{
    // The pause, and any class not listed, shows the rows every sequence has.
    static const std::map<std::string, TPropertyEditorFactory> kinds = {
        {"TSlideSequence", FrameOf<TfraSlideSequencePropertyEditor>()},
        {"TEmptyPageSequence", FrameOf<TfraEmptyPageSequencePropertyEditor>()},
        {"TLogoSequence", FrameOf<TfraLogoSequencePropertyEditor>()},
        {"TScrollTextSequence", FrameOf<TfraScrollTextSequencePropertyEditor>()},
        {"TFlyingTextSequence", FrameOf<TfraFlyingTextSequencePropertyEditor>()},
        {"TMovieSequence", FrameOf<TfraMovieSequencePropertyEditor>()},
        {"TPSSSWaveSequence", FrameOf<TfraPSSSWaveSequencePropertyEditor>()},
    };
    return kinds;
}

} // namespace nocteva
