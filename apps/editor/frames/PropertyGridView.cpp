/*
 * Puts a frame's rows into a QTreeView and edits their values in place. The model computes every
 * cell from the frame when it is shown and stores nothing but the row count and the headers. The
 * delegate creates an editor by the row's kind and reports it to the tree, which keeps the one
 * open editor and its index. Committed results go back to the frame: typed text through the
 * model's setData, a pick-list choice through PickListClosed, and a button's dialog through
 * ButtonClicked.
 */
#include "apps/editor/frames/PropertyGridView.h"

#include "apps/editor/frames/PropertyGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace nocteva {

namespace {

QString Qt_(const std::string& text)
{
    return QString::fromStdString(text);
}

// The "..." button is this wide at the right edge of the client area.
constexpr int kButtonWidth = 30;

} // namespace

// ---- model

TPropertyModel::TPropertyModel(TfraSequencePropertyEditor* frame, QObject* parent)
    : QAbstractTableModel(parent), FFrame(frame)
{
}

void TPropertyModel::Reset(int rows)
{
    // The row count is taken only here, so views drop their editors and indexes for rows that are
    // gone.
    beginResetModel();
    FRows = rows;
    endResetModel();
}

int TPropertyModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TPropertyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TPropertyModel::data(const QModelIndex& index, int role) const
{
    // The frame can hold fewer rows than the model last counted, or be rebuilding them; such cells
    // show nothing rather than reaching a row that is missing.
    if (!index.isValid() || FFrame->Updating() || index.row() >= FFrame->PropertyCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Qt_(FFrame->CellText(index.row(), index.column()));
    case Qt::EditRole:
        // Editing shows the raw Value, while display goes through CellText.
        return Qt_(index.column() == 1 ? FFrame->PropertyAt(index.row()).Value
                                       : FFrame->CellText(index.row(), index.column()));
    case Qt::ToolTipRole:
        return Qt_(FFrame->HintText(index.row(), index.column()));
    default:
        return {};
    }
}

bool TPropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only column 1 takes text; it goes to the frame, which decides whether anything changed.
    if (role != Qt::EditRole || !index.isValid() || index.column() != 1 || index.row() >= FFrame->PropertyCount())
        return false;
    FFrame->treePropertiesNewText(index.row(), value.toString().toStdString());
    return true;
}

Qt::ItemFlags TPropertyModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // StartEdit relies on this flag, so captions and read-only rows never open an editor.
    if (index.column() == 1 && index.row() < FFrame->PropertyCount() && !FFrame->PropertyAt(index.row()).ReadOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TPropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return {};
    // Holds only what setHeaderData stored; empty until then.
    return FHeaders[section];
}

bool TPropertyModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 1)
        return false;
    FHeaders[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// ---- edit links

TPickListEditLink::TPickListEditLink(TProperty& row, int rowIndex, TfraSequencePropertyEditor& frame,
                                     QWidget* parent)
    : QComboBox(parent), TBaseEditLink(row, rowIndex, frame)
{
    setObjectName(QStringLiteral("cboPickList"));
    setEditable(false);
    setToolTip(Qt_(frame.CellText(rowIndex, 1)));
}

void TPickListEditLink::PrepareEdit()
{
    // Filling and presetting the index emit no signals. A PickedIndex past the entries shows no
    // choice.
    const QSignalBlocker blocker(this);
    clear();
    for (const std::string& text : Row.PickTexts)
        addItem(Qt_(text));
    setCurrentIndex(Row.PickedIndex < count() ? Row.PickedIndex : -1);
}

void TPickListEditLink::EndEdit()
{
    // A current index of -1 (nothing chosen) is passed on as it is.
    Frame.PickListClosed(RowIndex, currentIndex());
}

QRect TPickListEditLink::SetBounds(const QRect& cell, int clientWidth) const
{
    // E.g. cell left 140, width 299, client width 500: width max(299, 500 - 140) = 360, reaching
    // the right edge.
    return QRect(cell.left(), cell.top(), std::max(cell.width(), clientWidth - cell.left()), cell.height());
}

TButtonEditLink::TButtonEditLink(TProperty& row, int rowIndex, TfraSequencePropertyEditor& frame, QWidget* parent)
    : QWidget(parent), TBaseEditLink(row, rowIndex, frame)
{
    setObjectName(QStringLiteral("lnkButton"));
    lblValue = new QLabel(this);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    lblValue->setAutoFillBackground(true);
    lblValue->setBackgroundRole(QPalette::Button);
    lblValue->setContentsMargins(3, 0, 3, 0);
    lblValue->setToolTip(Qt_(row.Value));
    cmdEdit = new QToolButton(this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdEdit->setText(QStringLiteral("..."));
    cmdEdit->setToolTip(Qt_(row.Value));
    setFocusProxy(cmdEdit);
    // The button is the connection's context object, so the connection ends with the button.
    QObject::connect(cmdEdit, &QToolButton::clicked, cmdEdit, [this] { Frame.ButtonClicked(RowIndex); });
}

void TButtonEditLink::PrepareEdit()
{
    ShowValue();
}

void TButtonEditLink::ShowValue()
{
    lblValue->setText(Qt_(Row.Value));
}

QRect TButtonEditLink::SetBounds(const QRect& cell, int clientWidth) const
{
    // At least kButtonWidth + 1 = 31 wide, so the label keeps a pixel beside the button even in a
    // narrow client area.
    return QRect(cell.left(), cell.top(), std::max(kButtonWidth + 1, clientWidth - cell.left()), cell.height());
}

void TButtonEditLink::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The label takes all but the last 30 pixels, which belong to the button.
    lblValue->setGeometry(0, 0, width() - kButtonWidth, height());
    cmdEdit->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
}

// ---- delegate

TPropertyDelegate::TPropertyDelegate(TfraSequencePropertyEditor* frame, QObject* parent)
    : QStyledItemDelegate(parent), FFrame(frame)
{
}

QWidget* TPropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    TProperty& row = FFrame->PropertyAt(index.row());
    QWidget* editor = nullptr;
    switch (row.EditorKind) {
    case ekPickList: {
        auto* link = new TPickListEditLink(row, index.row(), *FFrame, parent);
        // A choice in the list ends the edit at once.
        auto* self = const_cast<TPropertyDelegate*>(this);
        connect(link, &QComboBox::activated, self, [self, link] {
            emit self->commitData(link);
            emit self->closeEditor(link);
        });
        editor = link;
        break;
    }
    case ekButton:
        editor = new TButtonEditLink(row, index.row(), *FFrame, parent);
        break;
    case ekText:
    default: {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("txtValue"));
        line->setFrame(false);
        editor = line;
        break;
    }
    }
    // The tree records the editor so that hovering, scrolling and EndEditing can find it.
    FFrame->treeProperties->EditorOpened(editor, index);
    return editor;
}

void TPropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* link = dynamic_cast<TBaseEditLink*>(editor))
        link->PrepareEdit();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(Qt_(FFrame->PropertyAt(index.row()).Value));
}

void TPropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A pick list reports its choice here. A button editor reports nothing at commit, since its
    // dialog already went through ButtonClicked.
    if (auto* link = dynamic_cast<TBaseEditLink*>(editor))
        link->EndEdit();
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void TPropertyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    // The client width is the editor's parent (the viewport); without a parent the cell's right
    // edge stands in.
    const int clientWidth = editor->parentWidget() ? editor->parentWidget()->width() : option.rect.right() + 1;
    if (auto* link = dynamic_cast<TBaseEditLink*>(editor))
        editor->setGeometry(link->SetBounds(option.rect, clientWidth));
    else
        editor->setGeometry(option.rect);
}

void TPropertyDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Cleared before destruction; EditorClosed ignores any editor other than the recorded one.
    FFrame->treeProperties->EditorClosed(editor);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void TPropertyDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // Vertical grid lines between the columns.
    painter->save();
    painter->setPen(option.palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
    painter->restore();
}

QSize TPropertyDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Room for a drop-down list and the "..." button in every row.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // E.g. a font 16 pixels high gives rows at least 24 high, whatever the content.
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
    return size;
}

// ---- tree

TPropertyTree::TPropertyTree(TfraSequencePropertyEditor* frame, QWidget* parent)
    : QTreeView(parent), FFrame(frame)
{
    setObjectName(QStringLiteral("treeProperties"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // Double-clicks and plain clicks do not edit; mouse editing goes through Clicked and HoverAt.
    setEditTriggers(EditKeyPressed | AnyKeyPressed);
    setDragEnabled(false);
    setMouseTracking(true);
    FModel = new TPropertyModel(frame, this);
    setModel(FModel);
    FDelegate = new TPropertyDelegate(frame, this);
    setItemDelegate(FDelegate);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 140);
    setColumnWidth(1, 299);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { Clicked(index); });
}

void TPropertyTree::EditorOpened(QWidget* editor, const QModelIndex& index)
{
    FEditor = editor;
    FEditorIndex = index;
}

void TPropertyTree::EditorClosed(QWidget* editor)
{
    if (FEditor == editor) {
        FEditor = nullptr;
        FEditorIndex = QPersistentModelIndex();
    }
}

bool TPropertyTree::StartEdit(int row)
{
    const QModelIndex index = FModel->index(row, 1);
    if (!index.isValid() || !(FModel->flags(index) & Qt::ItemIsEditable))
        return false;
    // The same editor already open on this cell is kept, so resting the mouse on a row does not
    // recreate it.
    if (FEditor && FEditorIndex == index)
        return true;
    EndEditing();
    // Making the cell current and opening it can scroll it into view; the flag keeps
    // scrollContentsBy from ending that edit.
    FStartingEdit = true;
    setCurrentIndex(index);
    const bool opened = QTreeView::edit(index, AllEditTriggers, nullptr);
    FStartingEdit = false;
    return opened;
}

void TPropertyTree::EndEditing()
{
    if (!FEditor)
        return;
    // Committing can close or replace the editor. The QPointer and the comparison with FEditor
    // keep closeEditor from acting on a widget that is gone or no longer the recorded one.
    const QPointer<QWidget> editor = FEditor;
    commitData(editor);
    if (editor && FEditor == editor)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TPropertyTree::CancelEditing()
{
    if (FEditor)
        closeEditor(FEditor, QAbstractItemDelegate::RevertModelCache);
}

void TPropertyTree::HoverAt(const QPoint& pos)
{
    // The dialog of a button row is open: its row stays as it is.
    if (FFrame->Busy())
        return;
    const QModelIndex at = indexAt(pos);
    const int row = at.isValid() ? at.row() : -1;
    const QModelIndex current = currentIndex();
    // Leaving the current row commits its edit and clears both the selection and the current
    // index.
    if (row < 0 || !current.isValid() || current.row() != row) {
        EndEditing();
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    if (row < 0 || row >= FFrame->PropertyCount())
        return;
    const TProperty& property = FFrame->PropertyAt(row);
    // Pick lists and buttons open on hover. Text rows and read-only rows are only selected, so
    // typing starts on a key press or a click.
    if (property.EditorKind != ekText && !property.ReadOnly)
        StartEdit(row);
    else
        selectionModel()->select(FModel->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TPropertyTree::Clicked(const QModelIndex& index)
{
    // Clicks on captions only select; a click on the current value cell opens its editor.
    if (index.isValid() && index.column() == 1 && currentIndex() == index)
        StartEdit(index.row());
}

void TPropertyTree::mouseMoveEvent(QMouseEvent* event)
{
    QTreeView::mouseMoveEvent(event);
    // Only moves without a pressed button count as hovering, so dragging does not open editors.
    if (event->buttons() == Qt::NoButton)
        HoverAt(event->position().toPoint());
}

bool TPropertyTree::viewportEvent(QEvent* event)
{
    // The mouse leaving the grid (towards a tool bar, whose buttons take no
    // focus) commits a typed text, as moving to another row does.
    if (event->type() == QEvent::Leave && !FFrame->Busy() && QApplication::activePopupWidget() == nullptr
        && qobject_cast<QLineEdit*>(FEditor.data()))
        EndEditing();
    return QTreeView::viewportEvent(event);
}

void TPropertyTree::scrollContentsBy(int dx, int dy)
{
    // Scrolling moves the rows away from the editor, so the edit is committed first; a dialog in
    // progress or an edit being opened is spared.
    if (!FStartingEdit && !FFrame->Busy())
        EndEditing();
    QTreeView::scrollContentsBy(dx, dy);
}

bool TPropertyTree::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Keys edit the row's value, whichever cell of the row has the focus.
    if (index.isValid() && index.column() == 0 && (trigger == EditKeyPressed || trigger == AnyKeyPressed))
        return QTreeView::edit(index.siblingAtColumn(1), trigger, event);
    return QTreeView::edit(index, trigger, event);
}

} // namespace nocteva
