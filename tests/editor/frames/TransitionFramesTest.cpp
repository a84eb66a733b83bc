// The property frames of the transition kinds on real widgets (offscreen):
// each shows a transition and stores it back, holds its values in their
// ranges, speaks both languages; the tiling frame's list rules; and the
// example pictures, which must be what the show engine draws.

#include "apps/editor/frames/TransitionFrames.h"
#include "core/playback/TransitionEffects.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/GUITranslator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace nocteva;

namespace {

// Looks up a descendant of FRAME by its object name and type. A missing child adds a non-fatal
// failure naming it and gives back null, so callers that go on to use the pointer must check it
// themselves.
template <class T>
T* Child(QWidget& frame, const char* name)
{
    T* child = frame.findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Collects the texts of all entries of COMBO in list order, so whole lists can be compared with
// one expectation.
std::vector<std::string> Items(const QComboBox& combo)
{
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(combo.itemText(i).toStdString());
    return items;
}

// The frame of a transition, owned by the test.
std::unique_ptr<TfraTransitionSequenceProperties> FrameOf(TTransitionSequence& transition)
{
    // CreateTransitionPropertiesFrame hands back a plain pointer; wrapping it here gives it to the
    // caller's scope.
    return std::unique_ptr<TfraTransitionSequenceProperties>(CreateTransitionPropertiesFrame(transition));
}

// Searches the reflective properties of OBJECT by name and reads the first match as a 64-bit
// integer. An unknown name records a failure and yields -1, so the calling comparison still runs
// and reports too.
std::int64_t Value(const TReflectivePersistent& object, const std::string& name)
{
    for (int i = 0; i < object.PropertyCount(); ++i)
        if (object.PropertyInfo(i).Name == name)
            return object.PropertyInfo(i).Get(object).AsInt64(); // an enumeration's ordinal
    ADD_FAILURE() << "no property " << name;
    return -1;
}

} // namespace

// Each case pairs a maker of one transition kind with the frame type the factory must build for
// it. The plain TTransitionSequence gets the base frame.
TEST(TransitionFrames, FactoryPicksTheFrameOfTheKind)
{
    const struct {
        std::function<std::unique_ptr<TTransitionSequence>()> Make;
        const std::type_info& Frame;
    } cases[] = {
        {[] { return std::make_unique<TAlphaBlendSequence>(); }, typeid(TfraAlphaBlendSequenceProperties)},
        {[] { return std::make_unique<TShutterBlendSequence>(); }, typeid(TfraShutterBlendSequenceProperties)},
        {[] { return std::make_unique<TTileBlendSequence>(); }, typeid(TfraTileBlendSequenceProperties)},
        {[] { return std::make_unique<TScrollTransitionSequence>(); }, typeid(TfraScrollingSequenceProperties)},
        {[] { return std::make_unique<TTransitionSequence>(); }, typeid(TfraTransitionSequenceProperties)},
    };
    for (const auto& c : cases) {
        auto transition = c.Make();
        auto frame = FrameOf(*transition);
        // The transitions and frames are polymorphic, so typeid here gives the runtime type of the
        // built frame.
        EXPECT_EQ(typeid(*frame), c.Frame) << transition->ClassName();
        EXPECT_EQ(frame->Object(), transition.get());
        // Only the kinds have examples.
        EXPECT_EQ(frame->grpExample->isVisibleTo(frame.get()), c.Frame != typeid(TfraTransitionSequenceProperties));
    }
}

// Every kind's own settings and its duration go from the transition into the
// controls and back into another transition; name and audio stay as they
// are (the audio dialog stores those itself).
TEST(TransitionFrames, ShowAndStoreEveryKind)
{
    // The shutter and tile kinds get their own settings before their frames are built; scroll sets
    // only its direction, and smooth keeps its defaults.
    TShutterBlendSequence shutter;
    shutter.ShutterDirection = TEffectDirection::edBottomToTop;
    shutter.ShutterCount = 37;
    TTileBlendSequence tile;
    tile.TileCountX = 5;
    tile.TileCountY = 9;
    tile.TilingMode = TTilingMode::tmSpiralToInner;
    tile.MainDirection = TEffectDirection::edTopToBottom;
    tile.TilingDirection = TTilingDirection::tdPingPong;
    tile.SpiralStart = TSpiralStart::ssRightBottom;
    TScrollTransitionSequence scroll;
    scroll.Direction = TEffectDirection::edRightToLeft;
    TAlphaBlendSequence smooth;

    for (TTransitionSequence* shown : std::initializer_list<TTransitionSequence*>{&shutter, &tile, &scroll, &smooth}) {
        SCOPED_TRACE(shown->ClassName());
        // Duration is given in milliseconds; 1500 ms shows as 15 in the control, which counts
        // tenths of a second.
        shown->SetDuration(1500);
        auto frame = FrameOf(*shown);
        EXPECT_EQ(frame->txtDuration->value(), 15);

        // A new object of the same runtime class as SHOWN, made through its reflective class.
        // Create gives a base-class pointer, which is released and cast down.
        auto stored = std::unique_ptr<TTransitionSequence>(
            static_cast<TTransitionSequence*>(shown->ClassType().Create().release()));
        // Fields that StoreObject must leave alone: they are preset here and checked unchanged
        // after storing.
        stored->SetName("Kept");
        stored->MusicMediaID = 4;
        stored->SoundMediaID = 6;
        stored->WebLinkAddress = "example.org";
        // ASSERT, so that a failed store ends this case before the comparisons read a half-filled
        // object.
        ASSERT_TRUE(frame->StoreObject(*stored));
        EXPECT_EQ(stored->Duration(), 1500);
        EXPECT_EQ(stored->Name(), "Kept");
        EXPECT_EQ(stored->MusicMediaID, 4);
        EXPECT_EQ(stored->SoundMediaID, 6);
        EXPECT_EQ(stored->WebLinkAddress, "example.org");
        // Every integer and enumeration property of the kind must match between SHOWN and STORED.
        // The two media IDs are skipped because STORED was given its own values for them.
        for (int i = 0; i < shown->PropertyCount(); ++i) {
            const TPropertyInfo& info = shown->PropertyInfo(i);
            const bool number = info.Kind == TPropertyKind::tkInteger || info.Kind == TPropertyKind::tkEnumeration;
            if (number && info.Name != "MusicMediaID" && info.Name != "SoundMediaID") {
                EXPECT_EQ(Value(*stored, info.Name), Value(*shown, info.Name)) << info.Name;
            }
        }
    }
    // The lists show the enumerations as their index.
    auto tileFrame = FrameOf(tile);
    // Index of each list, traced from the settings above: tmSpiralToInner is entry 1 of the tiling
    // methods, edTopToBottom is entry 2 ("downwards"), tdPingPong is entry 2, and ssRightBottom is
    // entry 3 ("bottom right").
    auto& t = static_cast<TfraTileBlendSequenceProperties&>(*tileFrame);
    EXPECT_EQ(t.cboTilingMode->currentIndex(), 1);
    EXPECT_EQ(t.cboMainDirection->currentIndex(), 2);
    EXPECT_EQ(t.cboTilingDirection->currentIndex(), 2);
    EXPECT_EQ(t.cboSpiralStart->currentIndex(), 3);
    EXPECT_EQ(t.txtTileCountY->value(), 9);
}

// Values beyond a control's range are shown and stored at its nearer end.
TEST(TransitionFrames, Ranges)
{
    // Each case builds a transition with one value set, names the spin box that shows it and the
    // property it is stored in. Low and High are the ends of that spin box.
    const struct {
        std::function<std::unique_ptr<TTransitionSequence>(std::int32_t)> Make;
        const char* Control;
        const char* Property;
        std::int32_t Low, High; // as the control shows them
    } cases[] = {
        {[](std::int32_t v) { auto t = std::make_unique<TAlphaBlendSequence>(); t->SetDurationTenths(v); return t; },
         "txtDuration", "Duration", 1, 864000},
        {[](std::int32_t v) { auto t = std::make_unique<TShutterBlendSequence>(); t->ShutterCount = v; return t; },
         "txtShutterCount", "ShutterCount", 2, 100},
        {[](std::int32_t v) { auto t = std::make_unique<TTileBlendSequence>(); t->TileCountX = v; return t; },
         "txtTileCountX", "TileCountX", 2, 100},
        {[](std::int32_t v) { auto t = std::make_unique<TTileBlendSequence>(); t->TileCountY = v; return t; },
         "txtTileCountY", "TileCountY", 2, 100},
    };
    for (const auto& c : cases) {
        // Given value and expected shown value: one below Low shows Low, both ends show as they
        // are, one above High shows High, and 0 shows Low. For the duration, 0 tenths therefore
        // shows and stores as 1.
        for (const auto& [given, shown] : std::vector<std::pair<std::int32_t, std::int32_t>>{
                 {c.Low - 1, c.Low}, {c.Low, c.Low}, {c.High, c.High}, {c.High + 1, c.High}, {0, c.Low}}) {
            auto transition = c.Make(given);
            auto frame = FrameOf(*transition);
            EXPECT_EQ(Child<QSpinBox>(*frame, c.Control)->value(), shown) << c.Control << " " << given;
            // Stored back into the same transition, so the value read next is the clamped one.
            frame->StoreObject(*transition);
            // The duration is compared in tenths through DurationTenths, the unit the control
            // uses; the other values are read by property name.
            const std::int64_t stored = std::string(c.Property) == "Duration" ? transition->DurationTenths()
                                                                              : Value(*transition, c.Property);
            EXPECT_EQ(stored, shown) << c.Control << " " << given;
        }
    }
    // Tenths in the control, milliseconds in the transition; the remainder
    // below a tenth is dropped.
    TAlphaBlendSequence smooth;
    // 1234 ms shows as 12 tenths; the 34 ms below a tenth are lost.
    smooth.SetDuration(1234);
    auto frame = FrameOf(smooth);
    EXPECT_EQ(frame->txtDuration->value(), 12);
    // The top of the range, 864000 tenths, must come back as 864000 × 100 = 86400000 ms.
    frame->txtDuration->setValue(864000);
    frame->StoreObject(smooth);
    EXPECT_EQ(smooth.Duration(), 86400000);
}

TEST(TransitionFrames, TextsInBothLanguages)
{
    struct Case {
        std::function<std::unique_ptr<QWidget>()> Make;
        const char* Component;
        const char* German;
        const char* English;
    };
    // Makers for frames that are built without any transition, so only their fixed texts and lists
    // are checked.
    const auto smooth = [] { return std::make_unique<TfraAlphaBlendSequenceProperties>(); };
    const auto shutter = [] { return std::make_unique<TfraShutterBlendSequenceProperties>(); };
    const auto tile = [] { return std::make_unique<TfraTileBlendSequenceProperties>(); };
    const auto scroll = [] { return std::make_unique<TfraScrollingSequenceProperties>(); };
    const Case cases[] = {
        {smooth, "Label1", "Dauer [1/10 Sek.]", "Duration [1/10 sec]"},
        {smooth, "lblMusic", "Audiokanal 1", "Audio Channel 1"},
        {smooth, "lblSound", "Audiokanal 2", "Audio Channel 2"},
        {smooth, "grpExample", "Beispiel", "Example"},
        {shutter, "Label1", "Dauer [1/10 Sek.]", "Duration [1/10 sec]"},
        {shutter, "Label2", "Richtung", "Directions"},
        {shutter, "Label3", "Anzahl Rolläden", "Number Of Shutters"},
        {shutter, "grpExample", "Beispiel", "Example"},
        {tile, "Label2", "Art der Verlegung", "Tiling Method"},
        {tile, "Label3", "Anzahl Kacheln X", "Number Of Tiles X"},
        {tile, "Label4", "Anzahl Kacheln Y", "Number Of Tiles Y"},
        {tile, "lblMainDirection", "Hauptrichtung", "Main Direction"},
        {tile, "lblTilingDirection", "Zeilenrichtung", "Line Direction"},
        {tile, "lblSpiralStart", "Startpunkt", "Start Location"},
        {tile, "lblSound", "Audiokanal 2", "Audio Channel 2"},
        {scroll, "lblMainDirection", "Richtung", "Direction"},
        {scroll, "grpExample", "Beispiel", "Example"},
    };
    // The language is set before each frame is built, and the frames are expected to show the
    // texts of the language in force at that point.
    for (const char* language : {"Deutsch", "English"}) {
        SetGlobalLanguage(language);
        const bool german = std::string(language) == "Deutsch";
        for (const Case& c : cases) {
            const auto frame = c.Make();
            QWidget* control = Child<QWidget>(*frame, c.Component);
            ASSERT_NE(control, nullptr);
            // Group boxes are checked by their title; every other named control in the cases is
            // read as a label.
            const QString shown = qobject_cast<QGroupBox*>(control) ? static_cast<QGroupBox*>(control)->title()
                                                                   : static_cast<QLabel*>(control)->text();
            EXPECT_EQ(shown.toStdString(), german ? c.German : c.English) << language << " " << c.Component;
        }
        // The lists, filled in code, in the order of the enumerations.
        TfraTileBlendSequenceProperties t;
        const std::vector<std::string> directions =
            german ? std::vector<std::string>{"nach rechts", "nach links", "nach unten", "nach oben"}
                   : std::vector<std::string>{"to the right", "to the left", "downwards", "upwards"};
        EXPECT_EQ(Items(*t.cboMainDirection), directions);
        // The shutter and scroll direction lists must hold the same four texts, in the same order,
        // as the tiling frame's main direction list.
        EXPECT_EQ(Items(*TfraShutterBlendSequenceProperties().cboShutterDirection), directions);
        EXPECT_EQ(Items(*TfraScrollingSequenceProperties().cboDirection), directions);
        using Texts = std::vector<std::string>;
        const Texts modes = german ? Texts{"Zeile für Zeile", "Spirale nach innen"} : Texts{"line by line", "spiral inward"};
        const Texts corners = german ? Texts{"oben links", "oben rechts", "unten links", "unten rechts"}
                                     : Texts{"top left", "top right", "bottom left", "bottom right"};
        EXPECT_EQ(Items(*t.cboTilingMode), modes);
        EXPECT_EQ(Items(*t.cboSpiralStart), corners);
        // Nothing is selected before a transition is shown.
        EXPECT_EQ(t.cboMainDirection->currentIndex(), -1);
        EXPECT_EQ(t.cboTilingMode->currentIndex(), -1);
    }
    // Puts the global language back to English so that later tests do not inherit German.
    SetGlobalLanguage("English");
}

// The tiling frame's lists: which of them show for a method, and the line
// directions that follow the main direction while keeping their position.
TEST(TransitionFrames, TileListRules)
{
    // The expected list texts below are German, so German is set first.
    SetGlobalLanguage("Deutsch");
    // Line directions offered when the main direction is horizontal (COLUMNS) or vertical (ROWS).
    // Their last entry is the same in both, so an index kept across a refill still means the same
    // position.
    const std::vector<std::string> columns{"nach unten", "nach oben", "ping pong"};
    const std::vector<std::string> rows{"nach rechts", "nach links", "ping pong"};
    // Indexes into LISTS below, in the same order.
    enum TList { Mode, Main, Line, Corner };
    const struct {
        const char* What;
        // A pair of a list and an index.
        std::vector<std::pair<TList, int>> Choices; // chosen from the lists in order
        bool LineByLine;                            // main and line direction shown, not the corner
        std::vector<std::string> Lines;
        // Expected index of the line direction afterwards.
        int Line;
    } cases[] = {
        {"as shown", {}, true, columns, 1},
        {"main direction downwards", {{Main, 2}}, true, rows, 1},
        {"main direction upwards, then to the left", {{Main, 3}, {Main, 1}}, true, columns, 1},
        {"another line, then a vertical main direction", {{Line, 2}, {Main, 2}}, true, rows, 2},
        {"spiral", {{Mode, 1}}, false, columns, 1},
        {"spiral, corner, back to lines", {{Mode, 1}, {Corner, 3}, {Mode, 0}}, true, columns, 1},
    };
    // Trace of the fourth case: choosing line entry 2 (ping pong) and then main entry 2
    // (downwards) refills the line list with ROWS and keeps index 2. In the last case the spiral
    // hides the line lists, and going back to line-by-line shows them again with the list
    // unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TTileBlendSequence tile;
        tile.MainDirection = TEffectDirection::edLeftToRight;
        tile.TilingDirection = TTilingDirection::tdUpperToLower;
        TfraTileBlendSequenceProperties frame;
        frame.SetObject(&tile);
        QComboBox* lists[] = {frame.cboTilingMode, frame.cboMainDirection, frame.cboTilingDirection,
                              frame.cboSpiralStart};
        for (const auto& [list, index] : c.Choices) {
            // setCurrentIndex alone does not emit activated, which Qt sends only for a user's
            // choice. The signal is emitted by hand so that the frame reacts as it would to a
            // click.
            lists[list]->setCurrentIndex(index);
            emit lists[list]->activated(index);
        }
        EXPECT_EQ(frame.cboMainDirection->isVisibleTo(&frame), c.LineByLine);
        EXPECT_EQ(frame.lblMainDirection->isVisibleTo(&frame), c.LineByLine);
        EXPECT_EQ(frame.cboTilingDirection->isVisibleTo(&frame), c.LineByLine);
        EXPECT_EQ(frame.lblTilingDirection->isVisibleTo(&frame), c.LineByLine);
        EXPECT_EQ(frame.cboSpiralStart->isVisibleTo(&frame), !c.LineByLine);
        EXPECT_EQ(frame.lblSpiralStart->isVisibleTo(&frame), !c.LineByLine);
        EXPECT_EQ(Items(*frame.cboTilingDirection), c.Lines);
        EXPECT_EQ(frame.cboTilingDirection->currentIndex(), c.Line);
    }

    // Without a main direction the line list stays as it is; a list chosen
    // from that is not the main direction's does not refill it.
    TfraTileBlendSequenceProperties fresh;
    // Before any transition is set, the line direction list is empty.
    EXPECT_TRUE(Items(*fresh.cboTilingDirection).empty());
    EXPECT_TRUE(fresh.cboSpiralStart->isVisibleTo(&fresh)); // no method selected
    TTileBlendSequence tile;
    fresh.SetObject(&tile);
    // Selects "upwards" silently. Activating the tiling method next must leave the COLUMNS list
    // that SetObject filled. Only activating the main direction itself switches the list to ROWS.
    fresh.cboMainDirection->setCurrentIndex(3);
    emit fresh.cboTilingMode->activated(0);
    EXPECT_EQ(Items(*fresh.cboTilingDirection), columns);
    emit fresh.cboMainDirection->activated(3);
    EXPECT_EQ(Items(*fresh.cboTilingDirection), rows);
    // The corner takes the main direction's place.
    int row = 0, col = 0, mainRow = -1, mainCol = -1, span = 0;
    auto* grid = static_cast<QGridLayout*>(fresh.cboSpiralStart->parentWidget()->layout());
    grid->getItemPosition(grid->indexOf(fresh.cboSpiralStart), &row, &col, &span, &span);
    grid->getItemPosition(grid->indexOf(fresh.cboMainDirection), &mainRow, &mainCol, &span, &span);
    EXPECT_EQ(row, mainRow);
    EXPECT_EQ(col, mainCol);
    SetGlobalLanguage("English");
}

TEST(TransitionFrames, AudioPanelsFollowTheDialog)
{
    TAlphaBlendSequence smooth;
    auto frame = FrameOf(smooth);
    std::vector<int> channels;
    // Replaces the audio dialog with a stub that records the channel it was called for, sets that
    // channel's media ID to 3 and reports success. Channel 1 means music and any other value means
    // sound.
    frame->EditAudio = [&](TScreenSaverSequence& sequence, int channel) {
        channels.push_back(channel);
        (channel == 1 ? sequence.MusicMediaID : sequence.SoundMediaID) = 3;
        return true;
    };
    const QString before = frame->pnlAudioChannel1Desc->text();
    EXPECT_EQ(before.toStdString(), smooth.MusicDescription());
    frame->cmdAudiochannel1->click();
    frame->cmdAudiochannel2->click();
    // The first button asks for channel 1 and the second for channel 0.
    EXPECT_EQ(channels, (std::vector<int>{1, 0}));
    EXPECT_EQ(frame->pnlAudioChannel1Desc->text().toStdString(), smooth.MusicDescription());
    EXPECT_EQ(frame->pnlAudioChannel2Desc->text().toStdString(), smooth.SoundDescription());
    // Makes sure the label really changed, so the match above is not just the text it had before.
    EXPECT_NE(frame->pnlAudioChannel1Desc->text(), before);
}

// ---- the example pictures

namespace {

// Blends A and B channel by channel over the low three bytes; the alpha byte of the result stays
// 0. WEIGHT counts in 256ths how much of A is kept. For example, with A's channel at 200, B's at
// 100 and WEIGHT 128, the result is 100 + (100 × 128 >> 8) = 150.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const int ca = (a >> s) & 0xFF, cb = (b >> s) & 0xFF;
        out |= static_cast<std::uint32_t>(cb + (((ca - cb) * weight) >> 8)) << s;
    }
    return out;
}

// The first pixel of the example that differs from the expected one.
std::string FirstDifference(const QImage& example, const std::function<std::uint32_t(int, int)>& expected)
{
    // A wrong size is reported at once, before any pixel is read.
    if (example.size() != QSize(TransitionExampleWidth, TransitionExampleHeight))
        return "size";
    for (int y = 0; y < example.height(); ++y)
        for (int x = 0; x < example.width(); ++x)
            if ((example.pixel(x, y) & 0xFFFFFF) != expected(x, y))
                return "pixel " + std::to_string(x) + ", " + std::to_string(y);
    return {};
}

// Counts the pixels of EXAMPLE that already equal the new picture. Pixels where the old and new
// pictures agree are left out, because they would match at any moment of the transition.
int NewPixels(const QImage& example)
{
    const QImage fresh = TransitionExamplePicture(true);
    const QImage old = TransitionExamplePicture(false);
    int count = 0;
    for (int y = 0; y < example.height(); ++y)
        for (int x = 0; x < example.width(); ++x)
            if (example.pixel(x, y) == fresh.pixel(x, y) && fresh.pixel(x, y) != old.pixel(x, y))
                ++count;
    return count;
}

// For each of the four kinds, the chooser's table must hold exactly one factory under the class
// name. That factory, called with null, must build a frame of the same type as
// CreateTransitionPropertiesFrame does for the kind.
TEST(TransitionFramesHosted, TheChooserGetsEveryKindsFrame)
{
    const TTransitionFrameFactories frames = TransitionPropertyFrames();
    for (const TReflectiveClass* kind : {&TAlphaBlendSequence::StaticClass(), &TShutterBlendSequence::StaticClass(),
                                         &TTileBlendSequence::StaticClass(), &TScrollTransitionSequence::StaticClass()}) {
        ASSERT_EQ(frames.count(kind->ClassName()), 1u) << kind->ClassName();
        std::unique_ptr<TfraObjectProperties> frame(frames.at(kind->ClassName())(nullptr));
        std::unique_ptr<TfraObjectProperties> expected(CreateTransitionPropertiesFrame(*kind));
        EXPECT_EQ(std::string(typeid(*frame).name()), std::string(typeid(*expected).name())) << kind->ClassName();
    }
}

} // namespace

TEST(TransitionFrames, ExamplesAreTheEnginesFrames)
{
    // The two pictures the examples go from and to.
    const QImage old = TransitionExamplePicture(false), fresh = TransitionExamplePicture(true);
    const auto oldPixel = [&](int x, int y) { return old.pixel(x, y) & 0xFFFFFF; };
    const auto newPixel = [&](int x, int y) { return fresh.pixel(x, y) & 0xFFFFFF; };
    // The pictures must differ, or the per-pixel expectations below could not tell the old picture
    // from the new one.
    ASSERT_NE(old, fresh);

    for (int i = 0; i < TransitionExampleCount; ++i) {
        const std::int32_t elapsed = TransitionExampleElapsed(i);
        SCOPED_TRACE(elapsed);
        // Smooth: the two pictures mixed by the weight of the time.
        TAlphaBlendSequence smooth;
        // The weight goes to Mix as the share of the old picture at this moment.
        const int weight = SmoothWeight(elapsed, TransitionExampleDuration);
        EXPECT_EQ(FirstDifference(RenderTransitionExample(smooth, elapsed),
                                  [&](int x, int y) { return Mix(oldPixel(x, y), newPixel(x, y), weight); }),
                  "");
        // Scrolling: the new picture lies where the scroll has brought it.
        for (int d = 0; d < 4; ++d) {
            TScrollTransitionSequence scroll;
            scroll.Direction = static_cast<TEffectDirection>(d);
            // Top left corner of the new picture at this moment. Pixel (x, y) shows the new
            // picture's pixel (x − X, y − Y) where that lies inside the picture, and the old
            // picture elsewhere. For example, with the corner at (40, 0), pixel (50, 10) shows new
            // (10, 10) and pixel (30, 10) shows old (30, 10).
            const TPoint at = ScrollPosition(scroll.Direction, elapsed, TransitionExampleDuration, old.width(),
                                             old.height());
            EXPECT_EQ(FirstDifference(RenderTransitionExample(scroll, elapsed),
                                      [&](int x, int y) {
                                          const int nx = x - at.X, ny = y - at.Y;
                                          const bool inside = nx >= 0 && ny >= 0 && nx < old.width()
                                                              && ny < old.height();
                                          return inside ? newPixel(nx, ny) : oldPixel(x, y);
                                      }),
                      "")
                << "direction " << d;
        }
    }

    // Every kind looks different at the same moment, and its pictures move
    // towards the new picture.
    TAlphaBlendSequence smooth;
    TShutterBlendSequence shutter;
    TTileBlendSequence tile;
    TScrollTransitionSequence scroll;
    std::vector<QImage> half;
    for (TTransitionSequence* t : std::initializer_list<TTransitionSequence*>{&smooth, &shutter, &tile, &scroll}) {
        // Each kind is drawn at example moment 1; the four pictures are compared with each other
        // at the end.
        half.push_back(RenderTransitionExample(*t, TransitionExampleElapsed(1)));
        // For every kind except smooth, the number of new pixels must be above zero at moment 0
        // and rise strictly through moments 1 and 2.
        if (t != &smooth) {
            SCOPED_TRACE(t->ClassName());
            const int first = NewPixels(RenderTransitionExample(*t, TransitionExampleElapsed(0)));
            const int last = NewPixels(RenderTransitionExample(*t, TransitionExampleElapsed(2)));
            EXPECT_LT(0, first);
            EXPECT_LT(first, NewPixels(half.back()));
            EXPECT_LT(NewPixels(half.back()), last);
        }
    }
    // Every pair of the four pictures at the same moment must differ.
    for (std::size_t a = 0; a < half.size(); ++a)
        for (std::size_t b = a + 1; b < half.size(); ++b)
            EXPECT_NE(half[a], half[b]) << a << " " << b;
}

// The frames show the examples of the settings in their controls, and
// follow every change.
TEST(TransitionFrames, FramesShowTheExamplesOfTheirSettings)
{
    // Tells whether each example image of FRAME is exactly the rendering of SETTINGS at that
    // example's moment. The pixmap is converted to RGB32 before the comparison.
    const auto shows = [](const TfraTransitionSequenceProperties& frame, const TTransitionSequence& settings) {
        for (int i = 0; i < TransitionExampleCount; ++i) {
            const QImage shown = frame.imgExample[i]->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
            if (shown != RenderTransitionExample(settings, TransitionExampleElapsed(i)))
                return false;
        }
        return true;
    };
    // Before a transition is shown: the kind's defaults.
    TfraShutterBlendSequenceProperties unset;
    // A frame without any transition must show the examples of a default shutter transition.
    EXPECT_TRUE(shows(unset, TShutterBlendSequence()));

    TShutterBlendSequence shutter;
    shutter.ShutterDirection = TEffectDirection::edTopToBottom;
    shutter.ShutterCount = 3;
    auto frame = FrameOf(shutter);
    EXPECT_TRUE(shows(*frame, shutter));
    // Shows that the settings change the pictures, so the match above is not one with the
    // defaults.
    EXPECT_FALSE(shows(*frame, TShutterBlendSequence()));
    auto& s = static_cast<TfraShutterBlendSequenceProperties&>(*frame);
    // Only the controls are changed. Entry 1 of the direction list is "to the left", which is
    // edRightToLeft; the examples must follow at once, with no store.
    s.cboShutterDirection->setCurrentIndex(1);
    s.txtShutterCount->setValue(5);
    TShutterBlendSequence changed;
    changed.ShutterDirection = TEffectDirection::edRightToLeft;
    changed.ShutterCount = 5;
    EXPECT_TRUE(shows(*frame, changed));
    // Only the controls changed, not the transition.
    EXPECT_EQ(shutter.ShutterCount, 3);

    // A spiral tiling, whose example depends on the corner setting, not on the line lists.
    TTileBlendSequence tile;
    tile.TilingMode = TTilingMode::tmSpiralToInner;
    tile.SpiralStart = TSpiralStart::ssRightBottom;
    tile.TileCountX = 3;
    auto tileFrame = FrameOf(tile);
    EXPECT_TRUE(shows(*tileFrame, tile));
}
