// The property frames of the sequence kinds on real widgets (offscreen): the
// rows of each kind and the contents of their pick lists, the ranges every
// ranged property is held in (typed into the grid as a user types), the
// screen coordinates of positions stored on a larger canvas, the scroll
// band's rule, read-only rows and the transition row.

#include "apps/editor/EditorData.h"
#include "apps/editor/frames/PropertyGrid.h"
#include "apps/editor/frames/SequencePropertyFrames.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Registry.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/GUITranslator.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/DialogAnswers.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace nocteva;

namespace {

// Stands in for the main window's views. Only the property grid refresh does anything: it goes on
// to the container, so the data module's grid refreshes rebuild the frame under test. Container is
// null until SetUp assigns it, and refreshes that come before then are dropped.
class TFrameViews : public TEditorViews {
public:
    void RefreshSequenceEditor() override {}
    void RefreshSequenceList() override {}
    void RefreshPropertyGrid() override
    {
        if (Container)
            Container->Refresh();
    }
    void RefreshStatus() override {}
    void ReleaseSequenceEditor() override {}

    // Not owned: it points at the fixture's own container, which SetUp assigns after the container
    // is created.
    TfraSequencePropertyEditorContainer* Container = nullptr;
};

// Each test gets a started data module, a property container bound to it and a new project whose
// screen is 800 x 600. Every screen range and position in the tests below is worked out against
// that 800 x 600 screen.
class SequencePropertyFrames : public ::testing::Test {
protected:
    // The order matters. The container needs the data module before it is bound to it.
    // Views.Container is set before acNew, so the new project's grid refresh already reaches the
    // container. The resolution can only be set once the project that acNew creates exists.
    void SetUp() override
    {
        test::SaveKnownAuthor();
        Data = std::make_unique<TdatEditor>(Views, TEditorDialogs{});
        Data->Start({});
        Container = std::make_unique<TfraSequencePropertyEditorContainer>();
        Container->SetDataModule(Data.get());
        Views.Container = Container.get();
        Data->Execute(TEditorAction::acNew);
        Data->Project()->ScreenSaverInfo().Resolution = TScreenResolution::sr800x600;
    }

    // The container is released before the data module it was bound to. The language goes back to
    // English because some tests switch it to German.
    void TearDown() override
    {
        Container.reset();
        Data.reset();
        SetGlobalLanguage("English");
    }

    // Records the message boxes the frames show. The ranges test counts them to check one message
    // per refused text.
    test::TDialogAnswers FBoxes;

    // Inserts a default sequence of kind S at the current index and selects it, so the frame shown
    // is the one for S. The project owns the sequence after the move, and the returned reference
    // stays valid for as long as the project keeps it.
    template <class S>
    S& Insert()
    {
        auto sequence = std::make_unique<S>();
        S& s = *sequence;
        Select(Data->Project()->InsertSequence(Data->CurrentSequenceIndex(), std::move(sequence)));
        return s;
    }

    // A slide or logo of a picture of WIDTH x HEIGHT pixels.
    template <class S>
    S& InsertPicture(int width, int height, bool logo)
    {
        // The picture file is created in the temporary Folder. The dynamic_cast to a reference
        // throws if the inserted sequence is not an S.
        TScreenSaverProject& project = *Data->Project();
        const int index =
            test::InsertPictureFile(project, Data->CurrentSequenceIndex(), QDir(Folder.path()), width, height, logo);
        Select(index);
        return dynamic_cast<S&>(*project.Sequences().Items(index));
    }

    // Refreshing right after the index changes makes sure the container shows the frame of the
    // newly selected sequence before Frame() is read.
    void Select(int index)
    {
        Data->SetCurrentSequenceIndex(index);
        Container->Refresh();
    }

    // Dereferences without a check, so it needs a sequence to have been selected through Insert,
    // InsertPicture or Select.
    TfraSequencePropertyEditor& Frame() const { return *Container->PropertyEditor(); }

    // Finds a row by linear search on CaptionKey. If the key is not found it records a failure and
    // returns row 0 (propName), so the test goes on running instead of indexing out of range.
    int RowOf(const std::string& key) const
    {
        for (int i = 0; i < Frame().PropertyCount(); ++i)
            if (Frame().PropertyAt(i).CaptionKey == key)
                return i;
        ADD_FAILURE() << "no row " << key;
        return 0;
    }

    // Types TEXT into the row as a committed edit and lets the grid rebuild.
    void Type(const std::string& key, const std::string& text)
    {
        // processEvents lets the grid's queued rebuild run, so Shown reads the text after the
        // edit.
        Frame().treePropertiesNewText(RowOf(key), text);
        QCoreApplication::processEvents();
    }
    void Pick(const std::string& key, int index)
    {
        // The index counts into the row's PickKeys, in their listed order; with kYesNo, 0 is yes
        // and 1 is no.
        Frame().PickListClosed(RowOf(key), index);
        QCoreApplication::processEvents();
    }
    // Column 1 holds the value; column 0 holds the caption, as the movie test reads it.
    std::string Shown(const std::string& key) const { return Frame().CellText(RowOf(key), 1); }

    // Holds the picture files InsertPicture writes; the folder is removed when the fixture is
    // destroyed.
    QTemporaryDir Folder;
    TFrameViews Views;
    std::unique_ptr<TdatEditor> Data;
    std::unique_ptr<TfraSequencePropertyEditorContainer> Container;
};

using TKeys = std::vector<std::string>;
// The rows every frame starts with, in this order; each kind's own rows follow them.
const TKeys kBase = {"propName", "propDuration", "propAudioChannel1", "propAudioChannel2", "propWeblink"};
// The order yes, no means a pick index of 1 switches a yes/no row off, as the flight path test
// relies on.
const TKeys kYesNo = {"dicYes", "dicNo"};

// For each kind the test checks three things: the exact frame class, that the rows are kBase
// followed by the kind's own rows, and that only pick-list rows carry pick keys, with exactly the
// expected ones.
TEST_F(SequencePropertyFrames, EveryKindHasItsRowsInOrderAndItsPickLists)
{
    const struct {
        std::function<void()> Insert;
        // typeid on the polymorphic Frame() reference yields its dynamic type, so the check names
        // the exact class, not a base. A pause gets the base frame.
        const std::type_info& Frame;
        TKeys Rows; // after the base rows; pick rows as "key:" with their keys
        std::vector<std::pair<std::string, TKeys>> Picks;
    } kinds[] = {
        {[this] { Insert<TPauseSequence>(); }, typeid(TfraSequencePropertyEditor), {}, {}},
        {[this] { Insert<TSlideSequence>(); },
         typeid(TfraSlideSequencePropertyEditor),
         {"propTransition", "propPositionX", "propPositionY", "propBackColor"},
         {}},
        {[this] { Insert<TEmptyPageSequence>(); },
         typeid(TfraEmptyPageSequencePropertyEditor),
         {"propTransition", "propColor"},
         {}},
        {[this] { Insert<TLogoSequence>(); },
         typeid(TfraLogoSequencePropertyEditor),
         {"propStartPositionX", "propStartPositionY", "propEndPositionX", "propEndPositionY", "propCurvedFlightPath",
          "propTransparency", "propFadeIn"},
         {{"propCurvedFlightPath", kYesNo}, {"propFadeIn", kYesNo}}},
        {[this] { Insert<TScrollTextSequence>(); },
         typeid(TfraScrollTextSequencePropertyEditor),
         {"propText", "propFont", "propColor", "propTransparency", "propScrollTextStyle", "propPosition"},
         {{"propScrollTextStyle", {"dicLetterByLetterHorizontally", "dicLineByLineVertically"}}}},
        {[this] { Insert<TFlyingTextSequence>(); },
         typeid(TfraFlyingTextSequencePropertyEditor),
         {"propText", "propFont", "propColor", "propTransparency", "propTextAlignment", "propScaleEffect",
          "propScaleEffectKind", "propScaleEffectRepetitions", "propStartPositionX", "propStartPositionY",
          "propEndPositionX", "propEndPositionY", "propCurvedFlightPath", "propFadeIn"},
         {{"propTextAlignment", {"dicLeftJustified", "dicCentered", "dicRightJustified"}},
          {"propScaleEffectKind", {"dicNormal", "dicPingPong"}},
          {"propCurvedFlightPath", kYesNo},
          {"propFadeIn", kYesNo}}},
        {[this] { Insert<TMovieSequence>(); },
         typeid(TfraMovieSequencePropertyEditor),
         {"propPositionX", "propPositionY", "propMovieSize"},
         {{"propMovieSize", {"dicOriginalSize", "dicFullScreen"}}}},
        {[this] { Insert<TPSSSWaveSequence>(); },
         typeid(TfraPSSSWaveSequencePropertyEditor),
         {"propContinueAfterRepeat"},
         {{"propContinueAfterRepeat", kYesNo}}},
    };
    // Each Insert goes in at the current index and selects the new sequence, so Frame() always
    // belongs to the kind just inserted.
    for (const auto& kind : kinds) {
        kind.Insert();
        const std::string name = Frame().Sequence()->ClassName();
        EXPECT_EQ(typeid(Frame()), kind.Frame) << name;
        TKeys expected = kBase;
        expected.insert(expected.end(), kind.Rows.begin(), kind.Rows.end());
        TKeys keys;
        std::vector<std::pair<std::string, TKeys>> picks;
        for (int i = 0; i < Frame().PropertyCount(); ++i) {
            const TProperty& p = Frame().PropertyAt(i);
            keys.push_back(p.CaptionKey);
            // Picks are gathered in row order, so each kind's Picks must be listed in the order
            // its rows appear.
            if (p.EditorKind == ekPickList)
                picks.emplace_back(p.CaptionKey, p.PickKeys);
            else
                EXPECT_TRUE(p.PickKeys.empty()) << name << ' ' << p.CaptionKey;
        }
        EXPECT_EQ(keys, expected) << name;
        EXPECT_EQ(picks, kind.Picks) << name;
    }
}

TEST_F(SequencePropertyFrames, TheRowsShowTheDefaultsOfANewSequence)
{
    // The language is set before any insert, so the frames are built with German texts from the
    // start.
    SetGlobalLanguage("Deutsch");
    Insert<TFlyingTextSequence>();
    EXPECT_EQ(Shown("propTextAlignment"), "linksbündig");
    EXPECT_EQ(Shown("propScaleEffect"), "100");
    EXPECT_EQ(Shown("propScaleEffectKind"), "normal");
    EXPECT_EQ(Shown("propCurvedFlightPath"), "ja");
    EXPECT_EQ(Shown("propFadeIn"), "nein");
    // Colours are shown as # followed by six hex digits.
    EXPECT_EQ(Shown("propColor"), "#FFFFFF");
    Insert<TMovieSequence>();
    EXPECT_EQ(Shown("propMovieSize"), "Originalgrösse");
    Insert<TPSSSWaveSequence>();
    EXPECT_EQ(Shown("propContinueAfterRepeat"), "nein");
    Insert<TScrollTextSequence>();
    EXPECT_EQ(Shown("propScrollTextStyle"), "zeichenweise horizontal");
}

// One typed text and what is stored and shown afterwards.
struct TClampCase {
    // Key and Typed are what is entered. Stored is the sequence's value afterwards and Shown is
    // the grid's text; the two differ where the grid shows screen coordinates of a canvas value.
    const char* Key;
    const char* Typed;
    std::int64_t Stored;
    const char* Shown;
};

// The cases run in order and share one sequence. A refused text therefore leaves whatever the step
// before it stored; the type callback makes that step typing "1".
template <class S>
void ExpectClamped(S& sequence, const std::vector<TClampCase>& cases,
                   const std::function<std::int64_t(const S&, const std::string&)>& stored,
                   const std::function<void(const std::string& key, const std::string& text)>& type,
                   const std::function<std::string(const std::string& key)>& shown)
{
    for (const TClampCase& c : cases) {
        type(c.Key, c.Typed);
        EXPECT_EQ(stored(sequence, c.Key), c.Stored) << c.Key << " \"" << c.Typed << '"';
        EXPECT_EQ(shown(c.Key), c.Shown) << c.Key << " \"" << c.Typed << '"';
    }
}

TEST_F(SequencePropertyFrames, EveryRangedPropertyIsHeldInItsRange)
{
    // A text that is no whole number is refused: the row keeps what "1"
    // gave it.
    const auto type = [this](const std::string& key, const std::string& text) {
        // Another text first, so that the typed one is always a change.
        Type(key, "1");
        // Typing "1" first means the real text is always a change from the current value. It also
        // fixes what a refused text leaves behind. For example, on the large slide "1" is clamped
        // to 0 in the range -200..0, so a following "abc" leaves 0.
        Type(key, text);
    };
    const auto shown = [this](const std::string& key) { return Shown(key); };

    // A slide larger than the 800 x 600 screen covers it; a smaller one
    // lies on it.
    auto& large = InsertPicture<TSlideSequence>(1000, 800, false);
    // Any key other than propPositionX reads Top.
    const auto slide = [](const TSlideSequence& s, const std::string& key) {
        return key == "propPositionX" ? s.Left : s.Top;
    };
    // A 1000 x 800 picture on the 800 x 600 screen may be shifted by 800 - 1000 = -200 and by 600
    // - 800 = -200, up to 0. So -500 becomes -200, and both 50 and 2147483647 become 0.
    ExpectClamped<TSlideSequence>(large,
                                  {{"propPositionX", "-500", -200, "-200"},
                                   {"propPositionX", "50", 0, "0"},
                                   {"propPositionX", "-120", -120, "-120"},
                                   {"propPositionX", "abc", 0, "0"},
                                   {"propPositionY", "-201", -200, "-200"},
                                   {"propPositionY", "2147483647", 0, "0"}},
                                  slide, type, shown);
    // A 100 x 50 picture lies on the screen: X is held in 0..700 (800 - 100) and Y in 0..550 (600
    // - 50).
    auto& small = InsertPicture<TSlideSequence>(100, 50, false);
    ExpectClamped<TSlideSequence>(small,
                                  {{"propPositionX", "-1", 0, "0"},
                                   {"propPositionX", "701", 700, "700"},
                                   {"propPositionY", "551", 550, "550"},
                                   {"propPositionY", "-2147483648", 0, "0"}},
                                  slide, type, shown);

    // The logo's positions are canvas coordinates with the screen at the
    // picture's size; the grid shows screen coordinates.
    auto& logo = InsertPicture<TLogoSequence>(100, 50, true);
    // Any key other than the four positions reads Transparency.
    const auto logoValue = [](const TLogoSequence& s, const std::string& key) -> std::int64_t {
        if (key == "propStartPositionX")
            return s.Path.StartX();
        if (key == "propStartPositionY")
            return s.Path.StartY();
        if (key == "propEndPositionX")
            return s.Path.EndX();
        if (key == "propEndPositionY")
            return s.Path.EndY();
        return s.Transparency;
    };
    // With a 100 x 50 logo the stored canvas value is the shown value plus 100 on X and plus 50 on
    // Y. Shown X is held in -100..800 (stored 0..900) and shown Y in -50..600 (stored 0..650). For
    // example, 5000 is stored as 900 and shown as 800. Transparency has no offset and stays within
    // 0..100.
    ExpectClamped<TLogoSequence>(logo,
                                 {{"propStartPositionX", "0", 100, "0"},
                                  {"propStartPositionX", "-5000", 0, "-100"},
                                  {"propStartPositionX", "5000", 900, "800"},
                                  {"propStartPositionX", "x", 101, "1"},
                                  {"propStartPositionY", "-51", 0, "-50"},
                                  {"propStartPositionY", "650", 650, "600"},
                                  {"propStartPositionY", "2147483647", 650, "600"},
                                  {"propEndPositionX", "", 101, "1"},
                                  {"propEndPositionX", "-2147483648", 0, "-100"},
                                  {"propEndPositionY", "?", 51, "1"},
                                  {"propEndPositionY", "601", 650, "600"},
                                  {"propTransparency", "-1", 0, "0"},
                                  {"propTransparency", "101", 100, "100"},
                                  {"propTransparency", "no", 1, "1"}},
                                 logoValue, type, shown);

    // The scale effect is held in 1..1000, repetitions in 0..1000 and transparency in 0..100. An
    // empty repetitions text is refused and keeps the 1 typed before it.
    auto& flying = Insert<TFlyingTextSequence>();
    const auto flyingValue = [](const TFlyingTextSequence& s, const std::string& key) -> std::int64_t {
        if (key == "propScaleEffect")
            return s.ScaleFXPercent;
        if (key == "propScaleEffectRepetitions")
            return s.ScaleFXRepeat;
        return s.Transparency;
    };
    ExpectClamped<TFlyingTextSequence>(flying,
                                       {{"propScaleEffect", "0", 1, "1"},
                                        {"propScaleEffect", "5000", 1000, "1000"},
                                        {"propScaleEffect", "many", 1, "1"},
                                        {"propScaleEffectRepetitions", "-1", 0, "0"},
                                        {"propScaleEffectRepetitions", "1001", 1000, "1000"},
                                        {"propScaleEffectRepetitions", "", 1, "1"},
                                        {"propTransparency", "500", 100, "100"}},
                                       flyingValue, type, shown);

    auto& movie = Insert<TMovieSequence>();
    const auto movieValue = [](const TMovieSequence& s, const std::string& key) -> std::int64_t {
        return key == "propPositionX" ? s.Left : s.Top;
    };
    // The movie's position is held within 0..800 and 0..600. The refused texts in this test are
    // abc, x, the two empty ones, ?, no, many and z: eight in all, matching the message count that
    // follows.
    ExpectClamped<TMovieSequence>(movie,
                                  {{"propPositionX", "-5", 0, "0"},
                                   {"propPositionX", "801", 800, "800"},
                                   {"propPositionY", "601", 600, "600"},
                                   {"propPositionY", "z", 1, "1"}},
                                  movieValue, type, shown);
    // One message for each refused text.
    EXPECT_EQ(FBoxes.Messages.size(), 8u);
}

TEST_F(SequencePropertyFrames, TheFlyingTextsPositionsAreScreenCoordinatesOfItsFlightArea)
{
    // The text is set and the frame refreshed so that the frame measures this text's size before
    // any position is typed.
    auto& text = Insert<TFlyingTextSequence>();
    text.Text = "Hi";
    Container->Refresh();
    // A small text: the screen lies in the flight area at the text's size,
    // and a position may not lie before the area.
    Type("propStartPositionX", "0");
    // Typing screen 0 stores the canvas coordinate of the screen's left edge, so sx is how far the
    // screen lies inside the flight area.
    const std::int32_t sx = text.Path.StartX();
    EXPECT_GT(sx, 0);
    EXPECT_EQ(Shown("propStartPositionX"), "0");
    // -5000 is clamped to the start of the flight area, canvas 0, which shows as -sx in screen
    // coordinates.
    Type("propStartPositionX", "-5000");
    EXPECT_EQ(text.Path.StartX(), 0);
    EXPECT_EQ(Shown("propStartPositionX"), std::to_string(-sx));
    Type("propEndPositionX", "5000");
    EXPECT_EQ(text.Path.EndX(), 800 + sx); // the screen's width and the text's
    // A text wider than the screen (its box held at twice the screen) may
    // start before the screen's edge by the difference.
    text.Text = std::string(600, 'W');
    // The refresh lets the frame measure the new, wider text before the next edit.
    Container->Refresh();
    Type("propStartPositionX", "-5000");
    // When the box is wider than the screen the lower limit is screen minus box: 800 - 1600 =
    // -800. This matches FlyingTextCoordinateRange(1280, 640) giving -640.
    EXPECT_EQ(text.Path.StartX(), 800 - 1600);
    EXPECT_EQ(Shown("propStartPositionX"), std::to_string(800 - 1600 - 400)); // the screen at (1600 - 800) / 2
}

// Horizontal scrolling uses the band's height h against the screen height 600, giving the range
// -(2h/3) .. 600 - h/3. With h = 30 that is -20 .. 590, and with h = 900 it is -600 .. 300.
// Vertical scrolling uses the band's width against 800: a width of 300 gives -200 .. 700. The
// band's length of 2000 has no effect in either case.
TEST(SequencePropertyRanges, TheScrollBandMayReachTwoThirdsBeyondEitherEdge)
{
    const struct {
        std::int32_t BandWidth, BandHeight;
        TScrollTextStyle Style;
        TIntRange Expected;
    } cases[] = {
        {2000, 30, TScrollTextStyle::stsCharByCharHorizontal, {-20, 590}},
        {2000, 31, TScrollTextStyle::stsCharByCharHorizontal, {-20, 590}}, // -62 / 3 truncates toward zero
        {2000, 32, TScrollTextStyle::stsCharByCharHorizontal, {-21, 590}},
        {2000, 1, TScrollTextStyle::stsCharByCharHorizontal, {0, 600}},
        {2000, 900, TScrollTextStyle::stsCharByCharHorizontal, {-600, 300}},
        {300, 2000, TScrollTextStyle::stsLineByLineVertical, {-200, 700}},
        {1, 2000, TScrollTextStyle::stsLineByLineVertical, {0, 800}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollPositionRange(c.BandWidth, c.BandHeight, c.Style, 800, 600), c.Expected)
            << c.BandWidth << 'x' << c.BandHeight;
    // A picture may move from screen minus picture up to 0. When the picture and screen are the
    // same size, 0 is the only value.
    EXPECT_EQ(PictureOffsetRange(1000, 800), (TIntRange{-200, 0}));
    EXPECT_EQ(PictureOffsetRange(800, 800), (TIntRange{0, 0}));
    // Both cases fit a range from the screen size minus the text size (or 0 when the text is
    // smaller) up to the screen size plus the text size: 640 - 1280 = -640 and 640 + 1280 = 1920;
    // then 0 and 640 + 40 = 680.
    EXPECT_EQ(FlyingTextCoordinateRange(1280, 640), (TIntRange{-640, 1920}));
    EXPECT_EQ(FlyingTextCoordinateRange(40, 640), (TIntRange{0, 680}));
}

TEST_F(SequencePropertyFrames, TheScrollTextsPositionFollowsItsStyleAndMeasuredBand)
{
    auto& text = Insert<TScrollTextSequence>();
    text.Text = "Ticker";
    Container->Refresh();
    // Typing extremes hits both ends of the range, and the band's measured height can be read back
    // from them.
    Type("propPosition", "-100000");
    const std::int32_t low = text.Position;
    Type("propPosition", "100000");
    const std::int32_t high = text.Position;
    // A band of h pixels: -(2h div 3) ... 600 - h div 3.
    ASSERT_LT(low, 0);
    // 600 - high gives the band's height divided by three, truncated. So the band is 3h to 3h + 2
    // pixels, and -low, its two thirds truncated, lies from 2h up to 2(3h + 2)/3. For example, a
    // band of 31 gives high 590, h 10 and low -20, which fits 20..21.
    const std::int32_t h = 600 - high;
    EXPECT_GT(h, 0);
    EXPECT_LE(-low, 2 * (3 * h + 2) / 3);
    EXPECT_GE(-low, 2 * h);
    // Vertically the band is as wide as the text and moves across the width.
    Pick("propScrollTextStyle", 1);
    EXPECT_EQ(text.Style, TScrollTextStyle::stsLineByLineVertical);
    Type("propPosition", "100000");
    EXPECT_GT(text.Position, 600);
    EXPECT_LT(text.Position, 800);
    const std::int32_t kept = text.Position;
    // Typed with no "1" before it, so the refused text must leave the clamped maximum unchanged.
    Type("propPosition", "x"); // refused
    EXPECT_EQ(text.Position, kept);
}

TEST_F(SequencePropertyFrames, TheCurvedFlightPathSetsTheSplinesDegree)
{
    auto& logo = Insert<TLogoSequence>();
    auto& text = Insert<TFlyingTextSequence>();
    // The flying text is handled first because the last Insert left it selected; the logo has to
    // be selected explicitly.
    for (TFlightPath* path : {&text.Path, &logo.Path}) {
        if (path == &logo.Path)
            Select(Data->Project()->Sequences().IndexOf(&logo));
        // Index 1 is "no". A straight path has a spline of degree 2 and a curved one a spline of
        // degree 3.
        Pick("propCurvedFlightPath", 1);
        EXPECT_FALSE(path->UseCurve);
        EXPECT_EQ(path->Spline().Degree(), 2);
        Pick("propCurvedFlightPath", 0);
        EXPECT_TRUE(path->UseCurve);
        EXPECT_EQ(path->Spline().Degree(), 3);
        // Index 0 of kYesNo switches fade-in on for each sequence, which the two checks after the
        // loop confirm.
        Pick("propFadeIn", 0);
    }
    EXPECT_TRUE(logo.FadeIn);
    EXPECT_TRUE(text.FadeIn);
}

TEST_F(SequencePropertyFrames, TheMoviesDurationIsReadOnlyAndKeptToTheMillisecond)
{
    SetGlobalLanguage("Deutsch");
    auto& movie = Insert<TMovieSequence>();
    // The duration is set on the sequence directly, so the refresh after it shows the new value.
    movie.SetDuration(12345);
    Container->Refresh();
    const int row = RowOf("propDuration");
    EXPECT_TRUE(Frame().PropertyAt(row).ReadOnly);
    EXPECT_EQ(Frame().CellText(row, 0), "Dauer [1/10 Sek.] (unveränderlich)");
    // 12345 ms shown in tenths of a second is 12345 / 100 = 123, with the remainder truncated.
    EXPECT_EQ(Frame().CellText(row, 1), "123");
    // Called directly, with no "1" before it, so this checks that the read-only row ignores an
    // edit.
    Frame().treePropertiesNewText(row, "50");
    EXPECT_EQ(movie.Duration(), 12345);
    // Editing another row leaves the movie's length as it is.
    Type("propPositionX", "10");
    Pick("propMovieSize", 1);
    EXPECT_EQ(movie.Left, 10);
    EXPECT_EQ(movie.MovieDisplaySize, TMovieDisplaySize::mdsFullScreen);
    // Rebuilding the frame after other edits does not write the shown 123 tenths back as 12300 ms.
    EXPECT_EQ(movie.Duration(), 12345);
    EXPECT_TRUE(Frame().PropertyAt(RowOf("propDuration")).ReadOnly);
    // No other kind's duration is read-only.
    Insert<TSlideSequence>();
    EXPECT_FALSE(Frame().PropertyAt(RowOf("propDuration")).ReadOnly);
}

TEST_F(SequencePropertyFrames, TheTransitionRowOpensTheChooserOnACopy)
{
    // A new slide starts with no transition, which shows as the placeholder text.
    auto& slide = Insert<TSlideSequence>();
    EXPECT_EQ(Shown("propTransition"), "< no transition >");
    const TTransitionSequence* offered = nullptr;
    bool confirm = false;
    // Declared before the chooser captures it by reference, so each later assignment changes what
    // a confirmed chooser does.
    std::function<void(std::unique_ptr<TTransitionSequence>&)> choose;
    // Stands in for the transition dialog. It records which transition it was offered, applies
    // choose only when confirmed, and returns whether it was confirmed.
    Container->Dialogs().ChooseTransition = [&](TScreenSaverProject* project,
                                                std::unique_ptr<TTransitionSequence>& transition) {
        EXPECT_EQ(project, Data->Project());
        offered = transition.get();
        if (confirm)
            choose(transition);
        return confirm;
    };
    choose = [](std::unique_ptr<TTransitionSequence>& t) {
        auto shutter = std::make_unique<TShutterBlendSequence>();
        shutter->ShutterCount = 7;
        t = std::move(shutter);
    };
    // Without a transition the chooser is offered null. Cancelling leaves the slide unchanged and
    // the project not modified.
    Frame().ButtonClicked(RowOf("propTransition"));
    EXPECT_EQ(offered, nullptr);
    EXPECT_EQ(slide.Transition(), nullptr);
    EXPECT_FALSE(Data->Project()->Modified());

    confirm = true;
    Frame().ButtonClicked(RowOf("propTransition"));
    // processEvents lets the grid rebuild, so the row shows the new transition's display string.
    QCoreApplication::processEvents();
    auto* shutter = dynamic_cast<TShutterBlendSequence*>(slide.Transition());
    ASSERT_NE(shutter, nullptr);
    EXPECT_EQ(shutter->ShutterCount, 7);
    EXPECT_EQ(Shown("propTransition"), shutter->DisplayString());
    EXPECT_TRUE(Data->Project()->Modified());

    // The chooser works on a copy, never on the page's own transition.
    choose = [](std::unique_ptr<TTransitionSequence>& t) { static_cast<TShutterBlendSequence&>(*t).ShutterCount = 9; };
    // The slide now has a transition, so a copy is offered. The chooser sets that copy's count to
    // 9 but is cancelled, and the slide keeps 7.
    confirm = false;
    Frame().ButtonClicked(RowOf("propTransition"));
    ASSERT_NE(offered, nullptr);
    EXPECT_NE(offered, slide.Transition());
    EXPECT_EQ(static_cast<TShutterBlendSequence*>(slide.Transition())->ShutterCount, 7);
    // Choosing none removes it.
    confirm = true;
    // A chooser that confirms with an empty pointer removes the slide's transition.
    choose = [](std::unique_ptr<TTransitionSequence>& t) { t.reset(); };
    Frame().ButtonClicked(RowOf("propTransition"));
    QCoreApplication::processEvents();
    EXPECT_EQ(slide.Transition(), nullptr);
    EXPECT_EQ(Shown("propTransition"), "< no transition >");
}

} // namespace
