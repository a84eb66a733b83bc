#pragma once
// The editor's main window: menu bar, the two tool bars, the sequence list
// top left, the property area below it, the visual editor of the selected
// sequence on the right and the status bar. It arranges views and forwards
// the data module's refreshes to them; all state lives in TdatEditor.

#include "apps/editor/EditorData.h"

#include <QMainWindow>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace nocteva {

class TGUITranslator;
class TfraSequenceList;
class TfraSequencePropertyEditorContainer;
class TfraSequenceEditorContainer;

class TfrmEditor : public QMainWindow, public TEditorViews {
public:
    // IMAGE gives the picture of an image index of the editor's image list.
    explicit TfrmEditor(std::function<QIcon(int)> image = {});
    ~TfrmEditor() override;

    // Connects the window to its data module: menus and tool bars of its
    // actions.
    void SetDataModule(TdatEditor* data);
    TdatEditor* DataModule() const { return FData; }

    // TEditorViews
    void RefreshSequenceEditor() override;
    void RefreshSequenceList() override;
    void RefreshPropertyGrid() override;
    void RefreshStatus() override;
    void ReleaseSequenceEditor() override;
    void CommitPendingEdits() override;
    bool CanCenterHorizontal() const override;
    bool CanCenterVertical() const override;
    bool CanDeleteFlightPathPoint() const override;
    void CenterHorizontal() override;
    void CenterVertical() override;
    void DeleteFlightPathPoint() override;

    // The texts of the status bar's panels as shown.
    std::vector<QString> StatusPanelTexts() const;

    TGUITranslator* glMainFormTranslator;
    QToolBar* tbEditor;
    QToolBar* tbTools;
    QSplitter* Splitter1; // list and properties | editor
    QSplitter* Splitter2; // list | properties
    TfraSequenceList* fraSequenceList;
    TfraSequencePropertyEditorContainer* fraSeqPropertyEditorContainer;
    TfraSequenceEditorContainer* fraSequenceEditorContainer;
    QMenu* mnuRecentFiles = nullptr; // File > Recent Projects

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void AddRecentFilesMenu(QMenu& fileMenu);
    QIcon Image(int index) const;

    std::function<QIcon(int)> FImage;
    TdatEditor* FData = nullptr;
    std::vector<QLabel*> FStatusPanels;
};

} // namespace nocteva
