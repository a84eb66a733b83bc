#pragma once
// The list control of the property grid: a two-column tree view over the
// frame's rows (cells computed from the rows when shown) and the in-place
// editors of its value column. Text rows get a line edit, pick-list rows a
// drop-down list, button rows the value beside a "..." button. Pick lists
// and buttons appear as soon as the mouse rests on their row; moving to
// another row, leaving the grid or scrolling commits a pending text.

#include <QAbstractTableModel>
#include <QComboBox>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

class QLabel;
class QToolButton;

namespace nocteva {

class TfraSequencePropertyEditor;
struct TProperty;

// The rows of a frame as a table model: column 0 the captions, column 1 the
// values; editable where the row is not read-only.
class TPropertyModel : public QAbstractTableModel {
public:
    TPropertyModel(TfraSequencePropertyEditor* frame, QObject* parent);

    // The rows were rebuilt: ROWS of them now.
    void Reset(int rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

private:
    TfraSequencePropertyEditor* FFrame;
    int FRows = 0;
    QString FHeaders[2];
};

// What the pick-list and button editors share: the row they edit and its
// frame.
class TBaseEditLink {
public:
    TBaseEditLink(TProperty& row, int rowIndex, TfraSequencePropertyEditor& frame)
        : Row(row), RowIndex(rowIndex), Frame(frame)
    {
    }
    virtual ~TBaseEditLink() = default;
    // Fills the editor from the row.
    virtual void PrepareEdit() {}
    // The edit ends with the editor's choice.
    virtual void EndEdit() {}
    // The editor's place for the cell CELL in a client area CLIENTWIDTH wide.
    virtual QRect SetBounds(const QRect& cell, int /*clientWidth*/) const { return cell; }

    TProperty& Row;
    const int RowIndex;
    TfraSequencePropertyEditor& Frame;
};

// A drop-down list without free text; choosing an entry ends the edit.
class TPickListEditLink : public QComboBox, public TBaseEditLink {
public:
    TPickListEditLink(TProperty& row, int rowIndex, TfraSequencePropertyEditor& frame, QWidget* parent);
    void PrepareEdit() override;
    void EndEdit() override;
    // The cell widened to the right edge of the client area.
    QRect SetBounds(const QRect& cell, int clientWidth) const override;
};

// The row's value on a label and a "..." button at the right edge that
// opens the row's dialog.
class TButtonEditLink : public QWidget, public TBaseEditLink {
public:
    TButtonEditLink(TProperty& row, int rowIndex, TfraSequencePropertyEditor& frame, QWidget* parent);
    void PrepareEdit() override;
    QRect SetBounds(const QRect& cell, int clientWidth) const override;

    // The label's caption after the dialog changed the row.
    void ShowValue();

    QLabel* lblValue;
    QToolButton* cmdEdit;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Creates the editors by the rows' kinds and passes their results on.
class TPropertyDelegate : public QStyledItemDelegate {
public:
    TPropertyDelegate(TfraSequencePropertyEditor* frame, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TfraSequencePropertyEditor* FFrame;
};

class TPropertyTree : public QTreeView {
public:
    TPropertyTree(TfraSequencePropertyEditor* frame, QWidget* parent);

    TPropertyModel* PropertyModel() const { return FModel; }

    // Opens the editor of ROW's value, ending any other edit first; false
    // when the row cannot be edited.
    bool StartEdit(int row);
    // Commits the edit in progress and closes its editor / closes it
    // without committing.
    void EndEditing();
    void CancelEditing();
    // The open editor and its row (-1 when none).
    QWidget* Editor() const { return FEditor; }
    int EditorRow() const { return FEditor ? FEditorIndex.row() : -1; }

    // What the mouse resting at POS (viewport coordinates) does: leaving a
    // row ends its edit; a pick-list or button row opens its editor, a text
    // row is selected.
    void HoverAt(const QPoint& pos);

    // Kept by the delegate.
    void EditorOpened(QWidget* editor, const QModelIndex& index);
    void EditorClosed(QWidget* editor);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void Clicked(const QModelIndex& index);

    TfraSequencePropertyEditor* FFrame;
    TPropertyModel* FModel;
    TPropertyDelegate* FDelegate;
    QPointer<QWidget> FEditor;
    QPersistentModelIndex FEditorIndex;
    bool FStartingEdit = false;
};

} // namespace nocteva
