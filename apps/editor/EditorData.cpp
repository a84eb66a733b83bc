/*
 * Holds the open screensaver project, its undo history, the user's personal info and the
 * recent-file list, and turns every editor command into changes to them. The constructor makes one
 * QAction per editor action. A triggered action runs Execute, which commits pending view edits,
 * runs the command through Guarded so that failures become a message box, and then re-enables the
 * actions from a State snapshot. Each structural edit is wrapped in a TUndoStep, while edits
 * reported afterwards go through MarkModified and SetCurrentSequenceIndex, which compare the
 * sequence with a baseline copy. Views and dialogs are reached through TEditorViews and the
 * optional callbacks in TEditorDialogs; where a callback is empty, its step is skipped. Long steps
 * release the sequence editor, run under a wait cursor and an optional progress sink, and refresh
 * the views whether they succeed or fail.
 */
#include "apps/editor/EditorData.h"

#include "apps/editor/EditorUndo.h"

#include "core/model/MediaManager.h"
#include "core/persistence/PropertyBag.h"
#include "core/persistence/ReadFailure.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/SetupInstall.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Fonts.h"
#include "core/platform/Progress.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/FormTables.h"
#include "core/translation/GUITranslator.h"
#include "core/translation/MessageRoutines.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTimer>

#include <exception>
#include <filesystem>

namespace nocteva {

namespace {

// Errors the property bag reports while loading or saving are passed over:
// a damaged file loads as far as it can be read.
void IgnoreBagError(TPropertyBag&, std::uint8_t, const std::string&) {}

// The hourglass for the whole application while a long step runs.
class TWaitCursor {
public:
    // Sets the cursor only when the application object is a QGuiApplication, so a console-only
    // QCoreApplication, or no application at all, is left untouched; the destructor checks the
    // same way, so each override is paired with one restore.
    TWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
    // Copying is deleted so that one wait cursor can never be restored twice.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Drops leading and trailing bytes up to and including the space (control characters as well as
// blanks); the unsigned cast keeps bytes above 127. Example: "\t Smith \n" gives "Smith", and a
// string of blanks gives "".
std::string Trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

// One undo step around an edit of the project.
class TUndoStep {
public:
    // Opens the undo step at once. The destructor ends it unless Cancel was called, so an early
    // return or an exception after construction still ends the step with whatever had changed by
    // then.
    TUndoStep(TEditorUndo& undo, TScreenSaverProject& project, const int& selection)
        : FUndo(undo), FProject(project), FSelection(selection)
    {
        FUndo.Begin(FProject, FSelection);
    }
    ~TUndoStep()
    {
        if (!FCancelled)
            FUndo.End(FProject, FSelection);
    }
    // After Cancel the destructor does nothing, so the step is neither ended nor cancelled twice.
    void Cancel()
    {
        FCancelled = true;
        FUndo.Cancel(FProject);
    }
    TUndoStep(const TUndoStep&) = delete;
    TUndoStep& operator=(const TUndoStep&) = delete;

private:
    TEditorUndo& FUndo;
    TScreenSaverProject& FProject;
    // A reference to the editor's selection, so End sees the index as it stands when the scope
    // closes, for example the inserted sequence's index; the step must not outlive the editor.
    const int& FSelection;
    bool FCancelled = false;
};

} // namespace

// The manual's path is fixed relative to the program folder.
std::string ManualFileName()
{
    return ProgramFolder() + "/System/Manual/Nocteva.html";
}

// Each action is stored at the index of its enum value and captures that value, so a trigger
// reaches Execute with its own action.
TdatEditor::TdatEditor(TEditorViews& views, TEditorDialogs dialogs, QObject* parent)
    : QObject(parent),
      gtDatamodTranslator(CreateFormTranslator(this, "TdatEditor", "gtDatamodTranslator")),
      FViews(views),
      FDialogs(std::move(dialogs)),
      FPersonalInfo(std::make_unique<TPersonalInfo>()),
      FUndo(std::make_unique<TEditorUndo>())
{
    setObjectName(QStringLiteral("datEditor"));
    for (const TEditorActionInfo& info : EditorActions()) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(info.Name));
        action->setShortcuts(EditorShortcuts(info.Action));
        const TEditorAction which = info.Action;
        connect(action, &QAction::triggered, this, [this, which] { Execute(which); });
        FActions[static_cast<std::size_t>(info.Action)] = action;
    }
    // A change of language gives Undo and Redo their plain captions.
    gtDatamodTranslator->OnTranslate = [this](TGUITranslator&) { UpdateActions(); };
    // Translate runs UpdateActions through OnTranslate, which is why the actions are created
    // before this call.
    gtDatamodTranslator->Translate();
    // Personal info comes from the current user's registry key, and the recent files are loaded
    // before the first UpdateActions.
    FPersonalInfo->LoadFromRegistry(PersonalInfoRegistryKey, TRootKey::CurrentUser);
    FRecentFiles.Load();
    UpdateActions();
}

// Actions not listed in the switch get no shortcut. Example for Redo: a theme that offers only
// Ctrl+Shift+Z yields Ctrl+Shift+Z, then Ctrl+Y; a theme with none yields Ctrl+Y, then
// Ctrl+Shift+Z, with no duplicate.
QList<QKeySequence> EditorShortcuts(TEditorAction action)
{
    using A = TEditorAction;
    // The desktop's keys; where its theme has none, the common one.
    const auto standard = [](QKeySequence::StandardKey key, const char* common) {
        QList<QKeySequence> keys = QKeySequence::keyBindings(key);
        if (keys.isEmpty())
            keys << QKeySequence(QString::fromLatin1(common), QKeySequence::PortableText);
        return keys;
    };
    // The keys users expect from other programs as well, after the theme's.
    const auto withCommon = [](QList<QKeySequence> keys, std::initializer_list<const char*> common) {
        for (const char* text : common) {
            const QKeySequence key(QString::fromLatin1(text), QKeySequence::PortableText);
            // The comparison uses whole key sequences, so a common key already supplied by the
            // theme is not added a second time.
            if (!keys.contains(key))
                keys << key;
        }
        return keys;
    };
    switch (action) {
    case A::acNew: return standard(QKeySequence::New, "Ctrl+N");
    case A::acOpenProject: return standard(QKeySequence::Open, "Ctrl+O");
    case A::acSaveProject: return standard(QKeySequence::Save, "Ctrl+S");
    case A::acSaveProjectAs: return standard(QKeySequence::SaveAs, "Ctrl+Shift+S");
    case A::acQuit: return standard(QKeySequence::Quit, "Ctrl+Q");
    case A::acDeleteSequence: return standard(QKeySequence::Delete, "Del");
    case A::acUndo: return standard(QKeySequence::Undo, "Ctrl+Z");
    case A::acRedo: return withCommon(standard(QKeySequence::Redo, "Ctrl+Y"), {"Ctrl+Y", "Ctrl+Shift+Z"});
    // acZoomOut enlarges (its English text reads "Zoom In"), acZoomIn makes
    // the area smaller. Ctrl+= is Ctrl++ without Shift on most layouts.
    case A::acZoomOut: return withCommon(standard(QKeySequence::ZoomIn, "Ctrl++"), {"Ctrl++", "Ctrl+="});
    case A::acZoomIn: return withCommon(standard(QKeySequence::ZoomOut, "Ctrl+-"), {"Ctrl+-"});
    // The preview keys are fixed and do not depend on the desktop theme.
    case A::acPreview: return {QKeySequence(Qt::Key_F5)};
    case A::acPreviewSequence: return {QKeySequence(Qt::SHIFT | Qt::Key_F5)};
    default: return {};
    }
}

TdatEditor::~TdatEditor()
{
    // The views may still ask for the project while the window goes.
    FCurrentSequenceIndex = -1;
}

// A blank last name, including one of spaces only, shows the hint; the info is saved only when the
// dialog reports acceptance. A start file that fails to open shows its message, and the editor
// continues without a project.
void TdatEditor::Start(const std::string& projectFile)
{
    if (Trimmed(FPersonalInfo->LastName).empty()) {
        MessageBoxText("", "msgUserSettingsNotEntered", mbOK);
        if (FDialogs.EditPersonalInfo && FDialogs.EditPersonalInfo(*FPersonalInfo))
            FPersonalInfo->SaveToRegistry(PersonalInfoRegistryKey, TRootKey::CurrentUser);
    }
    FCurrentSequenceIndex = -1;
    FZoomFactor = 1.0;
    if (!projectFile.empty()) {
        Guarded([&] { OpenProjectFile(projectFile); });
    }
    UpdateActions();
}

// Returns null without a project or for an index outside 0..Count-1; with no sequences Count-1 is
// -1, so every index fails.
TSequence* TdatEditor::CurrentSequence() const
{
    if (!FProject || FCurrentSequenceIndex < 0 || FCurrentSequenceIndex > FProject->Sequences().Count() - 1)
        return nullptr;
    return FProject->Sequences().Items(FCurrentSequenceIndex);
}

// A snapshot for ActionEnabled; without a project the count is 0 and NeedsSaving is false.
TEditorState TdatEditor::State() const
{
    TEditorState state;
    state.HasProject = FProject != nullptr;
    state.NeedsSaving = FProject && FProject->NeedsSaving();
    state.SequenceCount = FProject ? FProject->Sequences().Count() : 0;
    state.CurrentSequenceIndex = FCurrentSequenceIndex;
    state.ZoomFactor = FZoomFactor;
    state.CanCenterHorizontal = FViews.CanCenterHorizontal();
    state.CanCenterVertical = FViews.CanCenterVertical();
    state.CanDeleteFlightPathPoint = FViews.CanDeleteFlightPathPoint();
    state.CanUndo = FUndo->CanUndo();
    state.CanRedo = FUndo->CanRedo();
    return state;
}

// Without a step key, or without a project, Undo and Redo show the translator's caption
// "ROOT.<action name>.Caption"; otherwise the caption key is formatted with the translated step
// key.
void TdatEditor::UpdateActions()
{
    const TEditorState state = State();
    for (const TEditorActionInfo& info : EditorActions())
        Action(info.Action)->setEnabled(ActionEnabled(info.Action, state));
    // Undo and Redo name the step they would take.
    const auto name = [this](TEditorAction action, const char* captionKey, const std::string& stepKey) {
        const std::string text = stepKey.empty() ? gtDatamodTranslator->TranslateItem(
                                                       std::string("ROOT.") + EditorActionInfo(action).Name + ".Caption")
                                                 : FormatText(captionKey, {TranslateText(stepKey)});
        Action(action)->setText(QString::fromStdString(text));
    };
    name(TEditorAction::acUndo, "capUndoStep", FProject ? FUndo->UndoStepKey() : std::string());
    name(TEditorAction::acRedo, "capRedoStep", FProject ? FUndo->RedoStepKey() : std::string());
}

// Pending view edits are committed first, so a value still being typed belongs to the project
// before, for example, a save. The actions are updated even after a failure.
void TdatEditor::Execute(TEditorAction action)
{
    FViews.CommitPendingEdits();
    Guarded([&] { Run(action); });
    UpdateActions();
}

// Only EAbort and std::exception are caught here; other thrown types leave this method.
void TdatEditor::Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const EAbort&) {
        // Stopped by the user: everything stays as it was, nothing to say.
    } catch (const std::exception& e) {
        // The work stops where it failed; the project keeps the state it
        // reached.
        ApplicationMessageBox(e.what(), ApplicationTitle(), mbOK | mbIconError);
    }
}

// Action values that are not listed in the switch do nothing.
void TdatEditor::Run(TEditorAction action)
{
    using A = TEditorAction;
    switch (action) {
    case A::acNew: NewProject(); break;
    case A::acOpenProject: OpenProject(); break;
    case A::acSaveProject: SaveProject(); break;
    case A::acSaveProjectAs: SaveProjectAs(); break;
    case A::acCompileSaver: CompileSaver(); break;
    case A::acCompileInstaller: CompileInstaller(); break;
    case A::acInstallSaver: InstallSaver(); break;
    case A::acQuit: Quit(); break;
    case A::acNewPictureSequence: InsertPicture(false); break;
    case A::acNewLogoSequence: InsertPicture(true); break;
    case A::acNewMovieSequence: InsertMovie(); break;
    case A::acNewScrollTextSequence: InsertNew(std::make_unique<TScrollTextSequence>()); break;
    case A::acInsertFlyingText: InsertNew(std::make_unique<TFlyingTextSequence>()); break;
    case A::acNewPSSSSequence: InsertWave(); break;
    case A::acInsertPauseSequence: InsertNew(std::make_unique<TPauseSequence>()); break;
    case A::acInsertEmptySequence: InsertNew(std::make_unique<TEmptyPageSequence>()); break;
    case A::acCloneSequence: CloneSequence(); break;
    case A::acDeleteSequence: DeleteSequence(); break;
    case A::acMoveSequenceUp: MoveCurrent(-1); break;
    case A::acMoveSequenceDown: MoveCurrent(+1); break;
    case A::acCenter: {
        // Both directions are one step to undo.
        const TEditorEditScope scope(*this);
        FViews.CenterHorizontal();
        FViews.CenterVertical();
        break;
    }
    case A::acCenterHorizontal: FViews.CenterHorizontal(); break;
    case A::acCenterVertical: FViews.CenterVertical(); break;
    case A::acDeleteFlightPathPoint: FViews.DeleteFlightPathPoint(); break;
    // acZoomOut enlarges and acZoomIn reduces, as the shortcut comment says.
    case A::acZoomOut: Zoom(EnlargedZoom(FZoomFactor)); break;
    case A::acZoomIn: Zoom(ReducedZoom(FZoomFactor)); break;
    case A::acPreviewSequence: Preview(true); break;
    case A::acPreview: Preview(false); break;
    case A::acScreensaverOptions: ScreensaverOptions(); break;
    case A::acPersonalInfo: EditPersonalInfo(); break;
    case A::acShowManual: ShowManual(); break;
    case A::acAbout:
        if (FDialogs.ShowAbout)
            FDialogs.ShowAbout();
        break;
    case A::acUndo: UndoRedo(true); break;
    case A::acRedo: UndoRedo(false); break;
    }
}

// ---- state and refreshes

void TdatEditor::SetCurrentSequenceIndex(int index)
{
    // A change of the sequence left not reported yet still becomes its step.
    if (FProject && !FUndo->InEdit())
        FUndo->RecordBaselineChange(*FProject, FCurrentSequenceIndex);
    // The previous selection's pending change is recorded first; after the views refresh, outside
    // an open step, a new baseline is taken of the newly selected sequence, or of none when the
    // index is -1.
    FCurrentSequenceIndex = index;
    RefreshViews();
    if (!FUndo->InEdit())
        FUndo->TakeBaseline(FProject.get(), FCurrentSequenceIndex);
}

// Without a project only the status and actions refresh.
void TdatEditor::MarkModified()
{
    if (FProject) {
        FProject->SetModified(true);
        // An edit reported after the fact (the property grid): the selected
        // sequence against the copy taken before.
        if (!FUndo->InEdit())
            FUndo->RecordBaselineChange(*FProject, FCurrentSequenceIndex);
    }
    RefreshStatus();
}

// Opens a step and records the selected sequence at once, so the values before the coming edit are
// kept.
void TdatEditor::BeginEdit()
{
    if (!FProject)
        return;
    FUndo->Begin(*FProject, FCurrentSequenceIndex);
    FUndo->RecordChange(*FProject, FCurrentSequenceIndex);
}

// Does nothing when no step is open, so an EndEdit without a BeginEdit changes nothing.
void TdatEditor::EndEdit()
{
    if (!FProject || !FUndo->InEdit())
        return;
    FUndo->End(*FProject, FCurrentSequenceIndex);
    RefreshStatus();
}

// Refused without a project, while a step is open, or when there is nothing to take. The sequence
// editor is released before the sequences are replaced. The project is marked modified even when
// the undo returns to the saved state.
void TdatEditor::UndoRedo(bool undo)
{
    if (!FProject || FUndo->InEdit() || !(undo ? FUndo->CanUndo() : FUndo->CanRedo()))
        return;
    ReleaseSequenceEditor();
    const int selection = undo ? FUndo->Undo(*FProject) : FUndo->Redo(*FProject);
    FProject->SetModified(true);
    // Moves the selection to the index the undo history returns; this refreshes the views and
    // takes a new baseline.
    SetCurrentSequenceIndex(selection);
}

void TdatEditor::MarkModifiedAndRefresh()
{
    MarkModified();
    RefreshViews();
}

void TdatEditor::RefreshViews()
{
    // The visual editor first: it measures a movie of unknown length before
    // the property grid checks the sequence's values.
    RefreshSequenceEditor();
    RefreshSequenceList();
    RefreshPropertyGrid();
    RefreshStatus();
}

void TdatEditor::RefreshSequenceEditor()
{
    FViews.RefreshSequenceEditor();
}

void TdatEditor::RefreshSequenceList()
{
    FViews.RefreshSequenceList();
}

// Clearing the flag makes a refresh already posted do nothing when it fires.
void TdatEditor::RefreshPropertyGrid()
{
    FGridRefreshPosted = false;
    FViews.RefreshPropertyGrid();
}

void TdatEditor::RefreshStatus()
{
    FViews.RefreshStatus();
    UpdateActions();
}

void TdatEditor::ReleaseSequenceEditor()
{
    FViews.ReleaseSequenceEditor();
}

// Calls within one pass of the event loop coalesce into one refresh. Because the timer is tied to
// this object, the queued refresh is dropped if the editor is destroyed first.
void TdatEditor::PostPropertyGridRefresh()
{
    if (FGridRefreshPosted)
        return;
    FGridRefreshPosted = true;
    QTimer::singleShot(0, this, [this] {
        if (FGridRefreshPosted)
            RefreshPropertyGrid();
    });
}

// Move shifts the sequences in between, unlike Exchange; the selection follows the moved sequence
// to toIndex.
void TdatEditor::MoveSequence(int fromIndex, int toIndex)
{
    if (!FProject)
        return;
    TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
    FProject->Sequences().Move(fromIndex, toIndex);
    FUndo->RecordMove(fromIndex, toIndex);
    SetCurrentSequenceIndex(toIndex);
    MarkModified();
}

// True without a project or without changes; otherwise Yes/No with No as the default, so Enter
// keeps the changes.
bool TdatEditor::ConfirmDiscardChanges()
{
    if (FProject && FProject->Modified())
        return MessageBoxText("msgTitleAttention", "msgDiscardChanges", mbYesNo | mbIconQuestion | mbDefButton2) ==
               idYes;
    return true;
}

// An empty name means no dialog or a cancelled one, and every caller stops on it.
std::string TdatEditor::ChooseFile(TEditorFileDialog dialog, const std::string& suggested)
{
    return FDialogs.ChooseFile ? FDialogs.ChooseFile(dialog, suggested) : std::string();
}

// ---- projects

void TdatEditor::CloseProject()
{
    // The selection is cleared while the project still exists, so a pending change is recorded
    // before the history is cleared and the project freed.
    SetCurrentSequenceIndex(-1);
    FUndo->Clear();
    FProject.reset();
}

void TdatEditor::CreateProject()
{
    FProject = std::make_unique<TScreenSaverProject>();
    // The creator fields are filled from the current personal info.
    FProject->ScreenSaverInfo().SetCreatorInfo(FPersonalInfo.get());
}

// The old project is closed and the views are refreshed before the new one exists, so the views
// show nothing while the options dialog is open.
void TdatEditor::NewProject()
{
    if (!ConfirmDiscardChanges())
        return;
    CloseProject();
    RefreshViews();
    CreateProject();
    if (FDialogs.EditScreenSaverOptions)
        FDialogs.EditScreenSaverOptions(*FProject, false);
    // A new project is not modified: closing it untouched asks nothing.
    FProject->SetModified(false);
    // Clearing after the dialog keeps its choices out of the undo history.
    FUndo->Clear();
    RefreshViews();
}

void TdatEditor::OpenProject()
{
    if (!ConfirmDiscardChanges())
        return;
    const std::string fileName = ChooseFile(TEditorFileDialog::OpenProject, {});
    if (fileName.empty())
        return;
    OpenProjectFile(fileName);
}

// The file size only scales the progress, and 0 is passed when it cannot be read. Callers other
// than OpenProject and OpenRecentFile, such as Start, do not ask about discarding changes first.
void TdatEditor::OpenProjectFile(const std::string& fileName)
{
    TWaitCursor wait;
    // Read first: a file that cannot be opened (or whose opening is
    // stopped) leaves the open project as it was.
    auto project = std::make_unique<TScreenSaverProject>();
    std::error_code noSize;
    const auto size = std::filesystem::file_size(fileName, noSize);
    try {
        WithProgress("capProgressOpen", noSize ? 0 : static_cast<std::int64_t>(size), true,
                     [&] { project->LoadProject(fileName, IgnoreBagError); });
    } catch (const EAbort&) {
        throw;
    } catch (const EFOpenError&) {
        throw; // names the file itself
    } catch (const Exception& e) {
        // One line, as the tool says it: the file, the place, what is wrong.
        throw Exception(FileReadFailureMessage(fileName, e));
    }
    // Reached only after a complete load: the old project is closed, the history cleared, and the
    // selection reset, which also takes a baseline with no sequence.
    CloseProject();
    FProject = std::move(project);
    FUndo->Clear();
    SetCurrentSequenceIndex(-1);
    RememberFile(fileName);
}

// Progress is measured by the total media file size. An exception skips RememberFile, so only
// saved files enter the recent list.
void TdatEditor::SaveProjectFile()
{
    // Saving keeps the undo steps and the media and fonts they may bring back.
    const TEditorUndo::TSaveGuard guard(*FUndo, *FProject);
    // The project is written beside its file and takes its place when
    // complete: stopping leaves the file as it was.
    WithProgress("capProgressSave", FProject->MediaManager().TotalFileSize(), false,
                 [&] { FProject->SaveProject(IgnoreBagError); });
    RememberFile(FProject->ProjectFileName());
}

// Without a progress callback, or when it returns no sink, the work runs plainly.
void TdatEditor::WithProgress(const char* captionKey, std::int64_t total, bool reading,
                              const std::function<void()>& work)
{
    std::unique_ptr<TProgressSink> sink;
    if (FDialogs.Progress)
        sink = FDialogs.Progress(captionKey, total, reading);
    if (!sink) {
        work();
        return;
    }
    // The scope is declared after the sink, so it ends before the sink is destroyed.
    const TProgressScope scope(*sink);
    work();
}

void TdatEditor::RememberFile(const std::string& fileName)
{
    // Saved immediately, so the list survives even when the editor does not close normally.
    FRecentFiles.Add(fileName);
    FRecentFiles.Save();
}

// Pending edits are committed before the question, so they count toward Modified.
void TdatEditor::OpenRecentFile(int index)
{
    if (index < 0 || index >= static_cast<int>(FRecentFiles.Files().size()))
        return;
    FViews.CommitPendingEdits();
    if (!ConfirmDiscardChanges())
        return;
    const std::string fileName = FRecentFiles.Files()[static_cast<std::size_t>(index)];
    std::error_code ignored;
    // A file that no longer exists is dropped from the list, which is saved at once, and a hint
    // names it.
    if (!std::filesystem::is_regular_file(fileName, ignored)) {
        FRecentFiles.Remove(fileName);
        FRecentFiles.Save();
        ApplicationMessageBox(FormatText("msgRecentFileMissing", {fileName}), TranslateText("msgTitleHint"),
                              mbOK | mbIconWarning);
        return;
    }
    Guarded([&] { OpenProjectFile(fileName); });
    UpdateActions();
}

void TdatEditor::SaveProject()
{
    if (!FProject)
        return;
    // A project with no file yet goes through Save As.
    if (!FProject->HasFile()) {
        SaveProjectAs();
        return;
    }
    TWaitCursor wait;
    // The visual editor is released before writing and refreshed on both paths; a failure is
    // rethrown to Guarded.
    ReleaseSequenceEditor();
    try {
        SaveProjectFile();
    } catch (...) {
        // Stopped or failed: the visual editor shows the selection again.
        RefreshViews();
        throw;
    }
    RefreshViews();
}

void TdatEditor::SaveProjectAs()
{
    if (!FProject)
        return;
    const std::string fileName = ChooseFile(TEditorFileDialog::SaveProject, SafeScreenSaverBaseName(FProject->Name()));
    if (fileName.empty())
        return;
    TWaitCursor wait;
    ReleaseSequenceEditor();
    // The name is the file name without its last extension; the file is
    // always written with ".psc".
    const std::string previousName = FProject->Name();
    // SetFileName changes the name and the folder, so both are kept to restore them on failure.
    const std::string previousFolder = FProject->Folder();
    FProject->SetFileName(fileName);
    try {
        SaveProjectFile();
    } catch (...) {
        // A file that could not be written leaves the project named as before.
        FProject->SetName(previousName);
        FProject->SetFolder(previousFolder);
        RefreshViews();
        throw;
    }
    RefreshViews();
}

// Callers check FProject first; this needs a project that is saved and has at least one sequence.
bool TdatEditor::ReadyToBuild(const char* saveFirstKey)
{
    if (FProject->NeedsSaving()) {
        MessageBoxText("", saveFirstKey, mbOK);
        return false;
    }
    if (FProject->Sequences().Count() == 0) {
        MessageBoxText("", "msgAtLeastOneSequence", mbOK);
        return false;
    }
    return true;
}

// Builds the screensaver into the chosen file; progress is scaled by the expected build size.
void TdatEditor::CompileSaver()
{
    if (!FProject || !ReadyToBuild("msgSaveProjectBeforeCreatingSaver"))
        return;
    const std::string fileName = ChooseFile(TEditorFileDialog::SaveScreenSaver, SafeScreenSaverBaseName(FProject->Name()));
    if (fileName.empty())
        return;
    TWaitCursor wait;
    ReleaseSequenceEditor();
    try {
        WithProgress("capProgressBuildSaver", ExpectedBuildSize(*FProject, false), false,
                     [&] { BuildScreenSaver(*FProject, fileName); });
    } catch (...) {
        RefreshViews();
        throw;
    }
    RefreshViews();
}

// The suggestion is the setup file name derived from the project's safe base name.
void TdatEditor::CompileInstaller()
{
    if (!FProject || !ReadyToBuild("msgSaveProjectBeforeCreatingSaverInstaller"))
        return;
    const std::string fileName = ChooseFile(TEditorFileDialog::SaveInstaller, SetupFileSuggestion(SafeScreenSaverBaseName(FProject->Name())));
    if (fileName.empty())
        return;
    TWaitCursor wait;
    ReleaseSequenceEditor();
    // The screensaver goes straight into the setup program: no temporary
    // screensaver file is needed.
    try {
        WithProgress("capProgressBuildInstaller", ExpectedBuildSize(*FProject, true), false,
                     [&] { BuildSetupFromProject(*FProject, fileName); });
    } catch (...) {
        RefreshViews();
        throw;
    }
    RefreshViews();
}

// The name comes from an input box prefilled with the project name and is trimmed before use, both
// for the file and for the registration.
void TdatEditor::InstallSaver()
{
    if (!FProject || !ReadyToBuild("msgSaveProjectBeforeInstallingSaver"))
        return;
    std::string name = FProject->Name();
    if (!InputQueryText("msgTitleInstallSaver", "msgEnterScreensaverName", name))
        return;
    TWaitCursor wait;
    ReleaseSequenceEditor();
    try {
        // The user's screensaver folder, under the name the setup program
        // would give it.
        std::filesystem::create_directories(ScreenSaversFolder());
        const std::string target = InstalledScreenSaverFileName(Trimmed(name));
        WithProgress("capProgressInstall", ExpectedBuildSize(*FProject, false), false,
                     [&] { BuildScreenSaver(*FProject, target); });
        EnterInstalledScreenSaver(target, Trimmed(name), true);
    } catch (...) {
        RefreshViews();
        throw;
    }
    RefreshViews();
    // AfterInstall runs only when building and registering succeeded.
    if (FDialogs.AfterInstall)
        FDialogs.AfterInstall();
}

// With a close callback, the window's own closing handles unsaved changes; otherwise the question
// is asked here before quitting.
void TdatEditor::Quit()
{
    if (FDialogs.CloseMainWindow)
        FDialogs.CloseMainWindow();
    else if (ConfirmDiscardChanges())
        QCoreApplication::quit();
}

// ---- sequences

void TdatEditor::InsertPicture(bool logo)
{
    if (!FProject)
        return;
    const std::string fileName = ChooseFile(TEditorFileDialog::OpenPicture, {});
    if (fileName.empty())
        return;
    // Stays -1 when adding throws, so the handler below removes only a sequence that was actually
    // added.
    int index = -1;
    TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
    try {
        index = logo ? FProject->AddLogoSequence(FCurrentSequenceIndex, fileName)
                     : FProject->AddPictureSequence(FCurrentSequenceIndex, fileName);
        // The static_cast relies on the added sequence being a media sequence.
        auto* sequence = static_cast<TMediaSequence*>(FProject->Sequences().Items(index));
        const TPicture& picture = sequence->Picture();
        // A logo larger than the screen in either dimension is refused; for example, 2000×500 on a
        // 1920×1080 screen.
        if (logo && (picture.Width > FProject->ScreenSaverInfo().ScreenWidth() ||
                     picture.Height > FProject->ScreenSaverInfo().ScreenHeight())) {
            MessageBoxText("msgTitleAttention", "msgLogoTooBig", mbOK | mbIconWarning);
            // The project stays as it was.
            FProject->DeleteSequence(index);
            step.Cancel();
            return;
        }
        FUndo->RecordInsert(*FProject, index);
        SetCurrentSequenceIndex(index);
        MarkModified();
    } catch (const EInvalidGraphic&) {
        if (index >= 0) {
            FProject->DeleteSequence(index);
            step.Cancel();
            SetCurrentSequenceIndex(-1);
        }
        MessageBoxText("msgTitleError", "msgImageFileError", mbOK | mbIconError);
    }
}

// No handler here: a failure ends the step through its destructor and reaches Guarded.
void TdatEditor::InsertMovie()
{
    if (!FProject)
        return;
    const std::string fileName = ChooseFile(TEditorFileDialog::OpenMovie, {});
    if (fileName.empty())
        return;
    TWaitCursor wait;
    TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
    const int index = FProject->AddMovieSequence(FCurrentSequenceIndex, fileName);
    FUndo->RecordInsert(*FProject, index);
    SetCurrentSequenceIndex(index);
    MarkModified();
}

// The new sequence goes in at the current index. Text sequences are renamed and their font
// resolved before insertion, so the recorded insert holds the final values.
void TdatEditor::InsertNew(std::unique_ptr<TSequence> sequence)
{
    if (!FProject)
        return;
    if (auto* text = dynamic_cast<TTextSequence*>(sequence.get())) {
        // The kinds' default name is German; the user's language names
        // what the user inserts.
        text->SetName(TranslateText("dicNewSequence"));
        // Drawn in the desktop's sans-serif where the designed font is not
        // installed, and named so, so that the grid shows what is drawn.
        text->Font.Name = InstalledFontFamily(text->Font.Name);
    }
    TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
    const int index = FProject->InsertSequence(FCurrentSequenceIndex, std::move(sequence));
    FUndo->RecordInsert(*FProject, index);
    SetCurrentSequenceIndex(index);
    MarkModified();
}

// With no ChooseWave callback a default wave is inserted; a cancelled choice inserts nothing.
void TdatEditor::InsertWave()
{
    if (!FProject)
        return;
    auto sequence = std::make_unique<TPSSSWaveSequence>();
    if (FDialogs.ChooseWave && !FDialogs.ChooseWave(*sequence))
        return;
    InsertNew(std::move(sequence));
}

// The clone goes through InsertNew, so a cloned text sequence takes the default new name and has
// its font resolved again.
void TdatEditor::CloneSequence()
{
    const TSequence* current = CurrentSequence();
    if (!current)
        return;
    InsertNew(current->CloneAs<TSequence>());
}

// The deletion is recorded before the sequence goes, so the step can restore it.
void TdatEditor::DeleteSequence()
{
    if (!CurrentSequence())
        return;
    if (MessageBoxText("msgTitleAttention", "msgReallyDeleteSequence", mbYesNo | mbIconQuestion | mbDefButton2) !=
        idYes)
        return;
    ReleaseSequenceEditor();
    TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
    FUndo->RecordDelete(*FProject, FCurrentSequenceIndex);
    FProject->DeleteSequence(FCurrentSequenceIndex);
    // Media and fonts only this sequence used stay with the undo step.
    FUndo->RemoveUnused(*FProject);
    // Clamps the selection: deleting index 2 of three leaves index 1, and deleting the only
    // sequence leaves -1. It is set directly; MarkModifiedAndRefresh refreshes the views.
    if (FCurrentSequenceIndex > FProject->Sequences().Count() - 1)
        FCurrentSequenceIndex = FProject->Sequences().Count() - 1;
    MarkModifiedAndRefresh();
}

void TdatEditor::MoveCurrent(int delta)
{
    if (!FProject)
        return;
    const int from = FCurrentSequenceIndex;
    const int to = from + delta;
    // Both ends must be in range: with three sequences, from 2 and delta +1 gives 3 and is
    // refused.
    if (from < 0 || to < 0 || from >= FProject->Sequences().Count() || to >= FProject->Sequences().Count())
        return;
    TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
    FProject->Sequences().Exchange(from, to);
    FUndo->RecordMove(from, to); // neighbours: the exchange is a move
    SetCurrentSequenceIndex(to);
    MarkModified();
}

// The zoom is not an undo step; only the visual editor and the status refresh.
void TdatEditor::Zoom(double zoom)
{
    FZoomFactor = zoom;
    RefreshSequenceEditor();
    RefreshStatus();
}

// -1 previews the whole project; a preview of the current sequence needs a selection.
void TdatEditor::Preview(bool currentOnly)
{
    if (!FProject || !FDialogs.Preview)
        return;
    if (currentOnly && !CurrentSequence())
        return;
    ReleaseSequenceEditor();
    FDialogs.Preview(*FProject, currentOnly ? FCurrentSequenceIndex : -1);
    RefreshSequenceEditor();
}

// The settings are recorded before the dialog opens, and the step is cancelled when the dialog
// reports no change.
void TdatEditor::ScreensaverOptions()
{
    if (!FProject || !FDialogs.EditScreenSaverOptions)
        return;
    TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
    FUndo->RecordSettings(*FProject);
    if (FDialogs.EditScreenSaverOptions(*FProject, true))
        MarkModifiedAndRefresh();
    else
        step.Cancel();
}

// The info is saved to the registry even without a project; with one, the new creator info becomes
// an undoable settings step.
void TdatEditor::EditPersonalInfo()
{
    if (!FDialogs.EditPersonalInfo || !FDialogs.EditPersonalInfo(*FPersonalInfo))
        return;
    FPersonalInfo->SaveToRegistry(PersonalInfoRegistryKey, TRootKey::CurrentUser);
    if (FProject) {
        TUndoStep step(*FUndo, *FProject, FCurrentSequenceIndex);
        FUndo->RecordSettings(*FProject);
        FProject->ScreenSaverInfo().SetCreatorInfo(FPersonalInfo.get());
        MarkModified();
    }
}

// The error appears when the file is missing, when there is no OpenDocument callback, or when that
// callback reports failure.
void TdatEditor::ShowManual()
{
    const std::string manual = ManualFileName();
    if (std::filesystem::is_regular_file(manual) && FDialogs.OpenDocument && FDialogs.OpenDocument(manual))
        return;
    MessageBoxText("msgTitleError", "msgManualNotFound", mbOK | mbIconError);
}

} // namespace nocteva
