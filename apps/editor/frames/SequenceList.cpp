/*
 * Shows the sequences as a Qt model and view. Free functions compute each cell's text and tooltip
 * from the project. TSequenceListModel serves them on demand and keeps nothing but a row count.
 * TSequenceTree passes mouse and drag events to the frame and paints its own drop mark, and
 * TfraSequenceList ties the parts together. A selection in the view goes to the data module
 * through treeSequencesChange and comes back through Refresh, which sets FUpdating so that its own
 * selection changes are not passed on. A drag runs in this order: mouse down, start drag (source
 * row taken from the press point), drag over, drop (MoveSequence), and end drag, which resets the
 * source to -1.
 */
#include "apps/editor/frames/SequenceList.h"

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorRules.h"
#include "apps/editor/icons/EditorImages.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/Sequences.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace nocteva {

namespace {

// Integer division truncates toward zero: 1999 ms gives 19990 / 1000 = 19, and -1050 ms gives -10.
std::int64_t Tenths(std::int64_t milliseconds)
{
    return milliseconds * 10 / 1000;
}

// The duration of the sequence with the transition in front of it.
std::int64_t DurationWithTransition(const TSequence& sequence)
{
    // The cast comes before the addition, so the sum is formed in 64 bits.
    return std::int64_t(sequence.Duration()) + sequence.TransitionDuration();
}

// Cells with a thin line at their right edge: the columns stay apart in a
// list without a grid of its own.
class TColumnLinesDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The standard cell is painted first and the line goes on top of it; save and restore keep the
    // changed pen from leaking into later painting with the same painter.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Midlight));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

// ---- texts of the cells

std::string SequenceCellText(const TScreenSaverProject& project, int index, int column)
{
    // Items(index) is dereferenced unchecked, so callers pass an existing index; the model checks
    // it first through ProjectOf.
    const TSequence& sequence = *project.Sequences().Items(index);
    switch (column) {
    case 0:
        return sequence.Name();
    // Example: 1950 ms plus a 1050 ms transition gives 19 + 10 = 29, where the summed 3000 ms
    // would give 30.
    case 1:
        // Each part is cut to tenths on its own, as the property grid shows them.
        return std::to_string(Tenths(sequence.Duration()) + Tenths(sequence.TransitionDuration()));
    case 2:
        return std::to_string(project.StartTimeTenths(index));
    default:
        return {};
    }
}

std::string SequenceCellHint(const TScreenSaverProject& project, int index, int column,
                             const TSequenceHintWords& words)
{
    // The bracketed unit words are rebuilt from the translated words on every call, so a new
    // language shows up in the next hint.
    const auto format = [&words](std::int64_t milliseconds) {
        return FormatDuration(milliseconds, " [" + words.Hours + "] ", " [" + words.Minutes + "] ",
                              " [" + words.Seconds + "]", std::nullopt);
    };
    switch (column) {
    case 0:
        return project.Sequences().Items(index)->Name();
    case 1:
        // The hint uses the exact sum in milliseconds, not the parts rounded to tenths that the
        // cell text adds up.
        return words.Duration + " " + format(DurationWithTransition(*project.Sequences().Items(index)));
    case 2:
        return words.Position + " " + format(project.StartTimeOf(index));
    default:
        return {};
    }
}

// ---- the model

TSequenceListModel::TSequenceListModel(QObject* parent)
    : QAbstractTableModel(parent),
      FHeaders{QStringLiteral("Sequenz"), QStringLiteral("Dauer [1/10 Sek.]"), QStringLiteral("Position [1/10 Sek.]")}
{
}

void TSequenceListModel::SetDataModule(TdatEditor* data)
{
    // Only stores the pointer; the frame's Refresh then calls Reload to bring the rows in.
    FData = data;
}

void TSequenceListModel::Reload()
{
    // With no data module or no project the count is 0, so all rows are removed.
    const TScreenSaverProject* project = FData ? FData->Project() : nullptr;
    const int count = project ? project->Sequences().Count() : 0;
    // Only the count changes hands: a reset would drop the view's pressed
    // row and with it a drag that is about to start.
    if (count > FRowCount) {
        // Example: 3 rows known and 5 in the project announce rows 3 to 4; FRowCount changes
        // between begin and end, so rowCount already gives the new count when the view reacts.
        beginInsertRows(QModelIndex(), FRowCount, count - 1);
        FRowCount = count;
        endInsertRows();
    } else if (count < FRowCount) {
        // Example: 5 rows known and 2 in the project announce rows 2 to 4 as removed.
        beginRemoveRows(QModelIndex(), count, FRowCount - 1);
        FRowCount = count;
        endRemoveRows();
    }
    // Even with an unchanged count any row's content may differ, so every cell of every column is
    // announced as changed.
    if (FRowCount > 0)
        emit dataChanged(index(0, 0), index(FRowCount - 1, SequenceListColumnCount - 1));
}

int TSequenceListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : FRowCount;
}

int TSequenceListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : SequenceListColumnCount;
}

const TScreenSaverProject* TSequenceListModel::ProjectOf(int row) const
{
    // FData is a QPointer, so it reads as null once the data module is destroyed.
    const TScreenSaverProject* project = FData ? FData->Project() : nullptr;
    // Between a change of the project and the reload that follows it the
    // view may still know rows the project no longer has.
    if (!project || row < 0 || row >= project->Sequences().Count())
        return nullptr;
    return project;
}

QVariant TSequenceListModel::data(const QModelIndex& index, int role) const
{
    // Counted before any check, so invalid indexes and unhandled roles are counted too.
    ++FDataCalls;
    if (!index.isValid())
        return {};
    const TScreenSaverProject* project = ProjectOf(index.row());
    if (!project)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(SequenceCellText(*project, index.row(), index.column()));
    case Qt::DecorationRole:
        if (index.column() == 0)
            return EditorImage(SequenceImageIndex(project->Sequences().Items(index.row())->ClassName()));
        return {};
    case Qt::ToolTipRole:
        return QString::fromStdString(SequenceCellHint(*project, index.row(), index.column(), FHintWords));
    case Qt::TextAlignmentRole:
        if (index.column() > 0)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TSequenceListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= SequenceListColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return FHeaders[std::size_t(section)];
    return {};
}

bool TSequenceListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Display and edit roles are both accepted and write the same text.
    if (orientation != Qt::Horizontal || section < 0 || section >= SequenceListColumnCount ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    FHeaders[std::size_t(section)] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TSequenceListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Each valid row accepts drops, so with the view's overwrite mode a drop lands on a row; the
    // empty area has no flags at all.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList TSequenceListModel::mimeTypes() const
{
    // The same string that startDrag writes into the drag's data.
    return {TfraSequenceList::DragMimeType()};
}

Qt::DropActions TSequenceListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TSequenceListModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

// ---- the list control

TSequenceTree::TSequenceTree(TfraSequenceList* frame, QWidget* parent)
    : QTreeView(parent), FFrame(frame)
{
}

void TSequenceTree::mousePressEvent(QMouseEvent* event)
{
    // The frame records the press point before QTreeView handles the press, so the point is known
    // when a drag starts later.
    FFrame->treeSequencesMouseDown(event->position().toPoint());
    QTreeView::mousePressEvent(event);
}

void TSequenceTree::mouseMoveEvent(QMouseEvent* event)
{
    FFrame->treeSequencesMouseMove(event->position().toPoint());
    QTreeView::mouseMoveEvent(event);
}

void TSequenceTree::startDrag(Qt::DropActions)
{
    // The frame fixes the source from the press point; a press beside any row gives -1 and no drag
    // starts.
    FFrame->treeSequencesStartDrag();
    if (FFrame->DragSourceIndex() < 0)
        return;
    auto* mime = new QMimeData;
    // The payload only marks the drag with the list's MIME type; the drop uses the frame's stored
    // source index, not this text.
    mime->setData(TfraSequenceList::DragMimeType(), QByteArray::number(FFrame->DragSourceIndex()));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QModelIndex source = model()->index(FFrame->DragSourceIndex(), 0);
    // The row's icon serves as the drag image, at 16 by 16 when the view has no valid icon size.
    drag->setPixmap(model()->data(source, Qt::DecorationRole).value<QIcon>().pixmap(iconSize().isValid()
                                                                                       ? iconSize()
                                                                                       : QSize(16, 16)));
    // The list moves the sequence itself on the drop; nothing is left for
    // the view to remove afterwards.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    // Runs once exec returns, whether the drag was dropped or cancelled, so no stale source is
    // left behind.
    FFrame->treeSequencesEndDrag();
}

void TSequenceTree::AcceptOrIgnore(QDropEvent* event)
{
    const QPoint position = event->position().toPoint();
    // Accepted only for this list's type, with a known source and over a row; drags from elsewhere
    // and drags over empty space are ignored and the mark is cleared.
    if (event->mimeData()->hasFormat(TfraSequenceList::DragMimeType()) && FFrame->treeSequencesDragOver(position)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // Over a row here, since treeSequencesDragOver checked that indexAt is valid.
        SetDropRow(indexAt(position).row());
    } else {
        event->ignore();
        SetDropRow(-1);
    }
}

void TSequenceTree::SetDropRow(int row)
{
    // Drag moves arrive often; the viewport is repainted only when the marked row changes.
    if (row != FDropRow) {
        FDropRow = row;
        viewport()->update();
    }
}

void TSequenceTree::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    // The marked row may lie beyond the rows after a Reload removed some.
    if (FDropRow < 0 || !model() || FDropRow >= model()->rowCount())
        return;
    QRect row = visualRect(model()->index(FDropRow, 0));
    // visualRect covers only column 0; the mark is stretched across the whole viewport width.
    row.setLeft(0);
    row.setRight(viewport()->width() - 1);
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    // Moved in by one pixel so the 2-pixel pen stays inside the row.
    painter.drawRect(row.adjusted(1, 1, -1, -1));
}

void TSequenceTree::dragEnterEvent(QDragEnterEvent* event)
{
    QTreeView::dragEnterEvent(event); // the view's drag state and auto-scroll
    // Runs after the base handler, so this decision on acceptance overrides the base's.
    AcceptOrIgnore(event);
}

void TSequenceTree::dragMoveEvent(QDragMoveEvent* event)
{
    QTreeView::dragMoveEvent(event); // auto-scroll near the edges
    AcceptOrIgnore(event);
}

void TSequenceTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    QTreeView::dragLeaveEvent(event);
    SetDropRow(-1);
}

void TSequenceTree::dropEvent(QDropEvent* event)
{
    // The drop point is checked again; the base dropEvent is not called, so the model gets no
    // drop, and the auto-scroll and drag state the view began are ended by hand.
    AcceptOrIgnore(event);
    SetDropRow(-1);
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    // The sequence is moved only when the drop was accepted.
    if (event->isAccepted())
        FFrame->treeSequencesDragDrop(event->position().toPoint());
}

// ---- the frame

TfraSequenceList::TfraSequenceList(QWidget* parent)
    : QWidget(parent), gtFrameTranslator(nullptr), FModel(new TSequenceListModel(this))
{
    setObjectName(QStringLiteral("fraSequenceList"));
    // The tree gets the frame so that it can report mouse and drag steps to it.
    treeSequences = new TSequenceTree(this, this);
    treeSequences->setObjectName(QStringLiteral("treeSequences"));
    treeSequences->setModel(FModel);
    treeSequences->setItemDelegate(new TColumnLinesDelegate(treeSequences));
    treeSequences->setRootIsDecorated(false);
    treeSequences->setItemsExpandable(false);
    treeSequences->setUniformRowHeights(true);
    treeSequences->setAllColumnsShowFocus(true);
    treeSequences->setSelectionMode(QAbstractItemView::SingleSelection);
    treeSequences->setSelectionBehavior(QAbstractItemView::SelectRows);
    treeSequences->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeSequences->setDragEnabled(true);
    treeSequences->setAcceptDrops(true);
    treeSequences->setDropIndicatorShown(false); // the list draws its own mark around the row
    treeSequences->setDragDropOverwriteMode(true); // drops land on rows, not between them
    treeSequences->setDragDropMode(QAbstractItemView::DragDrop);
    treeSequences->setDefaultDropAction(Qt::MoveAction);
    QHeaderView* header = treeSequences->header();
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Starting widths; Translated widens any column whose title needs more room.
    header->resizeSection(0, 100);
    header->resizeSection(1, 100);
    header->resizeSection(2, 85);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(treeSequences);

    // Created after the tree exists, since Translated reads its header; the direct call sets hint
    // words and widths before any translation event arrives.
    gtFrameTranslator = CreateFormTranslator(this, "TfraSequenceList", "gtFrameTranslator");
    gtFrameTranslator->OnTranslate = [this](TGUITranslator&) { Translated(); };
    Translated();

    // Connected after setModel, which creates the selection model the signal comes from.
    connect(treeSequences->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { treeSequencesChange(); });
}

QString TfraSequenceList::DragMimeType()
{
    return QStringLiteral("application/x-nocteva-sequence-index");
}

void TfraSequenceList::SetDataModule(TdatEditor* dataModule)
{
    // Frame and model each keep their own QPointer; Refresh then loads the rows.
    FData = dataModule;
    FModel->SetDataModule(dataModule);
    Refresh();
}

void TfraSequenceList::Translated()
{
    // The column titles stay readable at the desktop's font: a column
    // narrower than its title grows (the header's own size, no cell asked).
    QHeaderView* header = treeSequences->header();
    for (int column = 0; column < SequenceListColumnCount; ++column)
        if (header->sectionSize(column) < header->sectionSizeHint(column))
            header->resizeSection(column, header->sectionSizeHint(column));

    // Two words come from the frame's translator and the unit words from the general texts; the
    // model uses them for the next tooltip it is asked for.
    TSequenceHintWords words;
    words.Duration = gtFrameTranslator->TranslateItem("hintDuration");
    words.Position = gtFrameTranslator->TranslateItem("hintPosition");
    words.Hours = TranslateText("unitShortHours");
    words.Minutes = TranslateText("unitShortMinutes");
    words.Seconds = TranslateText("unitShortSeconds");
    FModel->SetHintWords(std::move(words));
}

void TfraSequenceList::Refresh()
{
    // While set, treeSequencesChange ignores the selection changes made below.
    FUpdating = true;
    FModel->Reload();
    QItemSelectionModel* selection = treeSequences->selectionModel();
    const int current = FData ? FData->CurrentSequenceIndex() : -1;
    // An index of -1, or one past the rows, clears the selection.
    if (current >= 0 && current < FModel->rowCount()) {
        const QModelIndex row = FModel->index(current, 0);
        // ClearAndSelect with Rows selects the whole row and makes it current.
        selection->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        treeSequences->scrollTo(row);
    } else {
        selection->clear();
    }
    treeSequences->viewport()->update();
    FUpdating = false;
}

void TfraSequenceList::treeSequencesChange()
{
    // Skipped during Refresh and without a data module.
    if (FUpdating || !FData)
        return;
    const QModelIndexList rows = treeSequences->selectionModel()->selectedRows();
    // A cleared selection leaves the data module's current index as it is.
    if (rows.isEmpty())
        return;
    FData->SetCurrentSequenceIndex(rows.first().row());
}

void TfraSequenceList::treeSequencesMouseMove(const QPoint& position)
{
    FLastMousePosition = position;
}

void TfraSequenceList::treeSequencesMouseDown(const QPoint& position)
{
    FMouseDownPosition = position;
    FLastMousePosition = position;
}

void TfraSequenceList::treeSequencesStartDrag()
{
    // Qt starts a drag only after the mouse went some pixels away from
    // where it was pressed, perhaps onto the next row: the row pressed on is
    // the one the user took.
    const QModelIndex index = treeSequences->indexAt(FMouseDownPosition);
    // -1 when the press was on the empty area below the rows.
    FDragSourceIndex = index.isValid() ? index.row() : -1;
}

bool TfraSequenceList::treeSequencesDragOver(const QPoint& position) const
{
    // Example: a drag from row 2 is accepted over any row, including row 2 itself, and refused
    // below the last row.
    return FDragSourceIndex >= 0 && treeSequences->indexAt(position).isValid();
}

void TfraSequenceList::treeSequencesDragDrop(const QPoint& position)
{
    const QModelIndex target = treeSequences->indexAt(position);
    // A drop onto the source row still passes the same index twice to MoveSequence.
    if (!target.isValid() || FDragSourceIndex < 0 || !FData)
        return;
    // Taken out and put in at the target's place: below it when it came
    // from above, above it when it came from below.
    FData->MoveSequence(FDragSourceIndex, target.row());
}

void TfraSequenceList::treeSequencesEndDrag()
{
    // Called after every drag; a stray drop event without a drag then finds no source.
    FDragSourceIndex = -1;
}

} // namespace nocteva
