/*
 * Builds the main window's widgets and implements the views interface for the data module. The
 * constructor lays out the splitters, frames and tool bars with empty captions, which the form
 * translator then fills. SetDataModule must follow, because FData is null until then and the menus
 * and tool bars are made from the data module's actions. Refresh calls are forwarded to the
 * frames, and the centring and flight-path commands go to the visual editor's current frame when
 * there is one. The status panels are rebuilt on each RefreshStatus, and closing the window first
 * asks the data module about unsaved changes.
 */
#include "apps/editor/EditorForm.h"

#include "apps/editor/frames/PropertyGrid.h"
#include "apps/editor/frames/SequenceList.h"
#include "apps/editor/visual/SequenceEditorFrames.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace nocteva {

namespace {

using A = TEditorAction;

// The menus: their component names and their items in order; a separator
// where an action would be std::nullopt.
struct TMenu {
    // Set as the menu's object name. The menu is added with an empty title, so its caption comes
    // from the translation run after the menus are built.
    const char* Name;
    std::vector<std::optional<A>> Items;
};

// Built once, on first use. This order is the order of the menu bar and of the items in each menu.
const std::vector<TMenu>& Menus()
{
    static const std::vector<TMenu> menus = {
        {"mnuFile",
         {A::acNew, A::acOpenProject, std::nullopt, A::acSaveProject, A::acSaveProjectAs, std::nullopt,
          A::acCompileSaver, A::acCompileInstaller, A::acInstallSaver, std::nullopt, A::acQuit}},
        {"mnuEdit",
         {A::acUndo, A::acRedo, std::nullopt, A::acNewPictureSequence, A::acNewLogoSequence, A::acNewMovieSequence, A::acNewScrollTextSequence,
          A::acInsertFlyingText, A::acNewPSSSSequence, A::acInsertPauseSequence, A::acInsertEmptySequence,
          std::nullopt, A::acCloneSequence, std::nullopt, A::acDeleteSequence, std::nullopt, A::acMoveSequenceUp,
          A::acMoveSequenceDown, std::nullopt, A::acCenter, A::acCenterHorizontal, A::acCenterVertical, std::nullopt,
          A::acDeleteFlightPathPoint}},
        {"mnuView", {A::acZoomOut, A::acZoomIn, std::nullopt, A::acPreviewSequence, A::acPreview}},
        {"mnuSettings", {A::acScreensaverOptions, A::acPersonalInfo}},
        {"mnuHelp", {A::acShowManual, std::nullopt, A::acAbout}},
    };
    return menus;
}

// These are the same QAction objects the menus hold, so enabling or disabling one updates both the
// menu item and the tool button.
const std::vector<std::optional<A>>& MainToolBarItems()
{
    static const std::vector<std::optional<A>> items = {
        A::acNew, A::acOpenProject, std::nullopt, A::acSaveProject, std::nullopt, A::acUndo, A::acRedo, std::nullopt,
        A::acNewPictureSequence, A::acNewLogoSequence, A::acNewMovieSequence, A::acNewScrollTextSequence,
        A::acInsertFlyingText, A::acNewPSSSSequence, A::acInsertPauseSequence, A::acInsertEmptySequence,
        std::nullopt, A::acCloneSequence, std::nullopt, A::acDeleteSequence, std::nullopt, A::acMoveSequenceUp,
        A::acMoveSequenceDown, std::nullopt, A::acPreviewSequence, A::acPreview,
    };
    return items;
}

// The tool bar above the visual editor: zoom, centring and the flight-path point command.
const std::vector<std::optional<A>>& ToolsToolBarItems()
{
    static const std::vector<std::optional<A>> items = {
        A::acZoomOut, A::acZoomIn, std::nullopt, A::acCenter, A::acCenterHorizontal, A::acCenterVertical,
        std::nullopt, A::acDeleteFlightPathPoint,
    };
    return items;
}

// The default locale's separator, handed to StatusTexts so the figures use the user's decimal
// mark.
QString DecimalSeparator()
{
    return QLocale().decimalPoint();
}

} // namespace

// IMAGE is kept for SetDataModule, which sets the actions' icons. No menus are built here, because
// the actions belong to the data module.
TfrmEditor::TfrmEditor(std::function<QIcon(int)> image)
    : glMainFormTranslator(CreateFormTranslator(this, "TfrmEditor", "glMainFormTranslator")), FImage(std::move(image))
{
    setObjectName(QStringLiteral("frmEditor"));
    resize(1100, 760);

    tbEditor = addToolBar(QString());
    tbEditor->setObjectName(QStringLiteral("tbEditor"));
    tbEditor->setMovable(false);
    tbEditor->setIconSize(QSize(24, 24));

    // Left: the list above the properties; right: the visual editor under
    // its own tool bar.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    fraSequenceList = new TfraSequenceList(Splitter2);
    fraSeqPropertyEditorContainer = new TfraSequencePropertyEditorContainer(Splitter2);
    fraSeqPropertyEditorContainer->setObjectName(QStringLiteral("fraSeqPropertyEditorContainer"));
    // Starting heights of the list and the property area. Neither part can be collapsed to
    // nothing.
    Splitter2->setSizes({328, 300});

    auto* panel2 = new QWidget(Splitter1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* panel2Layout = new QVBoxLayout(panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->setSpacing(0);
    tbTools = new QToolBar(panel2);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    tbTools->setIconSize(QSize(16, 16));
    panel2Layout->addWidget(tbTools);
    fraSequenceEditorContainer = new TfraSequenceEditorContainer(panel2);
    panel2Layout->addWidget(fraSequenceEditorContainer, 1);
    Splitter1->addWidget(Splitter2);
    Splitter1->addWidget(panel2);
    // Only the editor side grows when the window is resized.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({370, 800});
    setCentralWidget(Splitter1);

    statusBar()->setObjectName(QStringLiteral("stbEditor"));
    // Runs after every named widget exists. With no data module yet, RefreshStatus sets only the
    // caption for no project.
    glMainFormTranslator->Translate();
    RefreshStatus();
}

TfrmEditor::~TfrmEditor() = default;

QIcon TfrmEditor::Image(int index) const
{
    return FImage ? FImage(index) : QIcon();
}

void TfrmEditor::SetDataModule(TdatEditor* dataModule)
{
    // Must come first, because BuildMenus and RefreshStatus both read FData.
    FData = dataModule;
    fraSequenceList->SetDataModule(dataModule);
    fraSeqPropertyEditorContainer->SetDataModule(dataModule);
    // Each action gets its icon from the image index in the action table.
    for (const TEditorActionInfo& info : EditorActions())
        dataModule->Action(info.Action)->setIcon(Image(info.ImageIndex));
    BuildMenus();
    RefreshStatus();
}

void TfrmEditor::BuildMenus()
{
    menuBar()->setObjectName(QStringLiteral("mnuEditor"));
    for (const TMenu& m : Menus()) {
        QMenu* menu = menuBar()->addMenu(QString());
        menu->setObjectName(QLatin1String(m.Name));
        for (const std::optional<A>& item : m.Items) {
            // The recent projects come before quitting.
            if (item == A::acQuit)
                AddRecentFilesMenu(*menu);
            if (item)
                menu->addAction(FData->Action(*item));
            else
                menu->addSeparator();
        }
    }
    const auto fill = [this](QToolBar* bar, const std::vector<std::optional<A>>& items) {
        for (const std::optional<A>& item : items)
            if (item)
                bar->addAction(FData->Action(*item));
            else
                bar->addSeparator();
    };
    fill(tbEditor, MainToolBarItems());
    fill(tbTools, ToolsToolBarItems());
    // Runs again so the menus created just now get their captions.
    glMainFormTranslator->Translate();
}

// The submenu is refilled each time the File menu is about to show. Projects opened or saved since
// then appear without any notice from the data module.
void TfrmEditor::AddRecentFilesMenu(QMenu& fileMenu)
{
    mnuRecentFiles = fileMenu.addMenu(QString::fromStdString(TranslateText("capRecentProjects")));
    mnuRecentFiles->setObjectName(QStringLiteral("mnuRecentFiles"));
    fileMenu.addSeparator();
    const auto fill = [this] {
        mnuRecentFiles->clear();
        const std::vector<std::string>& files = FData->RecentFiles();
        for (std::size_t i = 0; i < files.size(); ++i) {
            const QString file = QString::fromStdString(files[i]);
            // "&1 Name.psc", the folder as the item's tip.
            QAction* item = mnuRecentFiles->addAction(
                QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName().replace('&', QStringLiteral("&&"))));
            item->setToolTip(file);
            item->setStatusTip(file);
            const int index = static_cast<int>(i);
            // The index is captured by value. Every fill rebuilds the items, so each index matches
            // the list as shown when the menu opened.
            connect(item, &QAction::triggered, this, [this, index] { FData->OpenRecentFile(index); });
        }
        // With no recent projects, the submenu is greyed out rather than hidden.
        mnuRecentFiles->setEnabled(!files.empty());
    };
    fill();
    connect(&fileMenu, &QMenu::aboutToShow, this, fill);
}

void TfrmEditor::RefreshSequenceEditor()
{
    // Without a data module there is nothing to build, so the frame is only released.
    if (FData)
        fraSequenceEditorContainer->Rebuild(*FData);
    else
        fraSequenceEditorContainer->Release();
}

void TfrmEditor::ReleaseSequenceEditor()
{
    fraSequenceEditorContainer->Release();
}

bool TfrmEditor::CanCenterHorizontal() const
{
    // Without a frame in the container, each of these tests answers false and the matching command
    // below does nothing.
    const TfraSequenceEditor* frame = fraSequenceEditorContainer->Frame();
    return frame && frame->CanCenterHorizontally();
}

bool TfrmEditor::CanCenterVertical() const
{
    const TfraSequenceEditor* frame = fraSequenceEditorContainer->Frame();
    return frame && frame->CanCenterVertically();
}

bool TfrmEditor::CanDeleteFlightPathPoint() const
{
    const TfraSequenceEditor* frame = fraSequenceEditorContainer->Frame();
    return frame && frame->CanDeleteFlightPathPoint();
}

void TfrmEditor::CenterHorizontal()
{
    if (TfraSequenceEditor* frame = fraSequenceEditorContainer->Frame())
        frame->CenterHorizontally();
}

void TfrmEditor::CenterVertical()
{
    if (TfraSequenceEditor* frame = fraSequenceEditorContainer->Frame())
        frame->CenterVertically();
}

void TfrmEditor::DeleteFlightPathPoint()
{
    if (TfraSequenceEditor* frame = fraSequenceEditorContainer->Frame())
        frame->DeleteFlightPathPoint();
}

void TfrmEditor::RefreshSequenceList()
{
    fraSequenceList->Refresh();
}

void TfrmEditor::CommitPendingEdits()
{
    // Ends editing in the property area, so a value still being typed is committed before a
    // command acts on the data.
    fraSeqPropertyEditorContainer->EndEditing();
}

void TfrmEditor::RefreshPropertyGrid()
{
    fraSeqPropertyEditorContainer->Refresh();
}

void TfrmEditor::RefreshStatus()
{
    // With no data module or no project, the caption is built from a null name, and the old panels
    // are removed without adding new ones.
    const TScreenSaverProject* project = FData ? FData->Project() : nullptr;
    const std::string name = project ? project->Name() : std::string();
    setWindowTitle(QString::fromStdString(EditorCaption(project ? &name : nullptr)));
    // The panels are deleted and created again on each call, taking as many texts as StatusTexts
    // returns.
    for (QLabel* panel : FStatusPanels) {
        statusBar()->removeWidget(panel);
        delete panel;
    }
    FStatusPanels.clear();
    if (!project)
        return;
    // The four figures are the sequence count, the overall duration, the total size of the media
    // files and the zoom factor.
    const TStatusFigures figures{project->Sequences().Count(), project->OverallDuration(),
                                 project->MediaManager().TotalFileSize(), FData->ZoomFactor()};
    for (const std::string& text : StatusTexts(figures, DecimalSeparator().toStdString())) {
        auto* panel = new QLabel(QString::fromStdString(text));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        // Half as wide again as its text, so the figures can grow.
        panel->setMinimumWidth(statusBar()->fontMetrics().horizontalAdvance(panel->text()) * 3 / 2);
        statusBar()->addWidget(panel);
        FStatusPanels.push_back(panel);
    }
}

// The labels' current texts, in the order they were added.
std::vector<QString> TfrmEditor::StatusPanelTexts() const
{
    std::vector<QString> texts;
    for (const QLabel* panel : FStatusPanels)
        texts.push_back(panel->text());
    return texts;
}

void TfrmEditor::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open. Without a data module, the window closes without
    // asking.
    if (FData && !FData->ConfirmDiscardChanges()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace nocteva
