#pragma once
// The sequence list: the open project's sequences in playing order as a
// three-column list (name, duration, start position), the selected one
// following the data module's selection, reordered by drag and drop.
//
// The list holds no copy of the project. Its model keeps only the number of
// rows it last announced to the view; every cell, image and hint is computed
// from the project when the view asks for it, so only rows that are shown
// cost anything.

#include <QAbstractTableModel>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTreeView>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

namespace nocteva {

class TdatEditor;
class TGUITranslator;
class TScreenSaverProject;

// ---- texts of the cells, without a window

inline constexpr int SequenceListColumnCount = 3;

// The text of COLUMN for the sequence at INDEX: 0 its name, 1 its duration
// in tenths of a second (with the transition in front of it, each rounded
// down to tenths before adding), 2 its start in tenths of a second.
std::string SequenceCellText(const TScreenSaverProject& project, int index, int column);

// The words of the hints in the current language.
struct TSequenceHintWords {
    std::string Duration; // "Dauer"
    std::string Position; // "Position"
    std::string Hours;    // "Std."
    std::string Minutes;  // "Min."
    std::string Seconds;  // "Sek."
};

// The hint of a cell: the name; "Dauer 1 [Min.] 35 [Sek.]" for the duration
// with the transition; "Position ..." for the start. Milliseconds are not
// shown; a duration below one second reads "0".
std::string SequenceCellHint(const TScreenSaverProject& project, int index, int column,
                             const TSequenceHintWords& words);

// ---- the model

class TSequenceListModel : public QAbstractTableModel {
public:
    explicit TSequenceListModel(QObject* parent = nullptr);

    void SetDataModule(TdatEditor* data);
    // The words of the hints; the frame's translator gives them.
    void SetHintWords(TSequenceHintWords words) { FHintWords = std::move(words); }

    // Takes over the number of rows from the project, announcing inserted or
    // removed rows, and lets the view show every row anew.
    void Reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The translator sets the column texts here.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows of this list are dragged as TfraSequenceList::DragMimeType and
    // only moved: the view shows its drop mark for them.
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;

    // How often the view asked for a cell (all roles): rows it does not show
    // must cost nothing.
    std::int64_t DataCalls() const { return FDataCalls; }

private:
    // The project while it still has the row; none otherwise.
    const TScreenSaverProject* ProjectOf(int row) const;

    QPointer<TdatEditor> FData; // none once the data module is gone
    int FRowCount = 0;
    std::array<QString, SequenceListColumnCount> FHeaders;
    TSequenceHintWords FHintWords;
    mutable std::int64_t FDataCalls = 0;
};

// ---- the frame

class TfraSequenceList;

// The list control: it reports mouse moves, the start of a drag and the drag
// over and onto its rows to the frame.
class TSequenceTree : public QTreeView {
public:
    explicit TSequenceTree(TfraSequenceList* frame, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The drop mark: a frame around the whole row under the drag.
    void paintEvent(QPaintEvent* event) override;

private:
    void AcceptOrIgnore(QDropEvent* event);
    void SetDropRow(int row);

    TfraSequenceList* FFrame;
    int FDropRow = -1;
};

class TfraSequenceList : public QWidget {
public:
    explicit TfraSequenceList(QWidget* parent = nullptr);

    // The data module whose project the list shows; may be set once the
    // frame exists (the main window is made before the data module).
    void SetDataModule(TdatEditor* data);

    // Rebuilds the rows and selects CurrentSequenceIndex (the main window's
    // RefreshSequenceList). Selection changes it causes are not reported.
    void Refresh();

    TSequenceListModel* Model() const { return FModel; }

    // The MIME type of a dragged row (the row's index as text).
    static QString DragMimeType();

    // The steps of a drag inside the list, in client coordinates of the
    // list's viewport. The drag's source is the row where the mouse was
    // pressed; a drop is accepted exactly over a row.
    void treeSequencesMouseMove(const QPoint& position);
    void treeSequencesMouseDown(const QPoint& position);
    void treeSequencesStartDrag();
    bool treeSequencesDragOver(const QPoint& position) const;
    void treeSequencesDragDrop(const QPoint& position);
    void treeSequencesEndDrag();
    int DragSourceIndex() const { return FDragSourceIndex; }

    TSequenceTree* treeSequences;
    TGUITranslator* gtFrameTranslator;

private:
    void treeSequencesChange();
    // After every translation: the words of the hints, the column widths.
    void Translated();

    QPointer<TdatEditor> FData;
    TSequenceListModel* FModel;
    bool FUpdating = false;
    int FDragSourceIndex = -1;
    QPoint FLastMousePosition;
    QPoint FMouseDownPosition;
};

} // namespace nocteva
