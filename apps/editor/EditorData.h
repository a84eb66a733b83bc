#pragma once
// The editor's data module: it owns the open project, the selection, the
// zoom factor and every user command as an action with its enable rule.
// Every change goes through it; after each it refreshes the views by a fixed
// protocol. Views and dialogs are reached through interfaces, so the whole
// module runs in tests without a screen.

#include "apps/editor/EditorRecentFiles.h"
#include "apps/editor/EditorRules.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;

namespace nocteva {

class TGUITranslator;
class TPersonalInfo;
class TProgressSink;
class TScreenSaverProject;
class TSequence;
class TEditorUndo;

// What the data module asks of the window that shows the views.
class TEditorViews {
public:
    virtual ~TEditorViews() = default;
    // The visual editor of the current sequence, built anew at the zoom.
    virtual void RefreshSequenceEditor() = 0;
    virtual void RefreshSequenceList() = 0;
    virtual void RefreshPropertyGrid() = 0;
    // Caption and status bar.
    virtual void RefreshStatus() = 0;
    // Frees the visual editor without building another.
    virtual void ReleaseSequenceEditor() = 0;
    // What the visual editor of the current sequence can do now.
    virtual bool CanCenterHorizontal() const { return false; }
    virtual bool CanCenterVertical() const { return false; }
    virtual bool CanDeleteFlightPathPoint() const { return false; }
    // Commits what the user typed into a view but did not commit yet, before
    // a command runs.
    virtual void CommitPendingEdits() {}
    virtual void CenterHorizontal() {}
    virtual void CenterVertical() {}
    virtual void DeleteFlightPathPoint() {}
};

// The file dialogs of the editor.
enum class TEditorFileDialog { OpenProject, SaveProject, SaveScreenSaver, SaveInstaller, OpenMovie, OpenPicture };

// The dialogs and windows the commands open. The program sets the real ones;
// tests answer in their place. Each returns whether the user confirmed.
struct TEditorDialogs {
    // The chosen file, empty when cancelled; SUGGESTED is the file name the
    // save dialogs start with.
    std::function<std::string(TEditorFileDialog dialog, const std::string& suggested)> ChooseFile;
    std::function<bool(TPersonalInfo& info)> EditPersonalInfo;
    std::function<bool(TScreenSaverProject& project, bool showCancel)> EditScreenSaverOptions;
    // The particle-wave chooser for a new particle-wave sequence.
    std::function<bool(TSequence& sequence)> ChooseWave;
    // Plays the project, or only the sequence at SEQUENCEINDEX (>= 0), modally.
    std::function<void(TScreenSaverProject& project, int sequenceIndex)> Preview;
    std::function<void()> ShowAbout;
    // Opens a document with the desktop's program for it; false when it could not.
    std::function<bool(const std::string& fileName)> OpenDocument;
    // Called after the screensaver was installed (the window minimises).
    std::function<void()> AfterInstall;
    // Closes the main window, which asks before losing changes; without it
    // quitting asks here and ends the event loop.
    std::function<void()> CloseMainWindow;
    // A watcher of a long operation (opening, saving, building,
    // installing), named by CAPTIONKEY, expected to move TOTAL bytes (read
    // when opening, written otherwise). Each of them may be stopped safely.
    // None: the operation runs unwatched.
    std::function<std::unique_ptr<TProgressSink>(const std::string& captionKey, std::int64_t total, bool reading)>
        Progress;
};

// The keys of the actions that have one, from the desktop's standard keys
// where there is one: new, open, save, save as, quit, delete sequence,
// undo, redo, preview, enlarge and reduce the display.
QList<QKeySequence> EditorShortcuts(TEditorAction action);

class TdatEditor : public QObject {
public:
    // Loads the personal data from the settings store. VIEWS and DIALOGS
    // stay owned by the caller and must outlive the module.
    TdatEditor(TEditorViews& views, TEditorDialogs dialogs, QObject* parent = nullptr);
    ~TdatEditor() override;

    // The start of the program: asks for the personal data when there are
    // none, then opens the project file named on the command line (if any).
    void Start(const std::string& projectFile);

    TPersonalInfo& PersonalInfo() const { return *FPersonalInfo; }
    TScreenSaverProject* Project() const { return FProject.get(); }
    int CurrentSequenceIndex() const { return FCurrentSequenceIndex; }
    TSequence* CurrentSequence() const;
    double ZoomFactor() const { return FZoomFactor; }
    TEditorState State() const;

    QAction* Action(TEditorAction action) const { return FActions[static_cast<std::size_t>(action)]; }
    // Runs an action's command as its menu item does (a disabled one too);
    // an error that escapes it is shown.
    void Execute(TEditorAction action);
    // Sets every action's enabled state from the rules.
    void UpdateActions();

    void SetCurrentSequenceIndex(int index);
    void MarkModified();
    void MarkModifiedAndRefresh();
    void RefreshViews();
    void RefreshSequenceEditor();
    void RefreshSequenceList();
    void RefreshPropertyGrid();
    void RefreshStatus();
    void ReleaseSequenceEditor();
    // The property grid is rebuilt once the event being handled is over.
    void PostPropertyGridRefresh();
    void MoveSequence(int fromIndex, int toIndex);

    // An edit of the selected sequence made in many small changes (a drag in
    // the visual editor): one undo step from BeginEdit to EndEdit, however
    // often MarkModified is called in between. Pairs may nest.
    void BeginEdit();
    void EndEdit();
    TEditorUndo& UndoStack() const { return *FUndo; }
    void OpenProjectFile(const std::string& fileName);

    // The projects opened or saved last, newest first.
    const std::vector<std::string>& RecentFiles() const { return FRecentFiles.Files(); }
    // Opens the INDEXth of them after asking to discard changes; a file
    // that is gone is dropped from the list with a message.
    void OpenRecentFile(int index);

    // True when nothing would be lost, or the user agreed to lose it.
    bool ConfirmDiscardChanges();
    // The file dialog's choice through the dialogs given at creation; empty
    // when cancelled or when there is no such dialog.
    std::string ChooseFile(TEditorFileDialog dialog, const std::string& suggested);

    TGUITranslator* gtDatamodTranslator;

private:
    void Run(TEditorAction action);
    void NewProject();
    void OpenProject();
    void SaveProject();
    void SaveProjectAs();
    void SaveProjectFile();
    void CompileSaver();
    void CompileInstaller();
    void InstallSaver();
    void Quit();
    void InsertPicture(bool logo);
    void InsertMovie();
    void InsertNew(std::unique_ptr<TSequence> sequence);
    void InsertWave();
    void CloneSequence();
    void DeleteSequence();
    void MoveCurrent(int delta);
    void Zoom(double zoom);
    void Preview(bool currentOnly);
    void ScreensaverOptions();
    void EditPersonalInfo();
    void ShowManual();
    void UndoRedo(bool undo);
    void CloseProject();
    void CreateProject();
    // Whether the project may be built: saved, unchanged and not empty;
    // otherwise the message of the action is shown.
    bool ReadyToBuild(const char* saveFirstKey);
    // Runs WORK watched by the progress dialog (when there is one).
    void WithProgress(const char* captionKey, std::int64_t total, bool reading, const std::function<void()>& work);
    // Runs WORK; an error that escapes it is shown, a stop by the user is not.
    void Guarded(const std::function<void()>& work);
    void RememberFile(const std::string& fileName);

    TEditorViews& FViews;
    TEditorDialogs FDialogs;
    std::unique_ptr<TPersonalInfo> FPersonalInfo;
    std::unique_ptr<TScreenSaverProject> FProject;
    int FCurrentSequenceIndex = -1;
    double FZoomFactor = 1.0;
    std::array<QAction*, EditorActionCount> FActions{};
    bool FGridRefreshPosted = false;
    std::unique_ptr<TEditorUndo> FUndo;
    TRecentFiles FRecentFiles;
};

// BeginEdit and EndEdit of the data module for a scope.
class TEditorEditScope {
public:
    explicit TEditorEditScope(TdatEditor& data) : FData(data) { FData.BeginEdit(); }
    ~TEditorEditScope() { FData.EndEdit(); }
    TEditorEditScope(const TEditorEditScope&) = delete;
    TEditorEditScope& operator=(const TEditorEditScope&) = delete;

private:
    TdatEditor& FData;
};

// The key of the user's own data in the settings store.
inline constexpr const char* PersonalInfoRegistryKey = "Software\\Karvelo\\Nocteva\\CurrentUserInfo";

// System/Manual/Nocteva.html beside the program.
std::string ManualFileName();

} // namespace nocteva
