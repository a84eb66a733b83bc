// The property grid on real widgets (offscreen), driven by mouse moves, keys
// and clicks: the rows of each kind, commit on leaving a row, the change
// protocol with its queued rebuild, the duration's range, read-only rows,
// pick lists and the dialogs behind the "..." buttons.

#include "apps/editor/EditorData.h"
#include "apps/editor/dialogs/EditMusicSoundForm.h"
#include "apps/editor/dialogs/EditWebLinkForm.h"
#include "apps/editor/frames/PropertyGrid.h"
#include "apps/editor/frames/PropertyGridRules.h"
#include "apps/editor/frames/PropertyGridView.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Exceptions.h"
#include "core/platform/Registry.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"
#include "core/translation/GUITranslator.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/dialogs/DialogTestSupport.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace nocteva;
using ::testing::ElementsAre;

namespace {

// Test program of the widgets kind; its set-up step registers the sequence classes and loads the
// translations, which the sequence kinds and the translated captions below rely on.
const test::TTestProgram kProgram(test::TApplicationKind::Widgets, [] {
    RegisterAllClasses();
    InitializeTranslation();
});

using A = TEditorAction;

// ---- rules

TEST(PropertyGridRules, TypedNumbers)
{
    // IntegerOfText accepts only a whole decimal number within the int32 range, with surrounding
    // spaces and an optional sign; anything else returns the fallback, here -1. For example,
    // "2147483648" is one past the maximum and gives -1. The minimum is written as -2147483647 - 1
    // because the literal 2147483648 does not fit an int.
    const struct {
        const char* Text;
        std::int32_t Expected;
    } cases[] = {
        {"42", 42},           {"  -17 ", -17},        {"+8", 8},          {"", -1},
        {"abc", -1},          {"12abc", -1},          {"1 2", -1},        {"-", -1},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}, {"2147483648", -1},
        {"99999999999999999999", -1}, {"0x10", -1},   {"3.5", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntegerOfText(c.Text, -1), c.Expected) << '"' << c.Text << '"';
    // Red is the lowest byte: 0x005AD2FF splits into red FF, green D2 and blue 5A, giving
    // "#FFD25A".
    EXPECT_EQ(ColorText(0x005AD2FF), "#FFD25A"); // the value keeps red lowest
    EXPECT_EQ(ColorText(0x00FF8000), "#0080FF");
    EXPECT_EQ(ColorText(0xABCDEF), "#EFCDAB");
    EXPECT_EQ(FontText("Arial", 12), "Arial, 12");
    // Each line break, including CR LF taken as one break, becomes a single space.
    EXPECT_EQ(TextPreview("one\r\ntwo\nthree"), "one two three");
    EXPECT_EQ(TextPreview(std::string(150, 'x')), std::string(100, 'x'));
    // Characters, not bytes: 120 umlauts keep 100 whole ones.
    std::string umlauts;
    for (int i = 0; i < 120; ++i)
        umlauts += "\xC3\xA4";
    // 100 two-byte umlauts are 200 bytes; a cut by bytes would have left 100.
    EXPECT_EQ(TextPreview(umlauts).size(), 200u);
}

// ---- the grid in the editor

// The data module's views: the grid's container for the grid, the others
// recorded.
class TGridViews : public TEditorViews {
public:
    void RefreshSequenceEditor() override { Calls.push_back("editor"); }
    void RefreshSequenceList() override { Calls.push_back("list"); }
    // The call is recorded before the rebuild, so Calls shows when the grid was asked to refresh,
    // relative to the other views.
    void RefreshPropertyGrid() override
    {
        Calls.push_back("grid");
        if (Container)
            Container->Refresh();
    }
    void RefreshStatus() override { Calls.push_back("status"); }
    void ReleaseSequenceEditor() override {}

    // Null until SetUp wires it; after that, each grid refresh also rebuilds the container.
    TfraSequencePropertyEditorContainer* Container = nullptr;
    // The view refreshes in order of arrival, as "editor", "list", "grid" and "status"; Insert
    // clears them.
    std::vector<std::string> Calls;
};

// A frame as the kinds' frames are made: the base rows, then a pick list, a
// read-only row and rows behind the colour, font, text and file dialogs.
class TfraTestTextEditor : public TfraSequencePropertyEditor {
public:
    using TfraSequencePropertyEditor::TfraSequencePropertyEditor;

protected:
    // The cast holds because SetUp registers this frame only for TFlyingTextSequence.
    TFlyingTextSequence& Text() const { return static_cast<TFlyingTextSequence&>(*Sequence()); }

    // The base rows come first, which EveryKindShowsTheRowsAllSequencesHave checks for the first
    // five keys. The third argument true marks the transparency row as read-only, as
    // ReadOnlyRowsCannotBeEdited shows.
    void BuildProperties() override
    {
        TfraSequencePropertyEditor::BuildProperties();
        AddProperty("propTextAlignment", {}, false, ekPickList, {}, static_cast<std::int32_t>(Text().Alignment),
                    {"dicLeftJustified", "dicCentered", "dicRightJustified"});
        // A picked index of -1 makes the row show the "nothing selected" text instead of an entry.
        AddProperty("propScaleEffectKind", {}, false, ekPickList, {}, -1, {"dicNormal", "dicPingPong"});
        AddProperty("propTransparency", std::to_string(Text().Transparency), true);
        AddColorProperty(
            "propColor", [this] { return Text().Color; }, [this](std::uint32_t c) { Text().Color = c; });
        AddFontProperty(
            "propFont", [this] { return TFontChoice{Text().Font.Name, Text().FontSize(), Text().Font.Style}; },
            [this](const TFontChoice& f) {
                Text().Font.Name = f.Name;
                Text().SetFontSize(f.Points);
                Text().Font.Style = f.Style;
            });
        AddTextDialogProperty(
            "propText", [this] { return Text().Text; }, [this](const std::string& t) { Text().Text = t; });
        AddFileProperty(
            "propPosition", TEditorFileDialog::OpenMovie, [this] { return Text().WebLinkAddress; },
            [this](const std::string& f) { Text().WebLinkAddress = f; });
    }
    void ApplyProperties() override
    {
        TfraSequencePropertyEditor::ApplyProperties();
        // std::max turns an unpicked -1 into the first alignment, so the cast never sees a
        // negative value.
        Text().Alignment = static_cast<THorizontalAlignment>(std::max(0, RetrievePickedIndex("propTextAlignment")));
    }
};

class PropertyGrid : public ::testing::Test {
protected:
    // Order matters here. The message box and the file dialog are replaced before the data module
    // starts. The container gets the data module before the views can refresh it. The factory is
    // registered before acNew shows anything.
    void SetUp() override
    {
        // Each message is recorded as "caption: text" and answered with idYes, so no modal box
        // blocks the test; the previous presenter is kept for TearDown.
        FPrevious = SetDialogPresenter({[this](const std::string& caption, const std::string& text, unsigned) {
                                            Messages.push_back(caption + ": " + text);
                                            return idYes;
                                        },
                                        {}});
        test::SaveKnownAuthor();
        TEditorDialogs dialogs;
        // Each file-dialog request is recorded with its kind and suggested name, and answered with
        // FileAnswer.
        dialogs.ChooseFile = [this](TEditorFileDialog dialog, const std::string& suggested) {
            Chosen.emplace_back(dialog, suggested);
            return FileAnswer;
        };
        Data = std::make_unique<TdatEditor>(Views, dialogs);
        Data->Start({});
        Container = std::make_unique<TfraSequencePropertyEditorContainer>();
        Container->resize(460, 420);
        Container->SetDataModule(Data.get());
        Views.Container = Container.get();
        Container->SetPropertyEditorFactory("TFlyingTextSequence", [](TPropertyGridContext& context, QWidget* parent) {
            return new TfraTestTextEditor(context, parent);
        });
        Container->show();
        Data->Execute(A::acNew);
    }

    void TearDown() override
    {
        // The container holds a pointer to the data module, so the container goes first; language
        // and presenter are global and are restored last.
        Container.reset();
        Data.reset();
        SetGlobalLanguage("English");
        SetDialogPresenter(FPrevious);
    }

    // Inserts SEQUENCE after the selection and selects it.
    TScreenSaverSequence& Insert(std::unique_ptr<TScreenSaverSequence> sequence)
    {
        // The reference is taken before the move empties the unique_ptr.
        TScreenSaverSequence& s = *sequence;
        const int index = Data->Project()->InsertSequence(Data->CurrentSequenceIndex(), std::move(sequence));
        Data->SetCurrentSequenceIndex(index);
        // The project is marked unmodified and the recorded calls cleared, so a test sees only the
        // changes it makes itself.
        Data->Project()->SetModified(false);
        Views.Calls.clear();
        return s;
    }

    TfraSequencePropertyEditor& Frame() const
    {
        // EXPECT_NE rather than ASSERT_NE, because the ASSERT macros can only be used in functions
        // returning void.
        EXPECT_NE(Container->PropertyEditor(), nullptr);
        return *Container->PropertyEditor();
    }
    TPropertyTree& Tree() const { return *Frame().treeProperties; }

    // Compares keys exactly; on a miss it records a failure and returns -1.
    int RowOf(const char* key) const
    {
        for (int i = 0; i < Frame().PropertyCount(); ++i)
            if (Frame().PropertyAt(i).CaptionKey == key)
                return i;
        ADD_FAILURE() << "no row " << key;
        return -1;
    }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (int i = 0; i < Frame().PropertyCount(); ++i)
            keys.push_back(Frame().PropertyAt(i).CaptionKey);
        return keys;
    }
    // What the grid shows in column COLUMN of ROW.
    std::string Shown(int row, int column = 1) const
    {
        return Tree().model()->index(row, column).data().toString().toStdString();
    }

    // The mouse resting on ROW (-1: below the rows), as the system sends it.
    void MoveMouseTo(int row)
    {
        TPropertyTree& tree = Tree();
        // For -1 the point lies 5 px from the left and 2 px above the bottom of the viewport,
        // which at the fixture's size is below the last row.
        const QPoint pos = row >= 0 ? tree.visualRect(tree.model()->index(row, 0)).center()
                                    : QPoint(5, tree.viewport()->height() - 2);
        // A move with no button pressed, sent synchronously, as a hover over the row.
        QMouseEvent move(QEvent::MouseMove, pos, tree.viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
    }

    // Opens the text editor of ROW as a click on its value does and types
    // TEXT into it; nothing is committed yet.
    QLineEdit& TypeInto(int row, const QString& text)
    {
        TPropertyTree& tree = Tree();
        const QPoint pos = tree.visualRect(tree.model()->index(row, 1)).center();
        // A click on the value column opens the row's editor. Selecting all and pressing Backspace
        // clears the old text, so the editor then holds exactly TEXT.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pos);
        auto* line = qobject_cast<QLineEdit*>(tree.Editor());
        EXPECT_NE(line, nullptr) << "no text editor on row " << row;
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        return *line;
    }

    // The grid rebuilt by the posted refresh.
    static void LetEventsRun() { QCoreApplication::processEvents(); }

    TGridViews Views;
    std::unique_ptr<TdatEditor> Data;
    std::unique_ptr<TfraSequencePropertyEditorContainer> Container;
    TDialogPresenter FPrevious;
    std::vector<std::string> Messages;
    // Empty unless a test sets it, so the file dialog then answers with an empty name.
    std::string FileAnswer;
    // Every request made to the data module's file dialog, in order.
    std::vector<std::pair<TEditorFileDialog, std::string>> Chosen;
};

TEST_F(PropertyGrid, EveryKindShowsTheRowsAllSequencesHave)
{
    EXPECT_EQ(Container->PropertyEditor(), nullptr); // nothing selected
    const std::vector<std::string> base = {"propName", "propDuration", "propAudioChannel1", "propAudioChannel2",
                                           "propWeblink"};
    // The pause has no frame of its own (the kinds' frames are tested with
    // them).
    Insert(std::make_unique<TPauseSequence>());
    // typeid on a reference gives the dynamic type, so this checks for the base frame itself and
    // not a subclass of it.
    EXPECT_EQ(typeid(Frame()), typeid(TfraSequencePropertyEditor));
    EXPECT_EQ(Keys(), base);
    // A kind with a frame of its own gets it; its rows follow the base rows.
    Insert(std::make_unique<TFlyingTextSequence>());
    EXPECT_EQ(typeid(Frame()), typeid(TfraTestTextEditor));
    const std::vector<std::string> keys = Keys();
    ASSERT_GT(keys.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 5), base);
    // Deselecting leaves the grid empty.
    Data->SetCurrentSequenceIndex(-1);
    EXPECT_EQ(Container->PropertyEditor(), nullptr);
}

TEST_F(PropertyGrid, ThePauseInGermanAsShown)
{
    SetGlobalLanguage("Deutsch");
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    pause.SetName("Ruhe");
    // 12345 ms is shown as 123 tenths; the remaining 45 ms are not shown.
    pause.SetDuration(12345);
    pause.WebLinkAddress = "https://example.org";
    Container->Refresh();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Name", "Ruhe"},
        {"Dauer [1/10 Sek.]", "123"},
        {"Audiokanal 1", "<Kein(e) Musik / Klang>"},
        {"Audiokanal 2", "<Kein(e) Musik / Klang>"},
        {"Verweis auf Web-Seite", "ohne Titel (https://example.org)"},
    };
    ASSERT_EQ(Frame().PropertyCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(Shown(row, 0), expected[static_cast<std::size_t>(row)].first);
        EXPECT_EQ(Shown(row, 1), expected[static_cast<std::size_t>(row)].second);
    }
    const QAbstractItemModel& model = *Tree().model();
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Eigenschaft"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
    EXPECT_EQ(model.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Dauer [1/10 Sek.]"));
    EXPECT_EQ(model.index(4, 1).data(Qt::ToolTipRole).toString(),
              QStringLiteral("ohne Titel (https://example.org)"));
    // The property column keeps a width of 140 px.
    EXPECT_EQ(Tree().columnWidth(0), 140);
}

TEST_F(PropertyGrid, ATextIsCommittedOnLeavingItsRowAndTheGridRebuiltAfterwards)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    pause.SetName("Old");
    Container->Refresh();
    TfraSequencePropertyEditor* before = Container->PropertyEditor();
    TypeInto(RowOf("propName"), QStringLiteral("Evening"));
    // Typing alone changes nothing; the mouse resting on the same row
    // neither.
    MoveMouseTo(RowOf("propName"));
    EXPECT_EQ(pause.Name(), "Old");
    EXPECT_FALSE(Data->Project()->Modified());
    // Moving to another row commits: the project is modified, the visual
    // editor and the list are rebuilt now, the grid only once the event is
    // over.
    MoveMouseTo(RowOf("propDuration"));
    EXPECT_EQ(pause.Name(), "Evening");
    EXPECT_TRUE(Data->Project()->Modified());
    // There is no "grid" yet: the rebuild is posted, so the frame that committed the text stays
    // alive until its event is over.
    EXPECT_THAT(Views.Calls, ElementsAre("status", "editor", "list"));
    EXPECT_EQ(Container->PropertyEditor(), before);
    EXPECT_EQ(Tree().Editor(), nullptr);
    LetEventsRun();
    EXPECT_THAT(Views.Calls, ElementsAre("status", "editor", "list", "grid"));
    // After the posted rebuild a new frame replaces the old one and shows the committed name.
    EXPECT_NE(Container->PropertyEditor(), before);
    EXPECT_EQ(Shown(RowOf("propName")), "Evening");
}

TEST_F(PropertyGrid, EditingAnotherRowKeepsTheDurationToTheMillisecond)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    pause.SetDuration(12345); // shown as 123 tenths
    Container->Refresh();
    TypeInto(RowOf("propName"), QStringLiteral("Exact"));
    MoveMouseTo(RowOf("propDuration"));
    EXPECT_EQ(pause.Name(), "Exact");
    // Only the edited row writes back, so the duration stays at 12345 ms rather than becoming 123
    // × 100 = 12300.
    EXPECT_EQ(pause.Duration(), 12345);
    LetEventsRun();
    // A duration typed anew is taken in tenths.
    TypeInto(RowOf("propDuration"), QStringLiteral("124"));
    MoveMouseTo(RowOf("propName"));
    // 124 tenths are stored as 124 × 100 = 12400 ms.
    EXPECT_EQ(pause.Duration(), 12400);
}

TEST_F(PropertyGrid, EnterCommitsEscapeCancelsAndTheSameTextChangesNothing)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    pause.SetName("Same");
    Container->Refresh();
    QLineEdit& same = TypeInto(RowOf("propName"), QStringLiteral("Same"));
    QTest::keyClick(&same, Qt::Key_Return);
    LetEventsRun(); // the line edit commits on Return once its key event is over
    // The typed text equals the name, so nothing is written and the project stays unmodified.
    EXPECT_FALSE(Data->Project()->Modified());
    LetEventsRun();
    QLineEdit& cancelled = TypeInto(RowOf("propName"), QStringLiteral("Gone"));
    QTest::keyClick(&cancelled, Qt::Key_Escape);
    // Escape closes the editor without committing anything.
    EXPECT_EQ(pause.Name(), "Same");
    EXPECT_FALSE(Data->Project()->Modified());
    LetEventsRun();
    QLineEdit& typed = TypeInto(RowOf("propName"), QStringLiteral("New"));
    QTest::keyClick(&typed, Qt::Key_Return);
    LetEventsRun();
    EXPECT_EQ(pause.Name(), "New");
    EXPECT_TRUE(Data->Project()->Modified());
}

TEST_F(PropertyGrid, MovingBelowTheRowsLeavingOrScrollingCommitsToo)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    TypeInto(RowOf("propName"), QStringLiteral("Below"));
    MoveMouseTo(-1);
    EXPECT_EQ(pause.Name(), "Below");
    LetEventsRun();
    // Leaving the grid (towards a tool bar, whose buttons take no focus).
    TypeInto(RowOf("propName"), QStringLiteral("Left"));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(Tree().viewport(), &leave);
    EXPECT_EQ(pause.Name(), "Left");
    LetEventsRun();
    TypeInto(RowOf("propName"), QStringLiteral("Scrolled"));
    // At 60 px only a row or two fit, so the tree gains a scroll range; the assert guards the
    // scroll step, which would otherwise test nothing.
    Container->resize(460, 60); // room for a row or two: the grid can scroll
    LetEventsRun();
    ASSERT_GT(Tree().verticalScrollBar()->maximum(), 0);
    Tree().verticalScrollBar()->setValue(Tree().verticalScrollBar()->maximum());
    // Scrolling alone committed the pending text.
    EXPECT_EQ(pause.Name(), "Scrolled");
}

TEST_F(PropertyGrid, TheDurationIsHeldWithinADay)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    // Typed values are tenths of a second, kept within 0 to 864000 tenths, i.e. 0 to 86400000 ms
    // (one day). For example, "900000" is clamped to 864000 and stored as 86400000 ms, and " 25 "
    // gives 2500 ms. "99999999999" overflows int32, so it counts as no whole number and is
    // refused.
    const struct {
        const char* Typed;
        std::int32_t Stored; // ms
        const char* Shown;
    } cases[] = {
        {"-5", 0, "0"},         {"900000", 86400000, "864000"},
        {"864000", 86400000, "864000"}, {"864001", 86400000, "864000"}, {" 25 ", 2500, "25"},
        {"2000000000", 86400000, "864000"},
        {"-2147483648", 0, "0"},      {"0", 0, "0"},          {"1", 100, "1"},
        // No whole number: refused with a message, the duration stays.
        {"abc", 4200, "42"},          {"6.5", 4200, "42"},    {"", 4200, "42"},
        {"99999999999", 4200, "42"},
    };
    for (const auto& c : cases) {
        pause.SetDuration(4200);
        Container->Refresh();
        Messages.clear();
        TypeInto(RowOf("propDuration"), QString::fromLatin1(c.Typed));
        MoveMouseTo(RowOf("propName"));
        EXPECT_EQ(pause.Duration(), c.Stored) << '"' << c.Typed << '"';
        LetEventsRun();
        EXPECT_EQ(Shown(RowOf("propDuration")), c.Shown) << '"' << c.Typed << '"';
        // No accepted case stores 4200 ms, so this value marks exactly the refused inputs, each of
        // which must produce one error message.
        if (c.Stored == 4200) {
            ASSERT_EQ(Messages.size(), 1u) << '"' << c.Typed << '"';
            EXPECT_EQ(Messages[0], "Error: \"" + std::string(c.Typed) +
                                       "\" is not a whole number. Duration  [1/10 sec] takes whole numbers only: "
                                       "digits, with or without a minus sign, such as 80 or -5.");
        } else {
            EXPECT_TRUE(Messages.empty()) << '"' << c.Typed << '"';
        }
    }
    // Out-of-range values that come from elsewhere are brought into range as
    // soon as the grid shows the sequence (a movie of unknown length).
    pause.SetDuration(-1);
    Container->Refresh();
    // A negative duration is raised to 0 and one beyond a day lowered to 86400000 ms, as soon as
    // the grid shows the sequence.
    EXPECT_EQ(pause.Duration(), 0);
    pause.SetDuration(90000000);
    Container->Refresh();
    EXPECT_EQ(pause.Duration(), 86400000);
}

TEST_F(PropertyGrid, ReadOnlyRowsCannotBeEdited)
{
    SetGlobalLanguage("Deutsch");
    auto text = std::make_unique<TFlyingTextSequence>();
    text->Transparency = 30;
    Insert(std::move(text));
    const int row = RowOf("propTransparency");
    EXPECT_EQ(Shown(row, 0), "Transparenz [%] (unveränderlich)");
    EXPECT_EQ(Shown(row), "30");
    // The value cell lacks Qt::ItemIsEditable, so the view itself will not start an editor.
    EXPECT_FALSE(Tree().model()->flags(Tree().model()->index(row, 1)) & Qt::ItemIsEditable);
    // Neither a click, nor a key, nor the mouse resting on it opens an editor.
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().visualRect(Tree().model()->index(row, 1)).center());
    EXPECT_EQ(Tree().Editor(), nullptr);
    QTest::keyClick(Tree().viewport(), Qt::Key_F2);
    EXPECT_EQ(Tree().Editor(), nullptr);
    MoveMouseTo(row);
    EXPECT_EQ(Tree().Editor(), nullptr);
    // StartEdit reports the refusal as false.
    EXPECT_FALSE(Tree().StartEdit(row));
    // A commit that reaches it all the same changes nothing.
    Frame().treePropertiesNewText(row, "99");
    EXPECT_FALSE(Data->Project()->Modified());
}

TEST_F(PropertyGrid, PickListsOpenUnderTheMouseAndCommitTheChoice)
{
    SetGlobalLanguage("Deutsch");
    TFlyingTextSequence& text = static_cast<TFlyingTextSequence&>(Insert(std::make_unique<TFlyingTextSequence>()));
    EXPECT_EQ(Shown(RowOf("propTextAlignment")), "linksbündig");
    EXPECT_EQ(Shown(RowOf("propScaleEffectKind")), "< nichts ausgwählt >");
    MoveMouseTo(RowOf("propTextAlignment"));
    // Hovering over a pick-list row opens a combo box editor; index 0 is the sequence's current
    // left alignment.
    auto* list = dynamic_cast<TPickListEditLink*>(Tree().Editor());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("rechtsbündig"));
    EXPECT_EQ(list->currentIndex(), 0);
    // Moving away without choosing changes nothing.
    MoveMouseTo(RowOf("propName"));
    EXPECT_EQ(Tree().Editor(), nullptr);
    EXPECT_FALSE(Data->Project()->Modified());
    MoveMouseTo(RowOf("propTextAlignment"));
    list = dynamic_cast<TPickListEditLink*>(Tree().Editor());
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(2);
    // setCurrentIndex alone is not a choice; the activated signal is what commits, and it does so
    // at once, before any events run.
    emit list->activated(2); // a choice in the drop-down list
    EXPECT_EQ(text.Alignment, THorizontalAlignment::haRight);
    EXPECT_TRUE(Data->Project()->Modified());
    LetEventsRun();
    EXPECT_EQ(Shown(RowOf("propTextAlignment")), "rechtsbündig");
}

TEST_F(PropertyGrid, ButtonRowsOpenTheirDialogsAndCancelChangesNothing)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    std::vector<int> channels;
    bool confirm = false;
    // The stub records the channel it was opened for and changes the play mode only when confirm
    // is set, as an OK would.
    Container->Dialogs().EditMusicSound = [&](TScreenSaverSequence& s, int channel) {
        channels.push_back(channel);
        if (confirm)
            s.MusicPlayMode = TSoundPlayMode::spmLoop;
        return confirm;
    };
    Container->Dialogs().EditWebLink = [&](TScreenSaverSequence& s) {
        if (confirm) {
            s.WebLinkTitle = "Home";
            s.WebLinkAddress = "https://example.org";
        }
        return confirm;
    };
    // Hovering opens the row's button editor, and the click goes to its cmdEdit button. The ASSERT
    // leaves only the lambda, not the test.
    const auto click = [this](const char* key) {
        MoveMouseTo(RowOf(key));
        auto* button = dynamic_cast<TButtonEditLink*>(Tree().Editor());
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button->cmdEdit, Qt::LeftButton);
    };
    click("propAudioChannel1");
    click("propAudioChannel2");
    click("propWeblink");
    // Audio channel 1 opens the music channel and audio channel 2 the sound channel.
    EXPECT_THAT(channels, ElementsAre(TfrmEditMusicSound::MusicChannel, TfrmEditMusicSound::SoundChannel));
    EXPECT_FALSE(Data->Project()->Modified());
    // Three cancelled dialogs leave the project unmodified and the web link row at its default
    // text.
    EXPECT_EQ(Shown(RowOf("propWeblink")), "no web site");

    confirm = true;
    click("propAudioChannel1");
    EXPECT_EQ(pause.MusicPlayMode, TSoundPlayMode::spmLoop);
    EXPECT_TRUE(Data->Project()->Modified());
    // The posted rebuild runs before the next hover, so the button belongs to the new frame.
    LetEventsRun();
    click("propWeblink");
    // The label shows the new text at once, the rebuilt grid as well.
    auto* button = dynamic_cast<TButtonEditLink*>(Tree().Editor());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->lblValue->text(), QStringLiteral("Home (https://example.org)"));
    LetEventsRun();
    EXPECT_EQ(Shown(RowOf("propWeblink")), "Home (https://example.org)");
}

TEST_F(PropertyGrid, ColourFontTextAndFileRows)
{
    auto* text = static_cast<TFlyingTextSequence*>(&Insert(std::make_unique<TFlyingTextSequence>()));
    text->Color = 0x00123456;
    text->Font.Name = "DejaVu Sans";
    text->SetFontSize(12);
    Container->Refresh();
    // 0x00123456 has red 56, green 34 and blue 12, giving "#563412".
    EXPECT_EQ(Shown(RowOf("propColor")), "#563412");
    EXPECT_EQ(Shown(RowOf("propFont")), "DejaVu Sans, 12");
    std::uint32_t colorShown = 0;
    // The dialog receives the current colour through the reference and returns its choice the same
    // way; 0x000000FF is pure red, shown as "#FF0000".
    Container->Dialogs().ChooseColor = [&](std::uint32_t& color) {
        colorShown = color;
        color = 0x000000FF;
        return true;
    };
    Container->Dialogs().ChooseFont = [](TFontChoice& font) {
        font.Name = "DejaVu Serif";
        font.Points = 999; // beyond what the dialog offers
        font.Style = fsBold;
        return true;
    };
    Container->Dialogs().EditText = [](std::string& t) {
        t = "first\r\nsecond";
        return true;
    };
    FileAnswer = "/tmp/film.avi";
    const auto click = [this](const char* key) {
        MoveMouseTo(RowOf(key));
        auto* button = dynamic_cast<TButtonEditLink*>(Tree().Editor());
        ASSERT_NE(button, nullptr) << key;
        QTest::mouseClick(button->cmdEdit, Qt::LeftButton);
        LetEventsRun();
    };
    click("propColor");
    EXPECT_EQ(colorShown, 0x00123456u);
    EXPECT_EQ(text->Color, 0x000000FFu);
    EXPECT_EQ(Shown(RowOf("propColor")), "#FF0000");
    click("propFont");
    EXPECT_EQ(text->Font.Name, "DejaVu Serif");
    // The 999 points chosen come back as 480.
    EXPECT_EQ(text->FontSize(), 480);
    EXPECT_EQ(text->Font.Style, fsBold);
    EXPECT_EQ(Shown(RowOf("propFont")), "DejaVu Serif, 480");
    click("propText");
    EXPECT_EQ(text->Text, "first\r\nsecond");
    // The row shows the text's preview, with its line break turned into a space.
    EXPECT_EQ(Shown(RowOf("propText")), "first second");
    click("propPosition");
    // The file row asks the data module's ChooseFile, which SetUp records, passing the
    // movie-opening kind given in AddFileProperty.
    ASSERT_EQ(Chosen.size(), 1u); // through the data module's file dialogs
    EXPECT_EQ(Chosen[0].first, TEditorFileDialog::OpenMovie);
    EXPECT_EQ(text->WebLinkAddress, "/tmp/film.avi");
    EXPECT_TRUE(Data->Project()->Modified());
}

TEST_F(PropertyGrid, TheRealWebLinkDialogOpensFromItsRow)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    // When the real dialog opens modally, the handler fills in both fields and clicks OK, so the
    // click on cmdEdit returns with the dialog already closed.
    test::WhenModal([](QWidget& window) {
        auto& dialog = dynamic_cast<TfrmEditWebLink&>(window);
        dialog.txtWebTitle->setText(QStringLiteral("Shop"));
        dialog.txtWebAddress->setText(QStringLiteral("https://example.com"));
        QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
    });
    MoveMouseTo(RowOf("propWeblink"));
    auto* button = dynamic_cast<TButtonEditLink*>(Tree().Editor());
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button->cmdEdit, Qt::LeftButton);
    EXPECT_EQ(pause.WebLinkTitle, "Shop");
    EXPECT_EQ(pause.WebLinkAddress, "https://example.com");
    EXPECT_TRUE(Data->Project()->Modified());
}

TEST_F(PropertyGrid, ARebuildWhileARowsDialogIsOpenKeepsTheFrameAlive)
{
    TScreenSaverSequence& pause = Insert(std::make_unique<TPauseSequence>());
    TfraSequencePropertyEditor* before = Container->PropertyEditor();
    Container->Dialogs().EditWebLink = [&](TScreenSaverSequence& s) {
        // A refresh arrives while the dialog runs its own loop.
        Container->Refresh();
        QCoreApplication::processEvents();
        s.WebLinkAddress = "https://example.net";
        return true;
    };
    MoveMouseTo(RowOf("propWeblink"));
    auto* button = dynamic_cast<TButtonEditLink*>(Tree().Editor());
    ASSERT_NE(button, nullptr);
    // The QPointer becomes null once the old frame is destroyed, which is checked further on.
    QPointer<TfraSequencePropertyEditor> old(before);
    QTest::mouseClick(button->cmdEdit, Qt::LeftButton);
    // The change still counts; the old frame goes once its event is over.
    EXPECT_EQ(pause.WebLinkAddress, "https://example.net");
    EXPECT_TRUE(Data->Project()->Modified());
    EXPECT_NE(Container->PropertyEditor(), before);
    // Deferred deletions are delivered explicitly before checking that the old frame is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    LetEventsRun();
    EXPECT_TRUE(old.isNull());
    // Without a title, the row shows "no title" before the address.
    EXPECT_EQ(Shown(RowOf("propWeblink")), "no title (https://example.net)");
}

TEST_F(PropertyGrid, APendingTextGoesToItsSequenceOnlyWhileItIsSelected)
{
    TScreenSaverSequence& first = Insert(std::make_unique<TPauseSequence>());
    first.SetName("First");
    TScreenSaverSequence& second = Insert(std::make_unique<TPauseSequence>());
    second.SetName("Second");
    // A rebuild of the same selection (a change elsewhere) commits it.
    TypeInto(RowOf("propName"), QStringLiteral("Kept"));
    // A rebuild of the same selection commits the pending text before the frame is replaced.
    Container->Refresh();
    EXPECT_EQ(second.Name(), "Kept");
    LetEventsRun();
    // Deleting the sequence under a pending text drops the text.
    TypeInto(RowOf("propName"), QStringLiteral("Lost"));
    // Deleting the selected sequence drops its pending text and selects the remaining first
    // sequence, whose name is unchanged.
    Data->Execute(A::acDeleteSequence);
    ASSERT_EQ(Data->Project()->Sequences().Count(), 1);
    EXPECT_EQ(Data->CurrentSequence(), &first);
    EXPECT_EQ(first.Name(), "First");
    LetEventsRun();
    EXPECT_EQ(Shown(RowOf("propName")), "First");
}

TEST_F(PropertyGrid, RowsAreFoundByKeyIgnoringCase)
{
    Insert(std::make_unique<TPauseSequence>()).SetName("Found");
    Container->Refresh();
    // Keys are compared ignoring case, so "PROPNAME" finds the name row.
    EXPECT_EQ(Frame().RetrieveProperty("PROPNAME"), "Found");
    EXPECT_NE(Frame().FindProperty("propweblink"), nullptr);
    // A pause has no colour row, so the lookup gives null, while RetrieveProperty and
    // RetrievePickedIndex throw an Exception naming the frame class, the method and the key.
    EXPECT_EQ(Frame().FindProperty("propColor"), nullptr);
    try {
        Frame().RetrieveProperty("propColor");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TfraSequencePropertyEditor.RetrieveProperty : property propColor not found");
    }
    try {
        Frame().RetrievePickedIndex("propColor");
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "TfraSequencePropertyEditor.RetrievePickedIndex : property propColor not found");
    }
}

} // namespace
