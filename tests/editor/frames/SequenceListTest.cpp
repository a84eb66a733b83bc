// The sequence list on real widgets (offscreen) over the real data module:
// cells, hints and images, the selection in both directions, reordering by
// drag and drop, and that a long list computes only the rows it shows.

#include "apps/editor/frames/SequenceList.h"

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorRules.h"
#include "apps/editor/icons/EditorImages.h"
#include "core/model/ScreenSaverModel.h"
#include "core/persistence/ReflectionObjects.h"
#include "core/platform/Dialogs.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/playback/TransitionSequences.h"
#include "core/translation/Dictionary.h"
#include "core/translation/GUITranslator.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace nocteva;
using ::testing::ElementsAre;

namespace {

const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Widgets, [] {
    RegisterAllClasses();
    InitializeTranslation();
});

// The main window's part: the list refresh reaches the frame.
class TListViews : public TEditorViews {
public:
    void RefreshSequenceEditor() override {}
    void RefreshSequenceList() override
    {
        ++ListRefreshes;
        if (List)
            List->Refresh();
    }
    void RefreshPropertyGrid() override {}
    void RefreshStatus() override {}
    void ReleaseSequenceEditor() override {}

    TfraSequenceList* List = nullptr;
    int ListRefreshes = 0;
};

class SequenceList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No message box may open: a question would wait for nobody.
        FPrevious = SetDialogPresenter({[](const std::string&, const std::string& text, unsigned) {
                                            ADD_FAILURE() << "message: " << text;
                                            return idYes;
                                        },
                                        {}});
        FData = std::make_unique<TdatEditor>(FViews, TEditorDialogs{});
        FViews.List = &FList;
        FList.SetDataModule(FData.get());
        FList.resize(300, 328);
        FList.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FList));
    }

    void TearDown() override
    {
        FViews.List = nullptr;
        SetGlobalLanguage("English");
        SetDialogPresenter(FPrevious);
    }

    // A new project with pauses named "1" .. "COUNT", nothing selected and
    // not modified.
    void NewProjectWith(int count)
    {
        if (FData->Project())
            FData->Project()->SetModified(false); // no question about the one before
        FData->Execute(TEditorAction::acNew);
        ASSERT_NE(FData->Project(), nullptr);
        for (int i = 1; i <= count; ++i)
            Insert(std::make_unique<TPauseSequence>(), std::to_string(i), 8000);
        FData->SetCurrentSequenceIndex(-1);
        FData->Project()->SetModified(false);
    }

    TSequence* Insert(std::unique_ptr<TSequence> sequence, const std::string& name, int duration)
    {
        sequence->SetName(name);
        sequence->SetDuration(duration);
        TScreenSaverProject& project = *FData->Project();
        const int index = project.InsertSequence(project.Sequences().Count() - 1, std::move(sequence));
        return project.Sequences().Items(index);
    }

    std::string Order() const
    {
        std::string order;
        for (int i = 0; i < FData->Project()->Sequences().Count(); ++i)
            order += FData->Project()->Sequences().Items(i)->Name();
        return order;
    }

    // The rows the list shows selected.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : FList.treeSequences->selectionModel()->selectedRows())
            rows.push_back(index.row());
        return rows;
    }

    QString Cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return FList.Model()->data(FList.Model()->index(row, column), role).toString();
    }

    QPoint RowCentre(int row) const
    {
        return FList.treeSequences->visualRect(FList.Model()->index(row, 1)).center();
    }

    // Sends a drag entering, moving of the list's own MIME data to POSITION
    // of the viewport; whether the drop was accepted.
    bool DropAt(const QPoint& position, const QString& mimeType = TfraSequenceList::DragMimeType())
    {
        QMimeData mime;
        mime.setData(mimeType, "0");
        QWidget* viewport = FList.treeSequences->viewport();
        QDragEnterEvent enter(position, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(position, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(position), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return move.isAccepted() && drop.isAccepted();
    }

    // A drag of ROW as the list starts it: the press on the row (which
    // selects it) and the start of the drag. Qt's own drag loop does not run
    // offscreen; the moves and the drop are sent by DropAt.
    void StartDragAt(int row)
    {
        QTest::mousePress(FList.treeSequences->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(row));
        FList.treeSequencesStartDrag();
    }

    void EndDrag(int row)
    {
        FList.treeSequencesEndDrag();
        QTest::mouseRelease(FList.treeSequences->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(row));
    }

    TListViews FViews;
    // The frame outlives the data module, as in the program.
    TfraSequenceList FList;
    std::unique_ptr<TdatEditor> FData;
    TDialogPresenter FPrevious;
};

TEST_F(SequenceList, EmptyWithoutProjectOrSequences)
{
    EXPECT_EQ(FList.Model()->rowCount(), 0);
    NewProjectWith(3);
    EXPECT_EQ(FList.Model()->rowCount(), 3);
    NewProjectWith(0); // the rows of the project before go
    EXPECT_EQ(FList.Model()->rowCount(), 0);
    EXPECT_EQ(FList.treeSequences->model()->columnCount(), 3);
}

TEST_F(SequenceList, ColumnTextsAndHintsInBothLanguages)
{
    FData->Execute(TEditorAction::acNew);
    auto* page = static_cast<TEmptyPageSequence*>(Insert(std::make_unique<TEmptyPageSequence>(), "Seite", 5050));
    TAlphaBlendSequence blend;
    blend.SetDuration(1550);
    page->SetTransition(&blend);
    Insert(std::make_unique<TPauseSequence>(), "Lang", 95000);
    Insert(std::make_unique<TPauseSequence>(), "Kurz", 99);
    Insert(std::make_unique<TPauseSequence>(), "Stunden", 7200000);
    Insert(std::make_unique<TPauseSequence>(), "Ende", 1000);
    FData->SetCurrentSequenceIndex(-1);

    const struct {
        int Row;
        const char* Texts[3];
        const char* GermanHints[3];
        const char* EnglishHints[3];
    } rows[] = {
        // Tenths of the page and of its transition are added: 50 + 15, not
        // 66 for the 6600 ms together.
        {0, {"Seite", "65", "0"}, {"Seite", "Dauer 6 [Sek.]", "Position 0"}, {"Seite", "Duration 6 [sec]", "Position 0"}},
        {1,
         {"Lang", "950", "66"},
         {"Lang", "Dauer 1 [Min.] 35 [Sek.]", "Position 6 [Sek.]"},
         {"Lang", "Duration 1 [min] 35 [sec]", "Position 6 [sec]"}},
        {2,
         {"Kurz", "0", "1016"},
         {"Kurz", "Dauer 0", "Position 1 [Min.] 41 [Sek.]"},
         {"Kurz", "Duration 0", "Position 1 [min] 41 [sec]"}},
        {3,
         {"Stunden", "72000", "1016"},
         {"Stunden", "Dauer 2 [Std.] ", "Position 1 [Min.] 41 [Sek.]"},
         {"Stunden", "Duration 2 [hours] ", "Position 1 [min] 41 [sec]"}},
        {4,
         {"Ende", "10", "73016"},
         {"Ende", "Dauer 1 [Sek.]", "Position 2 [Std.] 1 [Min.] 41 [Sek.]"},
         {"Ende", "Duration 1 [sec]", "Position 2 [hours] 1 [min] 41 [sec]"}},
    };
    SetGlobalLanguage("Deutsch");
    EXPECT_EQ(FList.Model()->headerData(0, Qt::Horizontal).toString(), "Sequenz");
    EXPECT_EQ(FList.Model()->headerData(1, Qt::Horizontal).toString(), "Dauer [1/10 Sek.]");
    EXPECT_EQ(FList.Model()->headerData(2, Qt::Horizontal).toString(), "Position [1/10 Sek.]");
    for (const auto& r : rows)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(Cell(r.Row, c).toStdString(), r.Texts[c]) << r.Row << ", " << c;
            EXPECT_EQ(Cell(r.Row, c, Qt::ToolTipRole).toStdString(), r.GermanHints[c]) << r.Row << ", " << c;
        }
    SetGlobalLanguage("English");
    EXPECT_EQ(FList.Model()->headerData(0, Qt::Horizontal).toString(), "Sequence");
    EXPECT_EQ(FList.Model()->headerData(1, Qt::Horizontal).toString(), "Duration [1/10 sec]");
    EXPECT_EQ(FList.Model()->headerData(2, Qt::Horizontal).toString(), "Position [1/10 sec]");
    for (const auto& r : rows)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(Cell(r.Row, c, Qt::ToolTipRole).toStdString(), r.EnglishHints[c]) << r.Row << ", " << c;

    // Columns dragged into another order keep their contents.
    FList.treeSequences->header()->moveSection(0, 2);
    EXPECT_EQ(Cell(1, 0), "Lang");
    EXPECT_EQ(FList.treeSequences->header()->logicalIndexAt(RowCentre(1).x()), 1);
}

TEST_F(SequenceList, EachKindShowsTheImageOfItsInsertAction)
{
    FData->Execute(TEditorAction::acNew);
    const struct {
        const char* ClassName;
        int Image;
    } kinds[] = {
        {"TSlideSequence", 11},  {"TLogoSequence", 24},      {"TScrollTextSequence", 20}, {"TFlyingTextSequence", 29},
        {"TMovieSequence", 13},  {"TPSSSWaveSequence", 28},  {"TPauseSequence", 31},      {"TEmptyPageSequence", 32},
    };
    for (const auto& k : kinds) {
        const TReflectiveClass* cls = FindReflectiveClass(k.ClassName);
        ASSERT_NE(cls, nullptr) << k.ClassName;
        std::unique_ptr<TReflectivePersistent> object = cls->Create();
        auto* sequence = dynamic_cast<TSequence*>(object.get());
        ASSERT_NE(sequence, nullptr) << k.ClassName;
        object.release();
        Insert(std::unique_ptr<TSequence>(sequence), k.ClassName, 1000);
    }
    FData->SetCurrentSequenceIndex(-1);
    for (int row = 0; row < static_cast<int>(std::size(kinds)); ++row) {
        const QModelIndex index = FList.Model()->index(row, 0);
        const QIcon icon = FList.Model()->data(index, Qt::DecorationRole).value<QIcon>();
        ASSERT_FALSE(icon.isNull()) << kinds[row].ClassName;
        EXPECT_EQ(icon.cacheKey(), EditorImage(kinds[row].Image).cacheKey()) << kinds[row].ClassName;
        for (int column = 1; column < 3; ++column)
            EXPECT_FALSE(FList.Model()->data(FList.Model()->index(row, column), Qt::DecorationRole).isValid());
    }
}

TEST_F(SequenceList, SelectionFollowsTheCurrentIndexBothWays)
{
    NewProjectWith(4);
    EXPECT_TRUE(SelectedRows().empty());

    // From the data module to the list; the selection the reload makes is
    // not reported back.
    FViews.ListRefreshes = 0;
    FData->SetCurrentSequenceIndex(2);
    EXPECT_THAT(SelectedRows(), ElementsAre(2));
    EXPECT_EQ(FViews.ListRefreshes, 1);
    FData->SetCurrentSequenceIndex(7); // past the last row: nothing
    EXPECT_TRUE(SelectedRows().empty());
    FData->SetCurrentSequenceIndex(-1);
    EXPECT_TRUE(SelectedRows().empty());

    // From the list to the data module, by mouse and by key; the reload the
    // selection causes does not select again.
    FViews.ListRefreshes = 0;
    QTest::mouseClick(FList.treeSequences->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(1));
    EXPECT_EQ(FData->CurrentSequenceIndex(), 1);
    EXPECT_EQ(FViews.ListRefreshes, 1);
    EXPECT_THAT(SelectedRows(), ElementsAre(1));
    FList.treeSequences->setFocus();
    QTest::keyClick(FList.treeSequences, Qt::Key_Down);
    EXPECT_EQ(FData->CurrentSequenceIndex(), 2);
    EXPECT_EQ(FViews.ListRefreshes, 2);
    QTest::keyClick(FList.treeSequences, Qt::Key_End);
    EXPECT_EQ(FData->CurrentSequenceIndex(), 3);
    EXPECT_THAT(SelectedRows(), ElementsAre(3));
    // Clicking the selected row again changes nothing.
    QTest::mouseClick(FList.treeSequences->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(3));
    EXPECT_EQ(FViews.ListRefreshes, 3);

    // A reload keeps the rows the view holds on to: the press that selects
    // a row reloads the list, and the drag that follows starts from the row
    // the view remembers.
    const QPersistentModelIndex pressed = FList.Model()->index(1, 0);
    FData->SetCurrentSequenceIndex(1);
    EXPECT_TRUE(pressed.isValid());
}

TEST_F(SequenceList, DragAndDropMovesToEveryPlace)
{
    const struct {
        int From;
        int To;
        const char* Order;
    } cases[] = {
        {0, 0, "1234"}, {0, 1, "2134"}, {0, 2, "2314"}, {0, 3, "2341"},
        {1, 0, "2134"}, {1, 1, "1234"}, {1, 2, "1324"}, {1, 3, "1342"},
        {2, 0, "3124"}, {2, 1, "1324"}, {2, 3, "1243"}, {2, 2, "1234"},
        {3, 0, "4123"}, {3, 1, "1423"}, {3, 2, "1243"}, {3, 3, "1234"},
    };
    for (const auto& c : cases) {
        NewProjectWith(4);
        StartDragAt(c.From);
        EXPECT_EQ(FList.DragSourceIndex(), c.From);
        EXPECT_TRUE(DropAt(RowCentre(c.To))) << c.From << " -> " << c.To;
        EndDrag(c.To);
        EXPECT_EQ(Order(), c.Order) << c.From << " -> " << c.To;
        // The moved sequence is selected, also on itself, and the project
        // counts as changed.
        EXPECT_EQ(FData->CurrentSequenceIndex(), c.To);
        EXPECT_THAT(SelectedRows(), ElementsAre(c.To)) << c.From << " -> " << c.To;
        EXPECT_TRUE(FData->Project()->Modified()) << c.From << " -> " << c.To;
        EXPECT_EQ(FList.DragSourceIndex(), -1);
    }
}

TEST_F(SequenceList, DropsAreRefusedOutsideRowsAndFromElsewhere)
{
    NewProjectWith(4);
    const QPoint belowTheRows(RowCentre(3).x(), FList.treeSequences->viewport()->height() - 2);
    ASSERT_FALSE(FList.treeSequences->indexAt(belowTheRows).isValid());
    StartDragAt(1);
    FData->Project()->SetModified(false);
    EXPECT_FALSE(DropAt(belowTheRows));
    EXPECT_FALSE(DropAt(RowCentre(3), QStringLiteral("text/plain"))); // not a row of this list
    EndDrag(1);
    // Without a drag started by this list (another program's drag of the
    // same type) nothing is accepted either.
    EXPECT_FALSE(DropAt(RowCentre(3)));
    EXPECT_EQ(Order(), "1234");
    EXPECT_FALSE(FData->Project()->Modified());
}

TEST_F(SequenceList, DragSourceIsTheRowPressedOn)
{
    NewProjectWith(4);
    // Qt starts the drag some pixels away from the press, here already on
    // the next row: the row taken is still the pressed one.
    const QPoint press = FList.treeSequences->visualRect(FList.Model()->index(1, 1)).bottomLeft() + QPoint(5, -1);
    QTest::mousePress(FList.treeSequences->viewport(), Qt::LeftButton, Qt::NoModifier, press);
    FList.treeSequencesMouseMove(press + QPoint(0, 12));
    ASSERT_EQ(FList.treeSequences->indexAt(press + QPoint(0, 12)).row(), 2);
    FList.treeSequencesStartDrag();
    EXPECT_EQ(FList.DragSourceIndex(), 1);
    EXPECT_TRUE(DropAt(RowCentre(3)));
    EndDrag(3);
    EXPECT_EQ(Order(), "1342");
}

TEST_F(SequenceList, ALongListComputesOnlyTheRowsItShows)
{
    constexpr int count = 10000;
    FData->Execute(TEditorAction::acNew);
    for (int i = 0; i < count; ++i)
        Insert(std::make_unique<TPauseSequence>(), "P" + std::to_string(i), 1000);
    const std::int64_t before = FList.Model()->DataCalls();
    FData->SetCurrentSequenceIndex(-1);
    FList.grab(); // paints
    QCoreApplication::processEvents();
    EXPECT_EQ(FList.Model()->rowCount(), count);
    // A pass over every row would ask at least once per row.
    const std::int64_t filled = FList.Model()->DataCalls() - before;
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, count / 10);

    // Selecting the last row scrolls there; again only what is shown.
    FData->SetCurrentSequenceIndex(count - 1);
    FList.grab();
    QCoreApplication::processEvents();
    const std::int64_t scrolled = FList.Model()->DataCalls() - before - filled;
    EXPECT_LT(scrolled, count / 10);
    EXPECT_TRUE(FList.treeSequences->viewport()->rect().intersects(
        FList.treeSequences->visualRect(FList.Model()->index(count - 1, 0))));
    EXPECT_EQ(Cell(count - 1, 2), QString::number((count - 1) * 10));
    RecordProperty("CellsComputedToFill", std::to_string(filled));
    RecordProperty("CellsComputedToScroll", std::to_string(scrolled));
}

} // namespace
