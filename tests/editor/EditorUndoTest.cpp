// Undo and redo in the editor's data module: every kind of edit undone and
// redone, the enable states, media and fonts a step brings back across
// saves, and a seeded random run checked against replaying what was kept.

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorUndo.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Registry.h"
#include "core/platform/Streams.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QKeySequence>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace nocteva;

namespace fs = std::filesystem;

namespace {

// The program (a widgets application, classes registered) is set up by
// EditorDataTest.cpp.

using A = TEditorAction;

// Every refresh and release hook is left empty, so the data module can run its actions with no
// widgets behind it; nothing a view would show is checked here.
class TQuietViews : public TEditorViews {
public:
    void RefreshSequenceEditor() override {}
    void RefreshSequenceList() override {}
    void RefreshPropertyGrid() override {}
    void RefreshStatus() override {}
    void ReleaseSequenceEditor() override {}
};

// The project's data as stored, without the marks a save stamps.
std::vector<std::uint8_t> Bytes(const TScreenSaverProject& project)
{
    // Each state check below compares these bytes: after an undo or redo, the project counts as
    // back in a state only if SaveToStream writes the very same bytes.
    TMemoryStream stream;
    project.SaveToStream(stream);
    return stream.Bytes();
}

// A saved project file read back and written again with the save's date
// taken out: equal for equal projects.
std::vector<std::uint8_t> ReopenedBytes(const std::string& fileName)
{
    TScreenSaverProject project;
    project.LoadProject(fileName, {});
    // The date is cleared after loading, so two files saved at different moments can still compare
    // equal.
    project.ScreenSaverInfo().CreationDate = 0;
    return Bytes(project);
}

// One editor with its dialogs answered by the test.
struct TEditor {
    // The dialog lambdas capture this and read FileAnswer, Resolution, ConfirmOptions and City
    // when they are called, so a test sets one of those fields just before the action whose dialog
    // should use it; the object must stay where it was built.
    explicit TEditor(const fs::path& folder) : Folder(folder)
    {
        TEditorDialogs dialogs;
        // The dialog kind and the suggested name are ignored: every file request, whether open,
        // save or picture, gets FileAnswer.
        dialogs.ChooseFile = [this](TEditorFileDialog, const std::string&) { return FileAnswer; };
        // Returning ConfirmOptions lets a test answer as Cancel by setting it to false.
        dialogs.EditScreenSaverOptions = [this](TScreenSaverProject& project, bool) {
            project.ScreenSaverInfo().Resolution = Resolution;
            return ConfirmOptions;
        };
        dialogs.EditPersonalInfo = [this](TPersonalInfo& info) {
            info.City = City;
            return true;
        };
        // Start and then acNew leave each editor on a fresh project with an empty undo stack,
        // which the enable-state test relies on.
        Data = std::make_unique<TdatEditor>(Views, dialogs);
        Data->Start({});
        Data->Execute(A::acNew);
    }
    TScreenSaverProject& Project() const { return *Data->Project(); }
    // The save-as dialog answers with a path inside this editor's own folder; the path is returned
    // so the test can reopen the file.
    std::string Save(const std::string& name)
    {
        FileAnswer = (Folder / name).string();
        Data->Execute(A::acSaveProjectAs);
        return FileAnswer;
    }

    fs::path Folder;
    TQuietViews Views;
    std::unique_ptr<TdatEditor> Data;
    std::string FileAnswer;
    TScreenResolution Resolution = TScreenResolution::sr800x600;
    bool ConfirmOptions = true;
    std::string City = "Kiel";
};

// Each test starts with the author already stored, so no start stops to ask; FBoxes is given
// {idYes} before each action below that asks for a confirmation.
class EditorUndo : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::SaveKnownAuthor();
    }

    // Every picture is 64 by 48, and the media tests check that width after an undo; the fill
    // colour lets a test tell which file a media's data came from.
    std::string Picture(const std::string& name, Qt::GlobalColor colour)
    {
        const fs::path path = FScratch.Path / name;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }

    // Each editor and replay gets a folder of its own, so saves from different editors never share
    // a file.
    fs::path Folder(const std::string& name)
    {
        fs::create_directories(FScratch.Path / name);
        return FScratch.Path / name;
    }

    test::TScratchFolder FScratch{"editor-undo"};
    test::TDialogAnswers FBoxes;
};

// Renames the selected sequence as the property grid does: the change, then
// the report.
void Rename(TdatEditor& data, const std::string& name)
{
    // The name is set on the sequence directly, without any action; only the MarkModified that
    // follows lets the editor see the change, and the edit helper then checks that exactly one
    // step was recorded.
    data.CurrentSequence()->SetName(name);
    data.MarkModified();
}

TEST_F(EditorUndo, EveryKindOfEditIsUndoneAndRedone)
{
    TEditor e(Folder("kinds"));
    TdatEditor& data = *e.Data;
    const std::string picture = Picture("a.png", Qt::darkCyan);
    // states[0] is the empty new project; after the k-th edit, states[k] holds that edit's result,
    // so undoing step i must give states[i-1].
    std::vector<std::vector<std::uint8_t>> states{Bytes(e.Project())};
    // The selection each step began and ended with: undo and redo restore it.
    std::vector<int> selectedBefore{-2}, selectedAfter{-2};
    // Each change must add exactly one undo step; an action that records none, or splits itself
    // into two, fails here.
    const auto edit = [&](const std::function<void()>& change) {
        const int steps = data.UndoStack().UndoCount();
        selectedBefore.push_back(data.CurrentSequenceIndex());
        change();
        ASSERT_EQ(data.UndoStack().UndoCount(), steps + 1);
        states.push_back(Bytes(e.Project()));
        selectedAfter.push_back(data.CurrentSequenceIndex());
    };
    edit([&] { data.Execute(A::acInsertPauseSequence); });
    edit([&] { data.Execute(A::acInsertFlyingText); });
    edit([&] {
        e.FileAnswer = picture;
        data.Execute(A::acNewPictureSequence);
    });
    edit([&] { data.Execute(A::acCloneSequence); });
    edit([&] { data.Execute(A::acMoveSequenceUp); });
    // By now there are four sequences (pause, flying text, picture and its clone), so index 3 goes
    // to the front.
    edit([&] { data.MoveSequence(3, 0); });
    edit([&] { Rename(data, "renamed"); });
    // Selecting is no step.
    const auto selectPicture = [&] {
        for (int i = 0; i < e.Project().Sequences().Count(); ++i)
            if (e.Project().Sequences().Items(i)->ClassName() == "TSlideSequence") {
                data.SetCurrentSequenceIndex(i);
                return;
            }
        FAIL() << "no picture left";
    };
    selectPicture();
    edit([&] {
        FBoxes.Answers = {idYes};
        data.Execute(A::acDeleteSequence); // a picture whose media stay with the clone
    });
    // One media is left because the clone still uses the picture's file.
    EXPECT_EQ(e.Project().MediaManager().MediaCount(), 1);
    selectPicture();
    edit([&] {
        FBoxes.Answers = {idYes};
        data.Execute(A::acDeleteSequence); // the last user of the picture
    });
    // The media leave the project together with their last user.
    EXPECT_EQ(e.Project().MediaManager().MediaCount(), 0);
    edit([&] {
        e.Resolution = TScreenResolution::sr1280x960;
        data.Execute(A::acScreensaverOptions);
    });
    edit([&] {
        e.City = "Lund";
        data.Execute(A::acPersonalInfo);
    });
    data.SetCurrentSequenceIndex(0);
    edit([&] {
        // A drag in a visual editor: one step, however many reports.
        TEditorEditScope scope(data);
        for (const char* name : {"d1", "d2", "d3"})
            Rename(data, name);
    });

    // Walking backwards from the last step, each undo must give back the previous bytes and the
    // selection that step began with.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        data.Execute(A::acUndo);
        EXPECT_EQ(Bytes(e.Project()), states[i - 1]);
        EXPECT_EQ(data.CurrentSequenceIndex(), selectedBefore[i]);
    }
    EXPECT_FALSE(data.Action(A::acUndo)->isEnabled());
    // Undoing everything leaves the new project's media count of zero.
    EXPECT_EQ(e.Project().MediaManager().MediaCount(), 0);
    // Walking forwards, each redo must give back that step's bytes and the selection it ended
    // with.
    for (std::size_t i = 1; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        data.Execute(A::acRedo);
        EXPECT_EQ(Bytes(e.Project()), states[i]);
        EXPECT_EQ(data.CurrentSequenceIndex(), selectedAfter[i]);
    }
    EXPECT_FALSE(data.Action(A::acRedo)->isEnabled());
}

TEST_F(EditorUndo, EnableStatesFollowTheStack)
{
    TEditor e(Folder("states"));
    TdatEditor& data = *e.Data;
    const auto enabled = [&] {
        return std::pair{data.Action(A::acUndo)->isEnabled(), data.Action(A::acRedo)->isEnabled()};
    };
    // Undo takes the platform's standard key.
    EXPECT_EQ(data.Action(A::acUndo)->shortcut(), QKeySequence(QKeySequence::Undo));
    // Redo answers both keys other programs use, whatever the theme says.
    for (const char* key : {"Ctrl+Y", "Ctrl+Shift+Z"})
        EXPECT_TRUE(data.Action(A::acRedo)->shortcuts().contains(QKeySequence(QString::fromLatin1(key))))
            << key;
    EXPECT_EQ(enabled(), std::pair(false, false)); // a new project
    data.Execute(A::acInsertPauseSequence);
    EXPECT_EQ(enabled(), std::pair(true, false));
    data.Execute(A::acUndo);
    // Undoing back to the new project's content still leaves the project marked as modified.
    EXPECT_EQ(enabled(), std::pair(false, true));
    EXPECT_TRUE(e.Project().Modified());
    data.Execute(A::acRedo);
    data.Execute(A::acUndo);
    data.Execute(A::acInsertEmptySequence); // a new edit drops what was undone
    EXPECT_EQ(enabled(), std::pair(true, false));

    // Nothing that changes no data is a step: a selection, a cancelled
    // dialog, a report of an unchanged sequence.
    data.SetCurrentSequenceIndex(0);
    e.ConfirmOptions = false;
    data.Execute(A::acScreensaverOptions);
    data.MarkModified();
    // The single step left is the empty-sequence insert: the undone pause insert was dropped when
    // it was made.
    EXPECT_EQ(data.UndoStack().UndoCount(), 1);

    // Saving does not clear the stack.
    const std::string file = e.Save("states.psc");
    EXPECT_EQ(enabled(), std::pair(true, false)); // saving keeps the steps
    data.Execute(A::acUndo);
    // That one undo removes the only sequence, even though the project has been saved since.
    EXPECT_EQ(e.Project().Sequences().Count(), 0);
    // The file holds one empty sequence, but opening it starts the stack anew.
    data.OpenProjectFile(file); // another project: nothing to undo
    EXPECT_EQ(enabled(), std::pair(false, false));
    data.Execute(A::acInsertPauseSequence);
    FBoxes.Answers = {idYes};
    // A new project clears the stack even when the previous one had a step.
    data.Execute(A::acNew);
    EXPECT_EQ(enabled(), std::pair(false, false));
    data.Execute(A::acUndo); // disabled: does nothing
    EXPECT_EQ(e.Project().Sequences().Count(), 0);
}

TEST_F(EditorUndo, UndoAndRedoNameTheirStep)
{
    TEditor e(Folder("names"));
    TdatEditor& data = *e.Data;
    using TTexts = std::pair<std::string, std::string>;
    const auto texts = [&] {
        return TTexts{data.Action(A::acUndo)->text().toStdString(), data.Action(A::acRedo)->text().toStdString()};
    };
    // The ampersands are the menu mnemonics, and with no step the texts name none.
    EXPECT_EQ(texts(), TTexts("U&ndo", "Red&o"));
    data.Execute(A::acInsertPauseSequence);
    data.Execute(A::acInsertEmptySequence);
    // Pause and empty inserts share one step name.
    EXPECT_EQ(texts().first, "U&ndo Insert Sequence");
    data.Execute(A::acMoveSequenceUp);
    EXPECT_EQ(texts(), TTexts("U&ndo Move Sequence", "Red&o"));
    data.Execute(A::acUndo);
    // After an undo, the step it undid moves to the redo text.
    EXPECT_EQ(texts(), TTexts("U&ndo Insert Sequence", "Red&o Move Sequence"));
    FBoxes.Answers = {idYes};
    data.Execute(A::acDeleteSequence);
    EXPECT_EQ(texts(), TTexts("U&ndo Delete Sequence", "Red&o"));
    e.Project().Sequences().Items(data.CurrentSequenceIndex())->SetName("Renamed");
    data.MarkModified(); // an edit the property grid reports
    // A change that only the property grid reports gets the generic step name.
    EXPECT_EQ(texts().first, "U&ndo Change Sequence");
    // Switching language re-translates the action texts without adding a step.
    SetGlobalLanguage("Deutsch");
    EXPECT_EQ(texts().first, "Rückgäng&ig: Sequenz ändern");
    SetGlobalLanguage("English");
    EXPECT_EQ(texts().first, "U&ndo Change Sequence");
}

TEST_F(EditorUndo, MediaASaveDroppedComeBackWithTheirSequence)
{
    TEditor e(Folder("media"));
    TdatEditor& data = *e.Data;
    e.FileAnswer = Picture("a.png", Qt::darkCyan);
    data.Execute(A::acNewPictureSequence);
    e.FileAnswer = Picture("b.png", Qt::darkRed);
    data.Execute(A::acNewLogoSequence);
    FBoxes.Answers = {idYes};
    data.Execute(A::acDeleteSequence); // the logo and its media
    data.SetCurrentSequenceIndex(0);
    FBoxes.Answers = {idYes};
    data.Execute(A::acDeleteSequence); // the picture and its media
    {
        // The file is saved while both sequences are deleted, so neither media is written to it.
        TScreenSaverProject saved;
        saved.LoadProject(e.Save("media.psc"), {});
        EXPECT_EQ(saved.MediaManager().MediaCount(), 0); // unused media are not saved
    }

    data.Execute(A::acUndo);
    data.Execute(A::acUndo);
    // Two undos bring back both sequences; their media, missing from the last file, must still be
    // held by the editor.
    ASSERT_EQ(e.Project().Sequences().Count(), 2);
    const std::string second = e.Save("media.psc");
    TScreenSaverProject reopened;
    reopened.LoadProject(second, {});
    ASSERT_EQ(reopened.MediaManager().MediaCount(), 2);
    for (int i = 0; i < 2; ++i) {
        auto* sequence = static_cast<TMediaSequence*>(reopened.Sequences().Items(i));
        // A width of 64 shows that the image data itself came back, not just a media entry.
        EXPECT_EQ(sequence->Picture().Width, 64) << i; // the media's data came back
    }
    // The live project's date is cleared too, so the file can be compared with exactly what the
    // editor holds.
    EXPECT_EQ(ReopenedBytes(second), [&] {
        e.Project().ScreenSaverInfo().CreationDate = 0;
        return Bytes(e.Project());
    }()) << "the file holds what the editor shows";

    // Redo after the save: the media go again, and come back once more.
    data.Execute(A::acRedo);
    data.Execute(A::acRedo);
    EXPECT_EQ(e.Project().Sequences().Count(), 0);
    data.Execute(A::acUndo);
    // The last redo deleted the picture, so one undo brings the picture back at index 0, its data
    // still there after a second save.
    EXPECT_EQ(static_cast<TMediaSequence*>(e.Project().Sequences().Items(0))->Picture().Width, 64);
}

TEST_F(EditorUndo, MediaAChangedSequenceNoLongerUsesSurviveASave)
{
    TEditor e(Folder("changed"));
    TdatEditor& data = *e.Data;
    e.FileAnswer = Picture("a.png", Qt::darkCyan);
    data.Execute(A::acNewPictureSequence);
    // The property grid gives the sequence another picture: the first one's
    // media stay in the project unused until a save drops them.
    TSequence& sequence = *data.CurrentSequence();
    // The picture is swapped the way the property grid does it: find the MediaID property, give it
    // the new media's ID, then report.
    int property = -1;
    ASSERT_TRUE(sequence.IndexOfProperty("MediaID", property));
    const std::int32_t id = e.Project().MediaManager().AddMedia(Picture("b.png", Qt::darkRed), TMediaType::mtImage);
    sequence.SetPropertyValue(property, TVariant(static_cast<std::int64_t>(id)));
    data.MarkModified();
    // This save drops the first picture's media, which are unused at this point.
    e.Save("changed.psc");
    // The undo restores the original MediaID, so those dropped media must still be reachable
    // through the manager.
    data.Execute(A::acUndo);
    auto* picture = static_cast<TMediaSequence*>(data.CurrentSequence());
    ASSERT_NE(e.Project().MediaManager().FindMedia(picture->MediaID), nullptr);
    // Only the first picture was dark cyan, so a matching red channel shows the working file is
    // a's data, not b's.
    EXPECT_EQ(qRed(QImage(QString::fromStdString(
                              e.Project().MediaManager().FindMedia(picture->MediaID)->WorkingFileName()))
                       .pixel(0, 0)),
              qRed(QColor(Qt::darkCyan).rgb()));
    const std::string file = e.Save("changed.psc");
    TScreenSaverProject reopened;
    reopened.LoadProject(file, {});
    // Only the first picture's media are written; b's media, now unused, are not.
    EXPECT_EQ(reopened.MediaManager().MediaCount(), 1);
    EXPECT_NE(reopened.MediaManager().FindMedia(picture->MediaID), nullptr);
}

// The random run: edits and undos (and redos) in a seeded order; the saved
// result equals the edits that stayed, replayed in a fresh editor.
struct TEdit {
    // Selects the case in Perform, from 0 to 8.
    int Kind = 0;
    // The sequence selected before the edit; -1 selects none.
    int Selection = -1;
    // Drawn from 0 to 99 and reduced with modulo to whatever the chosen kind needs.
    int Argument = 0;
};

// Kinds run on whatever selection and sequence count they meet, so some record no step (no
// sequence to move, rename or delete); the caller tells these apart by the undo count.
void Perform(TEditor& e, const TEdit& edit, const std::vector<std::string>& pictures, test::TDialogAnswers& boxes)
{
    TdatEditor& data = *e.Data;
    data.SetCurrentSequenceIndex(edit.Selection);
    // The count is read before the edit, so it is the range that the move target is reduced into.
    const int count = e.Project().Sequences().Count();
    switch (edit.Kind) {
    case 0: data.Execute(A::acInsertPauseSequence); break;
    case 1: data.Execute(A::acNewScrollTextSequence); break;
    case 2:
        // With three pictures, Argument % 3 picks the file; for example, 47 picks p2.png.
        e.FileAnswer = pictures[edit.Argument % pictures.size()];
        data.Execute(A::acNewPictureSequence);
        break;
    case 3: data.Execute(A::acCloneSequence); break;
    case 4:
        boxes.Answers = {idYes};
        data.Execute(A::acDeleteSequence);
        break;
    // An odd Argument moves up, an even one moves down.
    case 5: data.Execute(edit.Argument % 2 ? A::acMoveSequenceUp : A::acMoveSequenceDown); break;
    case 6:
        // MoveSequence is only called when there are at least two sequences and one is selected.
        if (count > 1 && edit.Selection >= 0)
            data.MoveSequence(edit.Selection, edit.Argument % count);
        break;
    case 7:
        if (data.CurrentSequence())
            Rename(data, "N" + std::to_string(edit.Argument % 5));
        break;
    case 8:
        // Argument % 5 is cast straight into the enum, so only its first five values are drawn.
        e.Resolution = static_cast<TScreenResolution>(edit.Argument % 5);
        data.Execute(A::acScreensaverOptions);
        break;
    }
}

TEST_F(EditorUndo, RandomEditsAndUndosEqualReplayingWhatStayed)
{
    const std::vector<std::string> pictures = {Picture("p0.png", Qt::darkCyan), Picture("p1.png", Qt::darkRed),
                                               Picture("p2.png", Qt::darkGreen)};
    // Twelve fixed seeds keep every run repeatable, and SCOPED_TRACE names the seed of a failing
    // one.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Returns a value from 0 to n-1.
        const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        TEditor e(Folder("run" + std::to_string(seed)));
        std::vector<TEdit> kept, undone;
        for (int round = 0; round < 60; ++round) {
            // Choices 0 and 1 undo when something is kept; 2 redoes (and 0 or 1 do too when
            // nothing is kept but something is undone); every other case, or nothing to undo or
            // redo, makes an edit.
            const int choice = below(10);
            if (choice < 2 && !kept.empty()) {
                e.Data->Execute(A::acUndo);
                undone.push_back(kept.back());
                kept.pop_back();
            } else if (choice < 3 && !undone.empty()) {
                e.Data->Execute(A::acRedo);
                kept.push_back(undone.back());
                undone.pop_back();
            } else {
                // With three sequences, below(4) gives 0 to 3, so Selection runs from -1 to 2.
                const TEdit edit{below(9), below(e.Project().Sequences().Count() + 1) - 1, below(100)};
                const int steps = e.Data->UndoStack().UndoCount();
                Perform(e, edit, pictures, FBoxes);
                // Only an edit that added a step is kept, and it clears the undone list, just as a
                // new step clears the stack's redo side.
                if (e.Data->UndoStack().UndoCount() > steps) {
                    kept.push_back(edit);
                    undone.clear();
                }
            }
            // After every round, the stack's undo and redo counts must match the two lists
            // exactly.
            ASSERT_EQ(e.Data->UndoStack().UndoCount(), static_cast<int>(kept.size()));
            ASSERT_EQ(e.Data->UndoStack().RedoCount(), static_cast<int>(undone.size()));
            if (round == 30)
                e.Save("middle.psc"); // saving on the way changes nothing of it
        }
        // A fresh editor replays only the kept edits, in order and with their recorded selections.
        TEditor replay(Folder("replay" + std::to_string(seed)));
        for (const TEdit& edit : kept)
            Perform(replay, edit, pictures, FBoxes);
        // Both files go through ReopenedBytes, so their different save dates do not matter.
        EXPECT_EQ(ReopenedBytes(e.Save("result.psc")), ReopenedBytes(replay.Save("result.psc")));
    }
}

} // namespace
