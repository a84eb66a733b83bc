// The editor's data module and rules without a window: enable rules, zoom,
// the insert, delete and move rules, the status texts, saving and building.

#include "apps/editor/EditorData.h"
#include "apps/editor/EditorRules.h"
#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/Dialogs.h"
#include "core/platform/Fonts.h"
#include "core/platform/Streams.h"
#include "core/platform/Progress.h"
#include "core/platform/Registry.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "core/translation/Dictionary.h"
#include "core/translation/GUITranslator.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace nocteva;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

namespace {

// Runs the tests in a widgets application and, in the function passed, registers every playback
// class and sets up translation, so that sequences can be made by class and texts can be looked
// up.
const test::TTestProgram kProgram(test::TApplicationKind::Widgets, [] {
    RegisterAllClasses();
    InitializeTranslation();
});

using A = TEditorAction;

// ---- rules

TEST(EditorRules, EnableRules)
{
    // The table below reads these fields by position. The second field is true only in fresh and
    // last, the two states where Save is enabled. The fourth field is the selected index. The
    // fifth is the zoom factor: 8.0 turns off Zoom Out and 0.25 turns off Zoom In.
    TEditorState none; // no project
    TEditorState fresh{true, true, 0, -1, 1.0};
    TEditorState saved{true, false, 3, -1, 1.0};
    TEditorState first{true, false, 3, 0, 1.0};
    TEditorState last{true, true, 3, 2, 8.0};
    TEditorState beyond{true, false, 3, 5, 0.25}; // an index past the list selects nothing
    // Only this state sets the three trailing fields, and only in it are Center and Delete Flight
    // Path Point enabled. With its one sequence at index 0, both moves are off.
    TEditorState canCenter{true, false, 1, 0, 1.0, true, true, true};
    const struct {
        A Action;
        // Each entry is a 0 or 1 for the state at the same position in the states array below, so
        // the two orders must match.
        std::vector<bool> Expected; // none, fresh, saved, first, last, beyond, canCenter
    } cases[] = {
        {A::acNew, {1, 1, 1, 1, 1, 1, 1}},
        {A::acAbout, {1, 1, 1, 1, 1, 1, 1}},
        {A::acSaveProject, {0, 1, 0, 0, 1, 0, 0}},
        {A::acSaveProjectAs, {0, 1, 1, 1, 1, 1, 1}},
        {A::acInsertPauseSequence, {0, 1, 1, 1, 1, 1, 1}},
        {A::acCompileSaver, {0, 1, 1, 1, 1, 1, 1}},
        {A::acCloneSequence, {0, 0, 0, 1, 1, 0, 1}},
        {A::acDeleteSequence, {0, 0, 0, 1, 1, 0, 1}},
        {A::acMoveSequenceUp, {0, 0, 0, 0, 1, 1, 0}},
        {A::acMoveSequenceDown, {0, 0, 0, 1, 0, 0, 0}},
        {A::acZoomOut, {0, 0, 0, 1, 0, 1, 1}},
        {A::acZoomIn, {0, 0, 0, 1, 1, 0, 1}},
        {A::acPreview, {0, 0, 1, 1, 1, 1, 1}},
        {A::acPreviewSequence, {0, 0, 0, 1, 1, 0, 1}},
        {A::acCenter, {0, 0, 0, 0, 0, 0, 1}},
        {A::acDeleteFlightPathPoint, {0, 0, 0, 0, 0, 0, 1}},
    };
    const TEditorState states[] = {none, fresh, saved, first, last, beyond, canCenter};
    // Every action is checked in every state. A failure names the action and the position of the
    // state.
    for (const auto& c : cases)
        for (std::size_t i = 0; i < std::size(states); ++i)
            EXPECT_EQ(ActionEnabled(c.Action, states[i]), c.Expected[i])
                << EditorActionInfo(c.Action).Name << " in state " << i;
}

TEST(EditorRules, DurationsAndByteSizes)
{
    // 95000 ms is 1 minute 35 seconds. The hours part is left out because it is zero, and no
    // milliseconds are shown because that unit is nullopt.
    EXPECT_EQ(FormatDuration(95000, " [Std.] ", " [Min.] ", " [Sek.]", std::nullopt), "1 [Min.] 35 [Sek.]");
    // 999 ms is less than one second, so every unit is zero and the text is just "0".
    EXPECT_EQ(FormatDuration(999, " h ", " m ", " s", std::nullopt), "0");
    // 3600000 + 1005 ms is 1 h, 0 m, 1 s and 5 ms. The zero minutes are skipped, which gives
    // "1h1s5ms".
    EXPECT_EQ(FormatDuration(3600000 + 1005, "h", "m", "s", "ms"), "1h1s5ms");
    // Traced cases: below 1000 bytes the unit is Byte. 1000 / 1024 gives "0 KBytes", and 999999 /
    // 1024 = 976.6 gives "976". 1310720 / 1048576 = 1.25 gives "1.3". 10485759 is just below 10
    // MiB, so it keeps one decimal as "10.0", while exactly 10 MiB drops the decimal. 2147483647
    // is just below 2 GiB and gives "1 GBytes".
    const struct {
        std::int64_t Bytes;
        const char* Text;
    } sizes[] = {{0, "0 Byte"},         {999, "999 Byte"},           {1000, "0 KBytes"},
                 {1024, "1 KBytes"},    {1048576, "1.0 MBytes"},     {999999, "976 KBytes"},
                 {1000000, "1.0 MBytes"}, {1310720, "1.3 MBytes"},   {10485759, "10.0 MBytes"},
                 {10485760, "10 MBytes"}, {15728640, "15 MBytes"},
                 {1073741824, "1 GBytes"}, {2147483647, "1 GBytes"}, {-5, "-5 Byte"}};
    for (const auto& s : sizes)
        EXPECT_EQ(FormatByteSize(s.Bytes), s.Text) << s.Bytes;
    // The second argument is the decimal separator: 2621440 bytes is 2.5 MiB, written with a
    // comma.
    EXPECT_EQ(FormatByteSize(2621440, ","), "2,5 MBytes");
    EXPECT_EQ(FormatZoomFactor(0.25, ","), "0,25");
    // Zoom factors always show two decimals with the separator that is passed in.
    EXPECT_EQ(FormatZoomFactor(8.0, "."), "8.00");
}

TEST(EditorRules, StatusTextsInGerman)
{
    // German is set just for the StatusTexts call and English is restored before any expectation
    // runs, so a failing check cannot leave later tests in German.
    SetGlobalLanguage("Deutsch");
    // The fields are the sequence count, the total duration in ms, the media bytes and the zoom.
    // From the expected texts: 1000 bytes shows as "0 KBytes" and 1.5 as "1,50".
    const std::vector<std::string> texts = StatusTexts({7, 95000, 1000, 1.5}, ",");
    SetGlobalLanguage("English");
    EXPECT_THAT(texts, ElementsAre("Anzahl Sequenzen : 7", "Gesamtdauer : 95 [Sek.] -> 1 [Min.] 35 [Sek.]",
                                   "Grösse aller Mediendateien : 0 KBytes", "Vergösserung : 1,50"));
    // Entry 1 is the duration line: 400 ms is 0 whole seconds, and the formatted part is "0".
    EXPECT_EQ(StatusTexts({0, 400, 0, 1.0}, ".")[1], "Overall Duration : 0 [sec] -> 0");
}

// ---- the data module

class TRecordingViews : public TEditorViews {
public:
    // Each refresh adds a tag in call order, so tests can check which views were refreshed and in
    // what order.
    void RefreshSequenceEditor() override { Calls.push_back("editor"); }
    void RefreshSequenceList() override { Calls.push_back("list"); }
    void RefreshPropertyGrid() override { Calls.push_back("grid"); }
    void RefreshStatus() override { Calls.push_back("status"); }
    void ReleaseSequenceEditor() override { Calls.push_back("release"); }
    std::vector<std::string> Calls;
};

// Stops the operation at its report number N (0: the first).
class TStoppingSink : public TProgressSink {
public:
    explicit TStoppingSink(int n) : FLeft(n) {}
    // Post-decrement: with n = 0 the first report already returns false, and with n = 2 the
    // reports return true, true, then false.
    bool Advance(std::int64_t, std::int64_t) override { return FLeft-- > 0; }

private:
    int FLeft;
};

class EditorData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user's data are there: no question at start.
        test::SaveKnownAuthor("Lena");
        TEditorDialogs dialogs;
        // Records the dialog kind and the suggested name, then returns FileAnswer. Tests steer
        // every file dialog by setting FileAnswer before calling Execute.
        dialogs.ChooseFile = [this](TEditorFileDialog dialog, const std::string& suggested) {
            Chosen.emplace_back(dialog, suggested);
            return FileAnswer;
        };
        // The screensaver options dialog is always accepted.
        dialogs.EditScreenSaverOptions = [](TScreenSaverProject&, bool) { return true; };
        dialogs.OpenDocument = [this](const std::string& fileName) {
            Opened.push_back(fileName);
            return true;
        };
        // With StopAfterReports at -1 no sink is returned. Otherwise the sink stops the operation
        // at that report.
        dialogs.Progress = [this](const std::string& captionKey, std::int64_t,
                                  bool) -> std::unique_ptr<TProgressSink> {
            Watched.push_back(captionKey);
            if (StopAfterReports < 0)
                return nullptr;
            return std::make_unique<TStoppingSink>(StopAfterReports);
        };
        // The editor is made only after all dialog callbacks are set, because it takes them at
        // construction.
        FData = std::make_unique<TdatEditor>(FViews, dialogs);
        FData->Start({});
    }

    void TearDown() override
    {
        // Reset here so that the editor goes away while FBoxes still exists. FBoxes is declared
        // after FData and would otherwise be destroyed before it.
        FData.reset();
    }

    // A new project with N pauses; the selection is none.
    void NewProjectWith(int count)
    {
        FData->Execute(A::acNew);
        ASSERT_NE(FData->Project(), nullptr);
        for (int i = 0; i < count; ++i) {
            auto pause = std::make_unique<TPauseSequence>();
            pause->SetName("P" + std::to_string(i));
            // Inserting at the last index keeps the pauses in creation order (P0, P1, P2, ...), as
            // the tests below expect from Names.
            FData->Project()->InsertSequence(FData->Project()->Sequences().Count() - 1, std::move(pause));
        }
        // Clears the selection so that every test starts with nothing selected.
        FData->SetCurrentSequenceIndex(-1);
    }

    // Sequence names in list order, used to check inserts, deletes and moves.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < FData->Project()->Sequences().Count(); ++i)
            names.push_back(FData->Project()->Sequences().Items(i)->Name());
        return names;
    }

    // Writes a PNG of the given size into the scratch folder and returns its path. A failed save
    // is reported but not fatal.
    std::string Picture(const std::string& name, int width, int height)
    {
        const fs::path path = FScratch.Path / name;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string())));
        return path.string();
    }

    test::TScratchFolder FScratch{"editor-data"};
    TRecordingViews FViews;
    std::unique_ptr<TdatEditor> FData;
    test::TDialogAnswers FBoxes;
    // These references point into FBoxes, so tests set message box answers and read the messages
    // and flags shown under short names.
    std::vector<int>& Answers = FBoxes.Answers;
    std::vector<std::string>& Messages = FBoxes.Messages;
    std::vector<unsigned>& MessageFlags = FBoxes.Flags;
    // The path that every file dialog returns. Cleared, the dialogs return an empty string.
    std::string FileAnswer;
    std::vector<std::pair<TEditorFileDialog, std::string>> Chosen;
    std::vector<std::string> Opened;
    std::vector<std::string> Watched; // captions of the progress shown
    int StopAfterReports = -1;        // the user stops at that report (-1: never)
};

TEST_F(EditorData, AStoppedSaveLeavesThePreviousFileByteForByte)
{
    NewProjectWith(1);
    // A picture sequence gives the project media to save along with it.
    FileAnswer = Picture("big.png", 1200, 900);
    FData->SetCurrentSequenceIndex(0);
    FData->Execute(A::acNewPictureSequence);
    FileAnswer = (FScratch.Path / "Show.psc").string();
    FData->Execute(A::acSaveProject);
    ASSERT_TRUE(fs::exists(FileAnswer));
    const std::string before = test::ReadFile(FileAnswer);
    // The first save showed exactly one progress, under the caption key capProgressSave.
    EXPECT_THAT(Watched, ElementsAre("capProgressSave"));

    FData->Project()->Sequences().Items(0)->SetName("Renamed");
    FData->MarkModified();
    // With 0 the sink returns false at the very first report, so the second save is stopped at
    // once.
    StopAfterReports = 0;
    FData->SetCurrentSequenceIndex(0);
    FViews.Calls.clear();
    FData->Execute(A::acSaveProject);
    // The visual editor let go of the sequence for the save and shows it
    // again.
    const auto released = std::find(FViews.Calls.begin(), FViews.Calls.end(), "release");
    ASSERT_NE(released, FViews.Calls.end());
    EXPECT_NE(std::find(released, FViews.Calls.end(), "editor"), FViews.Calls.end());
    // After the stop the old file is unchanged, the project is still marked modified and no
    // message was shown.
    EXPECT_EQ(test::ReadFile(FileAnswer), before);
    EXPECT_TRUE(FData->Project()->Modified());
    EXPECT_THAT(Messages, IsEmpty()); // stopping is no error
    // Nothing of the stopped save is left beside the file.
    EXPECT_THAT(test::FolderEntries(FScratch.Path), ::testing::UnorderedElementsAre("Show.psc", "big.png"));

    // Stopped while opening: the open project stays as it is.
    StopAfterReports = 0;
    // Stopping while opening throws EAbort, and the project already open keeps its renamed
    // sequence.
    EXPECT_THROW(FData->OpenProjectFile(FileAnswer), EAbort);
    EXPECT_EQ(FData->Project()->Sequences().Items(0)->Name(), "Renamed");
}

// A file that is not a project, or a damaged one, is named in one line that
// says where and what is wrong, as the tool says it; the open project stays.
TEST_F(EditorData, OpeningAForeignOrDamagedFileShowsOneReadableLine)
{
    NewProjectWith(1);
    FileAnswer = (FScratch.Path / "Good.psc").string();
    FData->Execute(A::acSaveProject);
    const std::string good = test::ReadFile(FileAnswer);
    const std::string cut = (FScratch.Path / "Cut.psc").string();
    // Cutting off the last 40 bytes of a good project gives a damaged file.
    test::WriteFile(cut, good.substr(0, good.size() - 40));
    const std::string picture = Picture("photo.png", 4, 4);

    // A picture that is not a project, and the cut project. Each must give one message line that
    // contains ": " and then the expected text.
    for (const auto& [file, expected] : {std::pair{picture, picture + " is not a Nocteva project"},
                                         std::pair{cut, cut + " cannot be read at byte "}}) {
        SCOPED_TRACE(file);
        Messages.clear();
        FileAnswer = file;
        FData->Execute(A::acOpenProject);
        ASSERT_EQ(Messages.size(), 1u);
        const std::string& line = Messages[0];
        EXPECT_NE(line.find(": " + expected), std::string::npos) << line;
        // The line must carry no procedure wrapper and no line break.
        EXPECT_EQ(line.find("Error in procedure"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        ASSERT_NE(FData->Project(), nullptr);
        // The open project still has its one sequence after each failed open.
        EXPECT_EQ(FData->Project()->Sequences().Count(), 1);
    }
}

TEST_F(EditorData, AStoredNameNeverLeadsASaveOutOfTheProjectsFolder)
{
    // A project file whose stored name climbs two folders up, beside a
    // file of that name there and its backup.
    const fs::path folder = FScratch.Path / "a" / "b";
    fs::create_directories(folder);
    test::WriteFile(FScratch.Path / "victim.psc", "precious");
    test::WriteFile(FScratch.Path / "victim.bak", "older");
    {
        TScreenSaverProject hostile;
        // The stored name "../../victim" climbs two folders up from the folder of hostile.psc.
        hostile.SetName("../../victim");
        hostile.InsertSequence(-1, std::make_unique<TPauseSequence>());
        TFileStream out((folder / "hostile.psc").string(), fmCreate);
        hostile.SaveToStream(out);
    }
    FData->OpenProjectFile((folder / "hostile.psc").string());
    ASSERT_EQ(FData->Project()->Name(), "../../victim");
    FData->Project()->SetModified(true);
    // Modified is set again before each save so that both saves write. The second save also writes
    // a backup.
    FData->Execute(A::acSaveProject); // twice: the second makes a backup
    FData->Project()->SetModified(true);
    FData->Execute(A::acSaveProject);
    EXPECT_THAT(Messages, IsEmpty());
    // The files two folders up keep their contents.
    EXPECT_EQ(test::ReadFile(FScratch.Path / "victim.psc"), "precious");
    EXPECT_EQ(test::ReadFile(FScratch.Path / "victim.bak"), "older");
    EXPECT_THAT(test::FolderEntries(FScratch.Path), ::testing::UnorderedElementsAre("a", "victim.psc", "victim.bak"));
    // The project and its backup are written beside hostile.psc as "_.._victim", not under the
    // stored name.
    EXPECT_THAT(test::FolderEntries(folder),
                ::testing::UnorderedElementsAre("hostile.psc", "_.._victim.psc", "_.._victim.bak"));
    // The file dialogs start from the plain name as well.
    FileAnswer.clear();
    Chosen.clear();
    // FileAnswer is empty, so these three only record what each dialog suggested.
    FData->Execute(A::acSaveProjectAs);
    FData->Execute(A::acCompileSaver);
    FData->Execute(A::acCompileInstaller);
    ASSERT_EQ(Chosen.size(), 3u);
    EXPECT_EQ(Chosen[0].second, "_.._victim");
    EXPECT_EQ(Chosen[1].second, "_.._victim");
    // The installer dialog suggests "Setup_" followed by the same "_.._victim".
    EXPECT_EQ(Chosen[2].second, "Setup__.._victim");
}

TEST_F(EditorData, NewTextSequencesAreNamedInTheUsersLanguageAndDrawnInAnInstalledFont)
{
    NewProjectWith(0);
    FData->Execute(A::acNewScrollTextSequence);
    // A new scroll text must be a TTextSequence for the font checks below.
    const auto* scroll = dynamic_cast<const TTextSequence*>(FData->CurrentSequence());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->Name(), "New Sequence");
    // The designed font where the machine has it, else the desktop's
    // sans-serif: the font named is the one drawn.
    EXPECT_EQ(scroll->Font.Name, InstalledFontFamily("Arial"));
    EXPECT_EQ(InstalledFontFamily(scroll->Font.Name), scroll->Font.Name);
    // An unknown family maps to some other family, and that family maps to itself.
    const std::string fallback = InstalledFontFamily("No Such Family Of Nocteva");
    EXPECT_NE(fallback, "No Such Family Of Nocteva");
    EXPECT_EQ(InstalledFontFamily(fallback), fallback);
    // German is set only for the insert, and English is restored before the check. The new name
    // follows the language at the time of creation.
    SetGlobalLanguage("Deutsch");
    FData->Execute(A::acInsertFlyingText);
    SetGlobalLanguage("English");
    EXPECT_EQ(FData->CurrentSequence()->Name(), "Neue Sequenz");
}

TEST_F(EditorData, RecentProjectsKeepTheirOrderAndLengthAndDropMissingFiles)
{
    TRecentFiles recent;
    // Adds p0 to p9 in turn, the latest first.
    for (int i = 0; i < 10; ++i)
        recent.Add((FScratch.Path / ("p" + std::to_string(i) + ".psc")).string());
    // This path reaches p5 through "sub/..", so it counts as the same file: p5 moves to the front
    // and is not added twice.
    recent.Add((FScratch.Path / "sub" / ".." / "p5.psc").string()); // the same file again
    std::vector<std::string> names;
    for (const std::string& f : recent.Files())
        names.push_back(fs::path(f).filename().string());
    // The list keeps 8 entries, so p1 and p0, the oldest, are dropped.
    EXPECT_THAT(names, ElementsAre("p5.psc", "p9.psc", "p8.psc", "p7.psc", "p6.psc", "p4.psc", "p3.psc", "p2.psc"));
    // The list is saved and loaded back unchanged.
    recent.Save();
    TRecentFiles again;
    again.Load();
    EXPECT_EQ(again.Files(), recent.Files());

    // Saving puts the project first, for the next start too.
    NewProjectWith(1);
    const std::string kept = (FScratch.Path / "Kept.psc").string();
    FileAnswer = kept;
    FData->Execute(A::acSaveProject);
    const std::string gone = (FScratch.Path / "Gone.psc").string();
    FileAnswer = gone;
    FData->Execute(A::acSaveProjectAs);
    fs::remove(gone);
    // A new editor reads the list that the saves stored: the last file saved as comes first, then
    // the one saved before it.
    TdatEditor restarted(FViews, TEditorDialogs{});
    ASSERT_GE(restarted.RecentFiles().size(), 2u);
    EXPECT_EQ(restarted.RecentFiles()[0], gone);
    EXPECT_EQ(restarted.RecentFiles()[1], kept);

    // A project that is gone is dropped when chosen, with a message.
    restarted.OpenRecentFile(0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(gone), std::string::npos);
    EXPECT_EQ(restarted.RecentFiles()[0], kept);
    EXPECT_EQ(restarted.Project(), nullptr);
    // Entry 0 is now Kept.psc, which opens.
    restarted.OpenRecentFile(0);
    ASSERT_NE(restarted.Project(), nullptr);
    EXPECT_EQ(restarted.Project()->ProjectFileName(), kept);
}

TEST_F(EditorData, TheManualOpensWhereItIsAndItsAbsenceIsShown)
{
    // The program folder is the scratch folder, where no manual exists yet.
    SetProgramFolder(FScratch.Path.string());
    FData->Execute(A::acShowManual);
    EXPECT_THAT(Messages, ElementsAre("Error: The manual was not found. There was an error during the installation."));
    EXPECT_THAT(Opened, IsEmpty());
    fs::create_directories(FScratch.Path / "System" / "Manual");
    std::ofstream(FScratch.Path / "System" / "Manual" / "Nocteva.html") << "<html></html>";
    // With System/Manual/Nocteva.html in place the manual is opened, and no new message appears.
    FData->Execute(A::acShowManual);
    // Restored before the checks so that a failure cannot leave the folder changed.
    SetProgramFolder({});
    EXPECT_THAT(Opened, ElementsAre((FScratch.Path / "System" / "Manual" / "Nocteva.html").string()));
    EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(EditorData, SelectingRefreshesEveryViewInItsOrder)
{
    NewProjectWith(2);
    FViews.Calls.clear();
    FData->SetCurrentSequenceIndex(1);
    // Selecting refreshes the editor, the list, the property grid and the status, in that order.
    EXPECT_THAT(FViews.Calls, ElementsAre("editor", "list", "grid", "status"));
    EXPECT_EQ(FData->CurrentSequence(), FData->Project()->Sequences().Items(1));
    // An index past the two sequences is stored as it is, but no sequence is selected.
    FData->SetCurrentSequenceIndex(7); // kept, but selects nothing
    EXPECT_EQ(FData->CurrentSequenceIndex(), 7);
    EXPECT_EQ(FData->CurrentSequence(), nullptr);
}

TEST_F(EditorData, ZoomStepsWithinTheirRange)
{
    NewProjectWith(1);
    // "Zoom In" enlarges, "Zoom Out" makes smaller.
    EXPECT_EQ(FData->Action(A::acZoomOut)->text(), QStringLiteral("Zoom &In"));
    EXPECT_EQ(FData->Action(A::acZoomIn)->text(), QStringLiteral("Zoom &Out"));
    // Zooming is off while nothing is selected.
    EXPECT_FALSE(FData->Action(A::acZoomOut)->isEnabled()); // nothing selected
    FData->SetCurrentSequenceIndex(0);
    int steps = 0;
    // The 100-step limit ends the loop even if the action never turns off.
    while (FData->Action(A::acZoomOut)->isEnabled() && steps < 100) {
        FData->Action(A::acZoomOut)->trigger();
        ++steps;
    }
    // 28 steps from 1.0 up to 8.0, and 3 steps from 1.0 down to 0.25, both fit equal steps of
    // 0.25.
    EXPECT_EQ(steps, 28);
    EXPECT_EQ(FData->ZoomFactor(), 8.0);
    // Returns to 1.0 before counting the steps the other way.
    while (FData->ZoomFactor() > 1.0)
        FData->Execute(A::acZoomIn);
    steps = 0;
    while (FData->Action(A::acZoomIn)->isEnabled() && steps < 100) {
        FData->Action(A::acZoomIn)->trigger();
        ++steps;
    }
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(FData->ZoomFactor(), 0.25);
    EXPECT_FALSE(FData->Project()->Modified()); // zooming changes no project
}

TEST_F(EditorData, InsertsGoAfterTheSelectionAndAreSelected)
{
    NewProjectWith(0);
    // In an empty list the insert goes to index 0, is selected and marks the project modified.
    FData->Execute(A::acInsertPauseSequence); // empty list
    EXPECT_EQ(FData->CurrentSequenceIndex(), 0);
    EXPECT_TRUE(FData->Project()->Modified());
    NewProjectWith(3);
    // With nothing selected the new sequence goes first.
    FData->Execute(A::acInsertEmptySequence); // nothing selected: first
    EXPECT_EQ(FData->CurrentSequenceIndex(), 0);
    EXPECT_EQ(FData->Project()->Sequences().Items(0)->ClassName(), "TEmptyPageSequence");
    FData->SetCurrentSequenceIndex(1);
    // Selected index 1, so the new sequence goes to index 2.
    FData->Execute(A::acInsertFlyingText); // after the selected one
    EXPECT_EQ(FData->CurrentSequenceIndex(), 2);
    EXPECT_EQ(FData->Project()->Sequences().Items(2)->ClassName(), "TFlyingTextSequence");
    FData->SetCurrentSequenceIndex(4);
    // Index 4 is the last of 5 sequences, so the new one is appended at index 5.
    FData->Execute(A::acNewScrollTextSequence); // after the last: appended
    EXPECT_EQ(FData->CurrentSequenceIndex(), 5);
    // The clone goes after the selected sequence, to index 6, as a separate object of the same
    // class.
    FData->Execute(A::acCloneSequence);
    EXPECT_EQ(FData->CurrentSequenceIndex(), 6);
    EXPECT_EQ(FData->Project()->Sequences().Items(6)->ClassName(), "TScrollTextSequence");
    EXPECT_NE(FData->Project()->Sequences().Items(6), FData->Project()->Sequences().Items(5));
}

TEST_F(EditorData, DeleteAsksAndSelectsWhatIsLeft)
{
    NewProjectWith(3);
    FData->SetCurrentSequenceIndex(2);
    // Answering No leaves the list unchanged. The question uses Yes and No buttons, a question
    // icon and the second button, No, as the default.
    Answers = {idNo};
    FData->Execute(A::acDeleteSequence);
    EXPECT_THAT(Names(), ElementsAre("P0", "P1", "P2"));
    EXPECT_EQ(MessageFlags.back(), mbYesNo | mbIconQuestion | mbDefButton2);
    Answers = {idYes};
    // Deleting the last sequence selects the new last one, index 1.
    FData->Execute(A::acDeleteSequence); // the last: the new last is selected
    EXPECT_THAT(Names(), ElementsAre("P0", "P1"));
    EXPECT_EQ(FData->CurrentSequenceIndex(), 1);
    FData->SetCurrentSequenceIndex(0);
    Answers = {idYes};
    // Deleting the first sequence keeps index 0 selected.
    FData->Execute(A::acDeleteSequence);
    EXPECT_EQ(FData->CurrentSequenceIndex(), 0);
    Answers = {idYes};
    // Deleting the only sequence leaves nothing selected, index -1.
    FData->Execute(A::acDeleteSequence); // the only one: nothing selected
    EXPECT_EQ(FData->CurrentSequenceIndex(), -1);
    EXPECT_THAT(Names(), IsEmpty());
}

TEST_F(EditorData, MovesExchangeWithTheNeighbourAndFollowTheSequence)
{
    NewProjectWith(3);
    FData->SetCurrentSequenceIndex(0);
    EXPECT_FALSE(FData->Action(A::acMoveSequenceUp)->isEnabled());
    // Each move swaps with the neighbour, and the selection follows the moved sequence.
    FData->Execute(A::acMoveSequenceDown);
    EXPECT_THAT(Names(), ElementsAre("P1", "P0", "P2"));
    EXPECT_EQ(FData->CurrentSequenceIndex(), 1);
    FData->Execute(A::acMoveSequenceDown);
    EXPECT_THAT(Names(), ElementsAre("P1", "P2", "P0"));
    EXPECT_FALSE(FData->Action(A::acMoveSequenceDown)->isEnabled());
    FData->Execute(A::acMoveSequenceUp);
    EXPECT_THAT(Names(), ElementsAre("P1", "P0", "P2"));
    // Moves P1 from index 0 to index 2. The selection ends on index 2, where P1 now is.
    FData->MoveSequence(0, 2);
    EXPECT_THAT(Names(), ElementsAre("P0", "P2", "P1"));
    EXPECT_EQ(FData->CurrentSequenceIndex(), 2);
}

TEST_F(EditorData, SaveAsTakesNameAndFolderAndWritesPsc)
{
    NewProjectWith(1);
    // The dialog answers with a .txt name. The project is written with the .psc extension instead,
    // and its name is the file stem "demo".
    FileAnswer = (FScratch.Path / "demo.txt").string();
    EXPECT_TRUE(FData->Action(A::acSaveProject)->isEnabled());
    // A project with no file yet goes through the save project dialog.
    FData->Execute(A::acSaveProject); // no file yet: save as
    ASSERT_FALSE(Chosen.empty());
    EXPECT_EQ(Chosen.back().first, TEditorFileDialog::SaveProject);
    EXPECT_TRUE(fs::exists(FScratch.Path / "demo.psc"));
    EXPECT_FALSE(fs::exists(FScratch.Path / "demo.txt"));
    EXPECT_EQ(FData->Project()->Name(), "demo");
    EXPECT_FALSE(FData->Project()->NeedsSaving());
    // Once saved, the project needs no saving, so Save is off.
    EXPECT_FALSE(FData->Action(A::acSaveProject)->isEnabled());

    // Reopened, it reads back.
    FData->OpenProjectFile((FScratch.Path / "demo.psc").string());
    EXPECT_EQ(FData->Project()->Sequences().Count(), 1);
    // A reopened project has its one sequence and no selection.
    EXPECT_EQ(FData->CurrentSequenceIndex(), -1);
}

TEST_F(EditorData, BuildingNeedsASavedProjectWithSequences)
{
    NewProjectWith(0);
    FData->Execute(A::acCompileSaver);
    FData->Execute(A::acCompileInstaller);
    FData->Execute(A::acInstallSaver);
    // Each message starts with the application name. Without a saved project none of the three
    // builds starts.
    EXPECT_THAT(Messages, ElementsAre("editor_tests: Save your project please before creating a screensaver.",
                                      "editor_tests: Save your project please before creating a screensaver installer.",
                                      "editor_tests: Save your project please before installing a screensaver."));
    Messages.clear();
    FileAnswer = (FScratch.Path / "empty.psc").string();
    FData->Execute(A::acSaveProjectAs);
    FData->Execute(A::acCompileSaver);
    // Once saved, an empty project is still refused for having no sequence.
    EXPECT_THAT(Messages, ElementsAre("editor_tests: The screensaver must have at least one sequence."));
    // Only the save as dialog was shown. No build dialog was offered.
    EXPECT_EQ(Chosen.size(), 1u); // no build dialog was offered
}

TEST_F(EditorData, DiscardingChangesAsksOnlyWhenModified)
{
    NewProjectWith(0);
    // An untouched new project is discarded without any question.
    EXPECT_TRUE(FData->ConfirmDiscardChanges()); // new and untouched
    EXPECT_THAT(Messages, IsEmpty());
    FData->Execute(A::acInsertPauseSequence);
    Answers = {idNo};
    // Answering No keeps the project and its one pause.
    FData->Execute(A::acNew); // answered No: the project stays
    EXPECT_EQ(FData->Project()->Sequences().Count(), 1);
    EXPECT_EQ(Messages.back(), "Attention: The current changes were not saved.\r\n\r\nDo you really want to loose "
                               "all changes and continue?");
    Answers = {idYes};
    FData->Execute(A::acNew);
    EXPECT_EQ(FData->Project()->Sequences().Count(), 0);
}

TEST_F(EditorData, LogosMayBeAsLargeAsTheScreenAndUndecodablePicturesAreRemoved)
{
    NewProjectWith(0);
    const int width = FData->Project()->ScreenSaverInfo().ScreenWidth();
    const int height = FData->Project()->ScreenSaverInfo().ScreenHeight();
    // A logo exactly the size of the screen is accepted without a message.
    FileAnswer = Picture("fits.png", width, height);
    FData->Execute(A::acNewLogoSequence);
    EXPECT_EQ(FData->Project()->Sequences().Count(), 1);
    EXPECT_EQ(FData->CurrentSequenceIndex(), 0);
    EXPECT_THAT(Messages, IsEmpty());

    // One pixel wider or one pixel taller is too big. No sequence is added, the media count stays
    // at 1 and the selection stays on index 0.
    for (const auto& [w, h] : {std::pair{width + 1, height}, std::pair{width, height + 1}}) {
        FileAnswer = Picture("big.png", w, h);
        FData->Execute(A::acNewLogoSequence);
        EXPECT_EQ(FData->Project()->Sequences().Count(), 1);
        EXPECT_EQ(FData->Project()->MediaManager().MediaCount(), 1);
        EXPECT_EQ(FData->CurrentSequenceIndex(), 0);
        ASSERT_FALSE(Messages.empty());
        EXPECT_EQ(Messages.back().substr(0, 35), "Attention: The picture is too big!\r");
        // The warning has only an OK button and a warning icon.
        EXPECT_EQ(MessageFlags.back(), mbOK | mbIconWarning);
    }

    const fs::path broken = FScratch.Path / "broken.png";
    // A file that cannot be decoded as a picture adds neither a sequence nor media, and the
    // selection ends at -1.
    std::ofstream(broken) << "not a picture";
    FileAnswer = broken.string();
    FData->Execute(A::acNewPictureSequence);
    EXPECT_EQ(FData->Project()->Sequences().Count(), 1);
    EXPECT_EQ(FData->Project()->MediaManager().MediaCount(), 1);
    EXPECT_EQ(FData->CurrentSequenceIndex(), -1);
    EXPECT_EQ(Messages.back().substr(0, 40), "Error: Error during opening of the media");

    FileAnswer = Picture("slide.png", 320, 240);
    // With nothing selected the new sequence goes first, so index 0 is the new slide.
    FData->Execute(A::acNewPictureSequence);
    EXPECT_EQ(FData->Project()->Sequences().Items(0)->ClassName(), "TSlideSequence");
}

} // namespace
