// The nocteva executable: command dispatch, help, and `dump` on files.

#include "tests/cli/CliRun.h"
#include "tests/support/ByteFormatBuilder.h"

#include "core/model/MediaManager.h"
#include "core/model/ModelClasses.h"
#include "core/model/ScreenSaverModel.h"
#include "core/platform/WorkingFiles.h"
#include "core/translation/Dictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <sys/stat.h>
#include <unistd.h>

using nocteva::test::RunCli;
using nocteva::test::TByteBuilder;
using nocteva::test::TRun;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Fixture for the tests that run the tool on files they write themselves. Every test gets a fresh
// temporary folder, which is removed with the fixture. Several tests list that folder to prove
// that the tool left nothing behind, so every file a test makes goes into it.
class CliTest : public ::testing::Test {
protected:
    // The path is returned even when the open fails; the EXPECT records the failure and the test
    // goes on. The QFile closes when it goes out of scope at the end of this method, so all the
    // bytes are on disk before the path reaches the tool.
    QString Write(const QString& name, const std::string& bytes)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    // The only folder the tests write in; Entries and the file counts at the end of some tests
    // read it back.
    QTemporaryDir FDir;
};

} // namespace

// "--help" prints the list of commands to stdout and exits 0. A call with no command prints the
// same text to stderr and exits 2.
TEST_F(CliTest, HelpListsTheCommands)
{
    const TRun help = RunCli({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_THAT(help.Out, StartsWith("Usage: nocteva COMMAND"));
    EXPECT_THAT(help.Out, HasSubstr("\n  dump  "));
    EXPECT_THAT(help.Err, IsEmpty());

    // Without arguments the same list goes to stderr, and the call fails.
    const TRun bare = RunCli({});
    EXPECT_EQ(bare.ExitCode, 2);
    // Comparing the whole of stderr with the help output proves that the two texts are identical,
    // byte for byte.
    EXPECT_EQ(bare.Err, help.Out);
    EXPECT_THAT(bare.Out, IsEmpty());
}

// Plants a stale working folder next to this process's own, then starts the tool. Starting it is
// enough to remove the stale folder.
TEST_F(CliTest, AStartSweepsWhatKilledProgramsLeftBehind)
{
    // A folder of working files whose process is gone: this process's id
    // with another start time (the id was reused). The tool's start, even
    // just for its help, removes it; the running test's own folder stays.
    const std::filesystem::path own = nocteva::WorkingFolder();
    std::string name = own.filename().string();
    // Only the trailing part of the folder name changes, so the planted folder carries this
    // process's id with a start time that does not match it.
    name.insert(name.size(), "9"); // the start time is the last part
    const std::filesystem::path left = own.parent_path() / name;
    std::filesystem::create_directories(left);
    // The folder holds a 1000-byte file named like a media working file. The sweep therefore has
    // to remove a folder that is not empty.
    QFile media(QString::fromStdString((left / "SCR_MEDIA0000000000000001.png").string()));
    ASSERT_TRUE(media.open(QIODevice::WriteOnly));
    media.write(QByteArray(1000, 'x'));
    media.close();
    const TRun help = RunCli({"--help"});
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_TRUE(std::filesystem::is_directory(own));
}

// Help is reached in three ways: "--help" after the command, "-h" after a file argument (it wins
// even though "x" does not exist), and "help COMMAND".
TEST_F(CliTest, EveryCommandHasHelp)
{
    for (const QStringList& args : {QStringList{"dump", "--help"}, QStringList{"dump", "x", "-h"},
                                    QStringList{"help", "dump"}}) {
        const TRun r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_THAT(r.Out, StartsWith("Usage: nocteva dump FILE\n"));
    }
}

// Exit code 2 marks a wrong call and 1 marks a problem with the named file. Only the start of
// stderr is compared, so any detail after the message is free, but stdout must stay empty.
TEST_F(CliTest, BadArgumentsFailWithAMessage)
{
    struct TCase {
        QStringList Args;
        int ExitCode;
        const char* Message;
    };
    const TCase cases[] = {
        {{"frobnicate"}, 2, "nocteva: unknown command \"frobnicate\""},
        {{"dump"}, 2, "nocteva dump: no file given"},
        {{"dump", "a", "b"}, 2, "nocteva dump: one file at a time"},
        {{"dump", "--bogus", "a"}, 2, "nocteva dump: unknown option \"--bogus\""},
        {{"dump", "/nonexistent/file.psc"}, 1, "nocteva dump: /nonexistent/file.psc: no such file"},
        {{"dump", "/"}, 1, "nocteva dump: /: not a regular file"},
    };
    for (const TCase& c : cases) {
        // Names the failing argument list in the report, since one loop runs every case.
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun r = RunCli(c.Args);
        EXPECT_EQ(r.ExitCode, c.ExitCode);
        EXPECT_THAT(r.Err, StartsWith(c.Message));
        EXPECT_THAT(r.Out, IsEmpty());
    }
}

// The worked sequence is 269 bytes long. Each tree line shows its offset right-aligned in eight
// columns, followed by two spaces of indent for each level of nesting.
TEST_F(CliTest, DumpPrintsTheTreeOfAByteFormatFile)
{
    const QString path = Write("intro.psc", nocteva::test::WorkedSequenceBytes());
    const TRun r = RunCli({"dump", path});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Err, IsEmpty());
    // The header gives the path, the kind of data found and the total size. The first object and
    // its "ClassInfo" block both begin at offset 0.
    EXPECT_THAT(r.Out, StartsWith(path.toStdString() + ": byte-format data, 269 bytes\n"
                                                       "       0  object 1\n"
                                                       "       0    block \"ClassInfo\" size 80\n"));
    // The dump ends with a count line after the last block.
    EXPECT_THAT(r.Out, HasSubstr("     216        string \"Value\" = \"Intro\"\n"
                                 "     238    block \"InnerProperties\" size 8 (empty)\n"
                                 "1 object\n"));
}

// Builds a program file: 1000 bytes of program, the worked sequence twice (269 bytes each), and
// then a trailer given 1000, the length of the program part.
TEST_F(CliTest, DumpFindsTheDataOfAProgramFile)
{
    const std::string program(1000, '\x90');
    const QString path = Write("Night.scr", TByteBuilder()
                                                .Raw(program)
                                                .Raw(nocteva::test::WorkedSequenceBytes())
                                                .Raw(nocteva::test::WorkedSequenceBytes())
                                                .Trailer(1000)
                                                .Bytes());
    const TRun r = RunCli({"dump", path});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    // The data runs from 1000 to 1000 + 2 × 269 = 1538, which is 538 bytes. Offsets in the tree
    // are counted from the start of the whole file.
    EXPECT_THAT(r.Out, StartsWith(path.toStdString() +
                                  ": program file with application data: program part 1000 bytes, "
                                  "data at offsets 1000 to 1538 (538 bytes)\n"
                                  "    1000  object 1\n"));
    // The second object starts right after the first: 1000 + 269 = 1269.
    EXPECT_THAT(r.Out, HasSubstr("    1269  object 2\n"));
    EXPECT_THAT(r.Out, HasSubstr("\n2 objects\n"));
}

// The first 150 bytes of the worked sequence: the dump prints every line it could read, then stops
// with exit code 1.
TEST_F(CliTest, DumpReportsDamageAfterWhatItCouldRead)
{
    const QString path = Write("cut.psc", nocteva::test::WorkedSequenceBytes().substr(0, 150));
    const TRun r = RunCli({"dump", path});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Out, HasSubstr("      25      binary \"IsNIL\" 4 bytes = 0 (object exists)\n"));
    // The "Properties" block starts at 115 and claims 123 bytes, so it would end at 238, where
    // "InnerProperties" starts in the whole file. That is past the 150 bytes that are there.
    EXPECT_EQ(r.Err, "nocteva dump: " + path.toStdString() +
                         ": damaged data at byte offset 115: block \"Properties\" of size 123 runs past the end "
                         "of the data at offset 150\n");
    // The object count line is printed only when the data reads through to its end.
    EXPECT_THAT(r.Out, Not(HasSubstr("object\n")));
}

TEST_F(CliTest, DumpRefusesEmptyAndForeignFiles)
{
    // An empty file gets a message of its own instead of a parse error.
    TRun r = RunCli({"dump", Write("empty.psc", "")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr(": the file is empty\n"));

    // A file in a foreign format is read as byte-format data from offset 0. It fails at once,
    // because the first block is not "ClassInfo".
    r = RunCli({"dump", Write("picture.png", "\x89PNG\r\n\x1A\n and the rest of a picture")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr(": damaged data at byte offset 0: expected block \"ClassInfo\""));
}

// ------------------------------------------------------------ screensaver files

namespace {

// Adds project building to CliTest. The projects are made and saved in this test process with the
// model code, then handed to the tool.
class CliBuildTest : public CliTest {
protected:
    // Runs once, before any test of the suite. The model classes must be registered, and
    // translation set up, before SaveProject can build and save a project.
    static void SetUpTestSuite()
    {
        nocteva::RegisterModelClasses();
        nocteva::InitializeTranslation();
    }

    // A saved project with the given number of plain sequences. The media
    // file is stored as it is (no sequence uses it, so a save by the editor
    // would drop it).
    QString SaveProject(const std::string& name, int sequences, const std::string& media = {})
    {
        nocteva::TScreenSaverProject project;
        project.SetName(name);
        project.SetFolder(FDir.path().toStdString());
        auto& info = project.ScreenSaverInfo();
        info.Resolution = nocteva::TScreenResolution::sr800x600;
        info.CreationDate = 45000.5; // 2023-03-15 12:00
        info.CreatorInfo()->FirstName = "Ada";
        info.CreatorInfo()->LastName = "Nightingale";
        info.CreatorLicense = "Share it freely.";
        info.ProductName = "Nocteva";
        info.ProductVersion = "1.0.0";
        for (int i = 0; i < sequences; ++i)
            project.InsertSequence(i - 1, std::make_unique<nocteva::TSequence>());
        if (!media.empty())
            project.MediaManager().AddMedia(Write("picture.bmp", media).toStdString(), nocteva::TMediaType::mtImage);
        // The project is saved as NAME.psc in the test folder ("Aurora.psc", "Empty.psc" in the
        // checks below).
        project.SaveToFile(project.ProjectFileName());
        return QString::fromStdString(project.ProjectFileName());
    }

    // The files in the test folder, sorted by byte value.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        // QDir::Hidden also brings dot-files into the list, so a hidden file left behind would
        // fail the ElementsAre checks.
        for (const QString& name : QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden))
            names.push_back(name.toStdString());
        // Byte order puts capitals before lower case, for example "Setup_Aurora" before
        // "picture.bmp". ElementsAre can then list the names in a fixed order.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Unlike RunCli, waits at most 30 seconds and does not check that the program ended normally.
TRun RunProgram(const QString& program, const QStringList& args = {})
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(30000));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

} // namespace

// The tool as it runs on a terminal (a pseudo-terminal made by script):
// long commands show a progress line, cleared before their result; --quiet
// and a stderr that is no terminal leave it out.
TEST_F(CliBuildTest, ProgressShowsOnATerminalOnly)
{
    // The test needs the "script" program to give the tool a pseudo-terminal. Without it the test
    // is skipped, not failed.
    if (QStandardPaths::findExecutable("script").isEmpty())
        GTEST_SKIP() << "script is not installed (package bsdutils)";
    const QString psc = SaveProject("Aurora", 2, std::string(200000, 'p'));
    // "script -c" takes one command string, which a shell splits. Each argument is put in single
    // quotes so that a path stays one word. "-q" keeps script's own messages out, "-e" passes on
    // the tool's exit code, and /dev/null takes the typescript. Everything the terminal shows,
    // stderr included, comes back as r.Out.
    const auto onTerminal = [](const QStringList& args) {
        QStringList quoted;
        for (const QString& a : QStringList{QStringLiteral(NOCTEVA_CLI_PATH)} + args)
            quoted << "'" + a + "'";
        return RunProgram("script", {"-qec", quoted.join(' '), "/dev/null"});
    };
    const struct {
        QStringList Args;
        const char* Line; // the start of the progress line, or nothing
    } cases[] = {
        {{"build-scr", psc, FDir.filePath("a.scr")}, "nocteva build-scr: "},
        {{"build-setup", psc, FDir.filePath("Setup_a")}, "nocteva build-setup: "},
        {{"render", psc, "--out", FDir.filePath("frames"), "--step", "500"}, "nocteva render: frame 1 of "},
        {{"build-scr", "--quiet", psc, FDir.filePath("b.scr")}, nullptr},
        {{"render", "-q", psc, "--out", FDir.filePath("frames"), "--step", "500"}, nullptr},
    };
    for (const auto& c : cases) {
        const TRun r = onTerminal(c.Args);
        const std::string shown = c.Args.join(' ').toStdString();
        // r.Out is printed on failure because the tool's stderr arrives in it through the
        // terminal.
        ASSERT_EQ(r.ExitCode, 0) << shown << ": " << r.Out;
        if (c.Line) {
            // The progress line begins with a carriage return, so each update overwrites the one
            // before.
            EXPECT_THAT(r.Out, HasSubstr(std::string("\r") + c.Line)) << shown;
            // Cleared: the result starts at the beginning of a clean line.
            EXPECT_THAT(r.Out, ::testing::ContainsRegex("\r +\r(Built|[0-9]+ frames)")) << shown;
        } else {
            // With --quiet or -q, no progress prefix reaches the terminal at all.
            EXPECT_THAT(r.Out, Not(HasSubstr("nocteva "))) << shown;
        }
    }
    // Through a pipe: nothing but the result.
    const TRun piped = RunCli({"build-scr", psc, FDir.filePath("c.scr")});
    EXPECT_EQ(piped.Err, "");
}

TEST_F(CliBuildTest, BuiltScreenSaverAndSetupRunAndDescribeThemselves)
{
    const QString psc = SaveProject("Aurora", 2, std::string(1234, 'p'));
    const QString scr = FDir.filePath("Aurora.scr");
    TRun r = RunCli({"build-scr", psc, scr});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Out, StartsWith("Built the screensaver \"Aurora\" into " + scr.toStdString()));
    // The built screensaver must carry the executable bit.
    EXPECT_TRUE(QFileInfo(scr).isExecutable());
    // The built file is the player (its tests run it in every mode) carrying
    // the project, which info reads below.

    const QString setup = FDir.filePath("Setup_Aurora");
    r = RunCli({"build-setup", psc, setup});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // The setup program reads its own description (its windows are tested
    // with the installer).
    const TRun installer = RunProgram(setup, {"--uninstall"});
    EXPECT_EQ(installer.ExitCode, 0) << installer.Err;
    EXPECT_THAT(installer.Out, StartsWith("Nothing to remove: "));
    EXPECT_THAT(installer.Out, HasSubstr("/Aurora.scr\" is not installed."));
    // Kept for the setup program's "Carried screensaver file" line. That line must give the exact
    // size of the screensaver built above.
    const std::string scrSize = std::to_string(QFileInfo(scr).size());
    // Only what was asked for is left: no temporary screensaver, no partial file.
    EXPECT_THAT(Entries(), ElementsAre("Aurora.psc", "Aurora.scr", "Setup_Aurora", "picture.bmp"));

    // Built from what SaveProject set. The resolution sr800x600 prints as 800x600, and a non-empty
    // licence text prints only as "set".
    const std::string description = "Screensaver name: Aurora\n"
                                    "Resolution: 800x600\n"
                                    "Creator: Ada Nightingale\n"
                                    "Creation date: 2023-03-15 12:00:00\n"
                                    "Product: Nocteva 1.0.0\n"
                                    "Licence text: set\n";
    // The media total equals the 1234 bytes given to SaveProject. Each new TSequence reports 8000
    // ms and an empty name.
    const std::string contents = "Sequences: 2\nMedia: 1\nFonts: 0\nTotal media size: 1234 bytes\n"
                                 "  0: TSequence \"\", 8000 ms\n  1: TSequence \"\", 8000 ms\n";
    struct TCase {
        QString File;
        std::string Expected;
    };
    // The project, the screensaver and the setup program all share the description. The setup
    // program gives the size of the screensaver it carries in place of the contents list.
    for (const TCase& c : {TCase{psc, ": project\n" + description + contents},
                           TCase{scr, ": screensaver\n" + description + contents},
                           TCase{setup, ": setup program\n" + description + "Carried screensaver file: " + scrSize +
                                            " bytes\n"}}) {
        r = RunCli({"info", c.File});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, c.File.toStdString() + c.Expected);
    }
}

TEST_F(CliBuildTest, ProjectWithoutSequencesIsRefused)
{
    const QString psc = SaveProject("Empty", 0);
    // Both build commands refuse with the model's message, exit 1, and leave no "out" file.
    // Entries is checked after each of them.
    for (const char* command : {"build-scr", "build-setup"}) {
        const TRun r = RunCli({command, psc, FDir.filePath("out")});
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_EQ(r.Err, std::string("nocteva ") + command + ": " + psc.toStdString() +
                             ": The screensaver must have at least one sequence.\n");
        EXPECT_THAT(Entries(), ElementsAre("Empty.psc"));
    }
}

TEST_F(CliBuildTest, BadFilesAndArguments)
{
    const QString psc = SaveProject("Aurora", 1);
    // 64 bytes with no data trailer. The tool reads this as a program file that carries no
    // project.
    const QString plain = Write("plain.scr", std::string(64, '\x90'));
    struct TCase {
        QStringList Args;
        int ExitCode;
        std::string Message;
    };
    const TCase cases[] = {
        {{"build-scr", psc}, 2, "nocteva build-scr: a project file and a target file are needed"},
        {{"build-setup", "--fast", psc, "x"}, 2, "nocteva build-setup: unknown option \"--fast\""},
        {{"build-scr", FDir.filePath("none.psc"), FDir.filePath("x.scr")}, 1, "nocteva build-scr: "},
        {{"build-scr", psc, FDir.filePath("no/such/folder/x.scr")}, 1, "nocteva build-scr: Cannot create file"},
        {{"info"}, 2, "nocteva info: no file given"},
        {{"info", FDir.filePath("none.psc")}, 1, "nocteva info: " + FDir.filePath("none.psc").toStdString() +
                                                     ": no such file"},
        {{"info", Write("junk.psc", "not a project")}, 1, "nocteva info: "},
        {{"info", plain}, 1, "nocteva info: " + plain.toStdString() + ": is not a Nocteva project\n"},
        {{"build-scr", plain, FDir.filePath("x.scr")}, 1,
         "nocteva build-scr: " + plain.toStdString() + ": is not a Nocteva project\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun r = RunCli(c.Args);
        EXPECT_EQ(r.ExitCode, c.ExitCode);
        EXPECT_THAT(r.Err, StartsWith(c.Message));
        EXPECT_THAT(r.Out, IsEmpty());
    }
    // None of the refused calls created a file; only the three this test wrote are there.
    EXPECT_THAT(Entries(), ElementsAre("Aurora.psc", "junk.psc", "plain.scr"));

    // A program file without data is no screensaver, and the player says so.
    const QString player = QFileInfo(QStringLiteral(NOCTEVA_CLI_PATH)).absolutePath() + "/System/ScreenSaver";
    const TRun r = RunProgram(player);
    EXPECT_EQ(r.ExitCode, 1);
    // The box's designed text, and before it one line naming the file and
    // what is wrong.
    const std::size_t firstLine = r.Err.find('\n');
    ASSERT_NE(firstLine, std::string::npos);
    EXPECT_THAT(r.Err.substr(0, firstLine), HasSubstr(QFileInfo(player).canonicalFilePath().toStdString()));
    EXPECT_EQ(r.Err.substr(firstLine + 1),
              "Error: The screensaver data cannot be loaded.\r\n\r\nProbably the file was damaged.\n");
}

// ------------------------------------------------------------ JSON form

namespace {

// Returns an empty string when the file cannot be opened, after recording the failure.
std::string ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

} // namespace

TEST_F(CliBuildTest, ExportThenImportGivesTheSameProjectByteForByte)
{
    // 3 × 65536 + 17 = 196625 bytes. The formula i * 7 + i / 251 gives a pattern that never
    // repeats every 65536 bytes; for example, i = 251 gives 1758, which is stored as 222.
    std::string media(3 * 65536 + 17, '\0');
    for (std::size_t i = 0; i < media.size(); ++i)
        media[i] = static_cast<char>(i * 7 + i / 251);
    const QString psc = SaveProject("Aurora", 2, media);
    const QString json = FDir.filePath("Aurora.json");

    TRun r = RunCli({"export-json", psc, json});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Err, IsEmpty());
    const std::string text = ReadAll(json);
    EXPECT_THAT(text, StartsWith("{\n  \"$class\": \"TScreenSaverProject\",\n"));
    EXPECT_THAT(text, HasSubstr("\"Resolution\": \"sr800x600\""));
    EXPECT_THAT(text, HasSubstr("\"FirstName\": \"Ada\""));
    // The media content is written beside the JSON, in the folder named after it ("Aurora.files").
    // The text refers to it by a "$stream" entry.
    EXPECT_THAT(text, HasSubstr("\"MediaContent\": {\"$stream\": \"0001-MediaContent.bmp\"}"));
    EXPECT_EQ(ReadAll(FDir.filePath("Aurora.files/0001-MediaContent.bmp")), media);

    const QString back = FDir.filePath("Back.psc");
    r = RunCli({"import-json", json, back});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Importing the export must give the saved project byte for byte.
    EXPECT_EQ(ReadAll(back), ReadAll(psc));

    // And the imported file exports to the same text again.
    r = RunCli({"export-json", back, FDir.filePath("Again.json")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // A second export of the imported file gives the first text again, so the round trip is stable
    // in both directions.
    EXPECT_EQ(ReadAll(FDir.filePath("Again.json")), text);

    for (const char* command : {"export-json", "import-json"}) {
        r = RunCli({command, "--help"});
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_THAT(r.Out, StartsWith(std::string("Usage: nocteva ") + command + " "));
    }
}

TEST_F(CliBuildTest, JsonCommandsRefuseBadInputAndKeepWhatExists)
{
    const QString psc = SaveProject("Aurora", 1);
    const std::string original = ReadAll(psc);
    const QString json = Write("Edited.json", "{\"$class\": \"TScreenSaverProject\",\n  \"Name\": 5}");
    // The first half of a saved project, which export must report as damaged.
    const QString damaged = Write("Cut.psc", original.substr(0, original.size() / 2));
    // An existing target that a failed export must leave as it is.
    const QString existingJson = Write("Cut.json", "earlier");

    struct TCase {
        QStringList Args;
        int ExitCode;
        std::string Message;
    };
    const TCase cases[] = {
        {{"import-json", json, psc}, 1,
         "nocteva import-json: " + json.toStdString() + ": line 2, column 11: property \"Name\""},
        {{"export-json", damaged, existingJson}, 1,
         "nocteva export-json: " + damaged.toStdString() + ": damaged data at byte offset"},
        {{"import-json", FDir.filePath("none.json"), psc}, 1, "nocteva import-json: "},
        {{"export-json", psc}, 2, "nocteva export-json: give the file to export and the JSON file"},
        {{"import-json", "--fast", json, psc}, 2, "nocteva import-json: unknown option \"--fast\""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun r = RunCli(c.Args);
        EXPECT_EQ(r.ExitCode, c.ExitCode);
        EXPECT_THAT(r.Err, StartsWith(c.Message));
        EXPECT_THAT(r.Out, IsEmpty());
    }
    // After all the refusals, the project, the earlier JSON and the list of files are unchanged,
    // so no temporary file was left either.
    EXPECT_EQ(ReadAll(psc), original);
    EXPECT_EQ(ReadAll(existingJson), "earlier");
    EXPECT_THAT(Entries(), ElementsAre("Aurora.psc", "Cut.json", "Cut.psc", "Edited.json"));
}

// An import that exits 0 has written every item of the JSON in a file every
// reader reads in full; anything else is refused with the line and column,
// and the file to write stays as it was. The demo's JSON, edited.
TEST_F(CliTest, ImportWritesEveryItemOrRefusesWithLineAndColumn)
{
    const QString data = QStringLiteral(NOCTEVA_DATA_DIR) + "/demo/";
    // In.json refers to its files in "In.files" beside it, so the demo's files are copied there.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("In.files"));
    for (const QString& name : QDir(data + "Demo.files").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(data + "Demo.files/" + name, FDir.filePath("In.files/" + name)));
    const std::string demo = ReadAll(data + "Demo.json");
    // Replaces the first occurrence of FROM. When FROM is missing, the failure is recorded and the
    // demo text comes back unchanged.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = demo;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The sequences' "Count" after their items, as a script may write it.
    std::string countAfter = edited("\n      \"_Items\": {\n        \"Count\": 14,\n", "\n      \"_Items\": {\n");
    const std::size_t items = countAfter.find("\n      \"_Items\": {\n");
    // The search text is a newline, eight spaces and a closing brace, and then the end of the
    // object. Adding 10 puts the insertion just after that first closing brace, the end of the
    // last item, so "Count" follows the items.
    countAfter.insert(countAfter.find("\n        }\n      }", items) + 10, ",\n        \"Count\": 14");
    // A marker that each refused import must leave in place.
    const QString psc = Write("Out.psc", "previous");

    struct TCase {
        std::string What;
        std::string Json;
        std::string Message; // empty: imported
    };
    const TCase cases[] = {
        {"count after the items", countAfter, {}},
        {"a misspelt key in a media's inner data", edited("\"OriginalFileName\": \"p2.png\"", "\"OriginalFileNme\": \"p2.png\""),
         "line 29, column 36: this does not read back as the inner data of a TMedia: a value named "
         "\"OriginalFileNme\" stands where another value belongs"},
        {"a count larger than the items", edited("\"Count\": 14,", "\"Count\": 1000,"),
         "line 114, column 18: \"Count\" is 1000, but the list holds 14 items"},
        {"a count smaller than the items", edited("\"Count\": 14,", "\"Count\": 13,"),
         "line 114, column 18: \"Count\" is 13, but the list holds 14 items"},
        {"a font of another size than stated", edited("\"DataSize\": 10440,", "\"DataSize\": 10000,"),
         "line 499, column 33: \"FontData\" holds 10440 bytes, but \"DataSize\" before it states 10000"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString json = Write("In.json", c.Json);
        const TRun r = RunCli({"import-json", json, psc});
        // A successful import must give the demo's project byte for byte, with all 14 sequences
        // readable. The marker is then written again for the cases that follow.
        if (c.Message.empty()) {
            EXPECT_EQ(r.ExitCode, 0) << r.Err;
            EXPECT_TRUE(ReadAll(psc) == ReadAll(data + "Demo.psc"));
            const TRun info = RunCli({"info", psc});
            EXPECT_NE(info.Out.find("Sequences: 14\n"), std::string::npos) << info.Out << info.Err;
            Write("Out.psc", "previous");
            continue;
        }
        EXPECT_EQ(r.ExitCode, 1);
        // The whole of stderr is one line: command, JSON path, and then the line and column with
        // the reason.
        EXPECT_EQ(r.Err, "nocteva import-json: " + json.toStdString() + ": " + c.Message + "\n");
        EXPECT_EQ(ReadAll(psc), "previous");
    }
    // Only In.json and Out.psc remain; In.files is a folder and is not counted.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no half file left
}

// The bundled demo project: its readable form rebuilds it byte for byte, and
// every file command works on it.
TEST_F(CliTest, DemoProjectRegeneratesAndBuilds)
{
    const QString data = QStringLiteral(NOCTEVA_DATA_DIR) + "/demo/";
    const QString psc = FDir.filePath("Demo.psc");
    TRun r = RunCli({"import-json", data + "Demo.json", psc});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    QFile committed(data + "Demo.psc"), rebuilt(psc);
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    ASSERT_TRUE(rebuilt.open(QIODevice::ReadOnly));
    // A mismatch means Demo.json and Demo.psc no longer agree. The message names the script that
    // rebuilds the .psc from the JSON.
    EXPECT_TRUE(committed.readAll() == rebuilt.readAll()) << "run scripts/make-demo.sh after editing Demo.json";

    r = RunCli({"info", data + "Demo.psc"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("Screensaver name: Nocteva Demo"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Resolution: 800x600"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Sequences: 14"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Media: 6"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("Fonts: 1"), std::string::npos) << r.Out;
    // Each sequence with its kind and duration, numbered from 0: the demo
    // shows every kind but the movie.
    EXPECT_NE(r.Out.find("\n  3: empty page \"Night\", 2500 ms after a transition of 2000 ms\n"), std::string::npos)
        << r.Out;
    EXPECT_NE(r.Out.find("\n  4: pause \"Pause\", 1500 ms\n"), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("\n  8: logo \"Logo\", 4000 ms\n"
                         "  9: flying text \"Flying text\", 4000 ms\n"
                         "  10: scroll text \"Ticker\", 4500 ms\n"
                         "  11: scroll text \"Credits\", 4500 ms\n"
                         "  12: particle waves \"Flare\", 5500 ms\n"),
              std::string::npos)
        << r.Out;

    const QString scr = FDir.filePath("Demo.scr");
    const QString setup = FDir.filePath("Setup_Demo");
    // Both builds must succeed on the demo. The dump and info calls below then read what they
    // produced.
    EXPECT_EQ(RunCli({"build-scr", data + "Demo.psc", scr}).ExitCode, 0);
    EXPECT_EQ(RunCli({"build-setup", data + "Demo.psc", setup}).ExitCode, 0);
    r = RunCli({"dump", scr});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("\"TScreenSaverProject\""), std::string::npos);
    r = RunCli({"info", setup});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Out.find("Nocteva Demo"), std::string::npos) << r.Out;
}

// ---- render

namespace {

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::string& png)
{
    const auto be32 = [&](int at) {
        return (uchar(png[at]) << 24) | (uchar(png[at + 1]) << 16) | (uchar(png[at + 2]) << 8) | uchar(png[at + 3]);
    };
    return png.size() < 24 || !png.starts_with("\x89PNG") ? std::pair{0, 0} : std::pair{be32(16), be32(20)};
}

} // namespace

// Renders the same range twice into two folders, to check both the frames chosen and that the
// output repeats.
TEST_F(CliTest, RenderWritesTheFramesOfTheRangeAndTheSameBytesEveryTime)
{
    const QString demo = QStringLiteral(NOCTEVA_DATA_DIR "/demo/Demo.psc");
    const QStringList expected{"frame-00000100.png", "frame-00000150.png", "frame-00000200.png",
                               "frame-00000250.png", "frame-00000300.png"};
    QStringList runs;
    for (const char* name : {"first", "second"}) {
        const QString out = FDir.filePath(name);
        // From 100 to 300 in steps of 50 gives five frames: 100, 150, 200, 250 and 300. Each is
        // named by its time in eight zero-padded digits.
        const TRun run = RunCli({"render", demo, "--out", out, "--from", "100", "--to", "300", "--step", "50"});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, "5 frames rendered into " + out.toStdString() + "\n");
        EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), expected);
        runs << out;
    }
    for (const QString& frame : expected) {
        const std::string first = ReadAll(runs[0] + "/" + frame);
        EXPECT_EQ(PngSize(first), (std::pair{800, 600})) << frame.toStdString();
        // Every frame must match across the two runs, byte for byte.
        EXPECT_EQ(first, ReadAll(runs[1] + "/" + frame)) << frame.toStdString();
    }

    // Another size, one sequence, the default step: 40, 80, 120.
    const QString small = FDir.filePath("small");
    const TRun sized = RunCli({"render", demo, "--out", small, "--to", "120", "--size", "160x90", "--sequence", "2"});
    EXPECT_EQ(sized.ExitCode, 0) << sized.Err;
    EXPECT_EQ(QDir(small).entryList(QDir::Files, QDir::Name),
              (QStringList{"frame-00000040.png", "frame-00000080.png", "frame-00000120.png"}));
    // "--size 160x90" sets the size of the written frames.
    EXPECT_EQ(PngSize(ReadAll(small + "/frame-00000040.png")), (std::pair{160, 90}));
}

TEST_F(CliTest, RenderRemovesAFrameItCannotWriteWhole)
{
    // A limit on the size of files stands in for a full disk: the frame at
    // 200 ms (about 380 kB) stops part way with an error, while the media
    // the project unpacks stay below the limit.
    const QString demo = QStringLiteral(NOCTEVA_DATA_DIR "/demo/Demo.psc");
    const QString out = FDir.filePath("out");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", FDir.path());
    process.setProcessEnvironment(environment);
    // Runs in the child before the tool starts. SIGXFSZ is ignored, so a write past the limit
    // fails with "file too large" instead of killing the process. Each file the tool writes is
    // limited to 200000 bytes.
    process.setChildProcessModifier([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200000, 200000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QStringLiteral(NOCTEVA_CLI_PATH),
                  {"render", demo, "--out", out, "--step", "200", "--from", "200", "--to", "400"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(process.readAllStandardError().toStdString(),
              "nocteva render: " + out.toStdString() + "/frame-00000200.png: cannot be written: file too large\n");
    // The part of the frame already written is removed, and no frame file is left.
    EXPECT_THAT(QDir(out).entryList(QDir::Files), IsEmpty());
}

TEST_F(CliTest, RenderWritesFramesOnlyAsRegularFiles)
{
    const QString demo = QStringLiteral(NOCTEVA_DATA_DIR "/demo/Demo.psc");
    const QString outside = Write("outside.txt", "keep");
    struct {
        const char* Kind;
        std::function<bool(const QString& frame)> Make;
    } const cases[] = {
        {"a symbolic link", [&](const QString& frame) { return QFile::link(outside, frame); }},
        {"a symbolic link", [&](const QString& frame) { return QFile::link(FDir.filePath("new.txt"), frame); }},
        {"a folder", [](const QString& frame) { return QDir().mkdir(frame); }},
        {"a special file", [](const QString& frame) { return ::mkfifo(QFile::encodeName(frame), 0600) == 0; }},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own output folder, so an obstacle from one case cannot affect the
        // next.
        const QString out = FDir.filePath(QString("out%1").arg(n++));
        const QString frame = out + "/frame-00000040.png";
        ASSERT_TRUE(QDir().mkpath(out));
        ASSERT_TRUE(c.Make(frame));
        // "--to 40" with the default step renders the single frame at 40, whose path the obstacle
        // already occupies.
        const TRun run = RunCli({"render", demo, "--out", out, "--to", "40"});
        EXPECT_EQ(run.ExitCode, 1) << c.Kind;
        EXPECT_THAT(run.Err, HasSubstr("nocteva render: " + frame.toStdString() + ": is " + c.Kind +
                                       ", not a regular file\n"));
        EXPECT_TRUE(ReadAll(outside) == "keep") << "the link's target was written";
        EXPECT_FALSE(QFileInfo::exists(FDir.filePath("new.txt")));
    }
}

TEST_F(CliTest, RenderRefusesBadArguments)
{
    const QString demo = QStringLiteral(NOCTEVA_DATA_DIR "/demo/Demo.psc");
    const QString out = FDir.filePath("out");
    struct {
        QStringList Args;
        int ExitCode;
        const char* Message;
    } const cases[] = {
        {{"render", demo}, 2, "--out DIR (or --video FILE) is needed"},
        {{"render", "--out", out}, 2, "no project given"},
        {{"render", demo, demo, "--out", out}, 2, "one project at a time"},
        {{"render", demo, "--out", out, "--step", "20"}, 2, "at least 21, not \"20\""},
        {{"render", demo, "--out", out, "--step", "4x"}, 2, "not \"4x\""},
        {{"render", demo, "--out", out, "--from", "-1"}, 2, "--from takes a time"},
        {{"render", demo, "--out", out, "--from", "500", "--to", "100"}, 2, "--to lies before --from"},
        {{"render", demo, "--out", out, "--size", "800"}, 2, "--size takes WIDTHxHEIGHT"},
        {{"render", demo, "--out", out, "--size", "0x600"}, 2, "--size takes WIDTHxHEIGHT"},
        {{"render", demo, "--out", out, "--play-size", "101x76"}, 2, "--play-size takes WIDTHxHEIGHT, each even"},
        {{"render", demo, "--out", out, "--sequence", "99"}, 2, "--sequence 99 names no sequence"},
        {{"render", demo, "--out", out, "--speed", "2"}, 2, "unknown option \"--speed\""},
        {{"render", demo, "--out"}, 2, "--out needs a value"},
        {{"render", FDir.filePath("missing.psc"), "--out", out}, 1, "missing.psc"},
        {{"render", Write("junk.psc", "not a project"), "--out", out}, 1, "junk.psc: "},
    };
    for (const auto& c : cases) {
        const TRun run = RunCli(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args.join(' ').toStdString();
        EXPECT_THAT(run.Err, HasSubstr(c.Message)) << c.Args.join(' ').toStdString();
        EXPECT_THAT(run.Out, IsEmpty());
    }
    // No call, even a refused one, wrote a frame into the output folder.
    EXPECT_FALSE(QFileInfo::exists(out + "/frame-00000040.png"));
}

// ------------------------------------------------------------ safety of what the tool reads and writes

namespace {

// BYTES with the first occurrence of the stored text FROM (4-byte length,
// then the characters) replaced by TO of the same length.
std::string PatchedText(std::string bytes, const std::string& from, const std::string& to)
{
    // FROM and TO must have the same length, so the length prefix and every offset after it stay
    // valid.
    EXPECT_EQ(from.size(), to.size());
    // The prefix is made from one low byte and three zero bytes, so it matches only texts shorter
    // than 256 characters, such as the 14 of "CreatorLicense".
    const std::string length{static_cast<char>(from.size()), '\0', '\0', '\0'};
    // Searching for prefix and text together finds the stored string, not the same letters inside
    // a longer one.
    const std::size_t at = bytes.find(length + from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        bytes.replace(at + 4, to.size(), to);
    return bytes;
}

} // namespace

// Every refused output, whatever its kind, gives one line of error saying nothing was written, and
// leaves all files as they were.
TEST_F(CliBuildTest, OutputsThatAreInputsOrNoRegularFilesAreRefused)
{
    const QString psc = SaveProject("Aurora", 1);
    const std::string original = ReadAll(psc);
    ASSERT_EQ(RunCli({"export-json", psc, FDir.filePath("Aurora.json")}).ExitCode, 0);
    const QString json = FDir.filePath("Aurora.json");
    const std::string originalJson = ReadAll(json);
    const QString other = Write("other.scr", "other");
    ASSERT_TRUE(QFile::link(psc, FDir.filePath("link.psc")));
    ASSERT_TRUE(QFile::link(json, FDir.filePath("link.json")));
    ASSERT_TRUE(QFile::link("/dev/null", FDir.filePath("null.scr")));
    ASSERT_TRUE(QFile::link(FDir.filePath("missing"), FDir.filePath("dangling.scr")));
    // A hard link has a name of its own, so the tool must compare the files themselves to see that
    // it is the project.
    ASSERT_EQ(::link(psc.toLocal8Bit().constData(), FDir.filePath("hard.psc").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::mkfifo(FDir.filePath("fifo.scr").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(FDir.path()).mkdir("folder.scr"));
    // A path inside the folder that holds the JSON text's files.
    ASSERT_TRUE(QDir(FDir.path()).mkpath("Aurora.files/sub"));
    const std::string inJsonFiles = FDir.filePath("Aurora.files/sub/x.psc").toStdString();
    const std::string sameFile = "is the same file as the input";
    const std::string noRegularFile = "is not a regular file";
    struct TCase {
        QStringList Args;
        std::string Message;
    };
    const TCase cases[] = {
        {{"build-scr", psc, psc}, sameFile},
        {{"build-setup", psc, FDir.filePath("hard.psc")}, sameFile},
        {{"build-scr", psc, FDir.filePath("./link.psc")}, sameFile},
        {{"export-json", psc, FDir.filePath("link.psc")}, sameFile},
        {{"import-json", json, FDir.filePath("link.json")}, sameFile},
        {{"render", psc, "--video", FDir.filePath("link.psc")}, sameFile},
        {{"build-scr", psc, FDir.filePath("fifo.scr")}, noRegularFile},
        {{"build-scr", psc, FDir.filePath("folder.scr")}, noRegularFile},
        {{"build-setup", psc, FDir.filePath("null.scr")}, "is a link to something that is not a regular file"},
        {{"import-json", json, FDir.filePath("dangling.scr")}, "is a link to something that is not a regular file"},
        // The folder of a JSON text's files is its input (import) or replaced whole (export).
        {{"import-json", json, QString::fromStdString(inJsonFiles)}, "the folder of the JSON text's files"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TRun r = RunCli(c.Args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_THAT(r.Err, HasSubstr(c.Message));
        EXPECT_THAT(r.Err, HasSubstr("nothing was written"));
        // Exactly one newline: the whole refusal is a single line.
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    }
    EXPECT_EQ(ReadAll(psc), original);
    EXPECT_EQ(ReadAll(json), originalJson);
    EXPECT_TRUE(QFileInfo(FDir.filePath("null.scr")).isSymLink());
    EXPECT_TRUE(QFileInfo(FDir.filePath("folder.scr")).isDir());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(inJsonFiles)));

    // A project inside the export's folder would go with the folder.
    ASSERT_TRUE(QFile::copy(psc, QString::fromStdString(inJsonFiles)));
    // The project lies inside the folder that an export would replace whole, so the export is
    // refused and the project keeps its bytes.
    TRun r = RunCli({"export-json", QString::fromStdString(inJsonFiles), json});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_THAT(r.Err, HasSubstr("the folder of the JSON text's files"));
    EXPECT_EQ(ReadAll(QString::fromStdString(inJsonFiles)), original);

    // A link to a regular file is followed: the link stays, its file is replaced.
    ASSERT_TRUE(QFile::link(other, FDir.filePath("to-other.scr")));
    r = RunCli({"build-scr", psc, FDir.filePath("to-other.scr")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(QFileInfo(FDir.filePath("to-other.scr")).isSymLink());
    EXPECT_GT(QFileInfo(other).size(), 5);
}

TEST_F(CliBuildTest, InfoDescribesAProjectOfAnotherVersionWithWarnings)
{
    // Another version's property and class: the names this one does not know.
    std::string bytes = ReadAll(SaveProject("Aurora", 2));
    // Only the first occurrence of each name is patched. Both patches keep the length, so the file
    // still parses.
    bytes = PatchedText(bytes, "CreatorLicense", "CreatorLicenze");
    bytes = PatchedText(bytes, "TSequence", "TSequencZ");
    const QString psc = Write("Other.psc", bytes);

    TRun r = RunCli({"info", psc});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Out, HasSubstr("Screensaver name: Aurora\n"));
    // The renamed property is not read, so the licence counts as not set.
    EXPECT_THAT(r.Out, HasSubstr("Licence text: not set\n"));
    // Only one of the two sequences had its class name changed, and the object of the unknown
    // class is left out, so 1 of 2 remain.
    EXPECT_THAT(r.Out, HasSubstr("Sequences: 1\n"));
    EXPECT_THAT(r.Out, HasSubstr("Warnings: 2 "));
    EXPECT_THAT(r.Err, HasSubstr("nocteva info: warning: " + psc.toStdString() +
                                 ": property \"CreatorLicenze\" of a TScreenSaverInfo: "));
    EXPECT_THAT(r.Err, HasSubstr(": an object of class TSequencZ: the class \"TSequencZ\" is not known\n"));
    // One warning line for the property and one for the class.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 2) << r.Err;

    // The builds read it the same way.
    r = RunCli({"build-scr", psc, FDir.filePath("Other.scr")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_THAT(r.Err, HasSubstr("warning: " + psc.toStdString() + ": property \"CreatorLicenze\""));
}

TEST_F(CliBuildTest, InfoReadsTheScreensaverASetupProgramCarries)
{
    const QString psc = SaveProject("Aurora", 2, std::string(1234, 'p'));
    const QString scr = FDir.filePath("Aurora.scr"), setup = FDir.filePath("Setup_Aurora");
    ASSERT_EQ(RunCli({"build-scr", psc, scr}).ExitCode, 0);
    ASSERT_EQ(RunCli({"build-setup", psc, setup}).ExitCode, 0);
    // The carried screensaver loses the last 100 bytes of its project; both
    // trailers stay as they were.
    const std::string good = ReadAll(scr), setupBytes = ReadAll(setup);
    // The setup program ends with the whole screensaver file followed by its own 16-byte trailer.
    // The check confirms this layout before the files are cut.
    ASSERT_EQ(setupBytes.substr(setupBytes.size() - 16 - good.size(), good.size()), good);
    // Drops the 100 bytes just before the screensaver's 16-byte trailer and keeps the trailer
    // itself.
    const std::string cutScr = good.substr(0, good.size() - 16 - 100) + good.substr(good.size() - 16);
    // Puts the cut screensaver back between the setup program's own part and its trailer.
    const std::string cutSetup = setupBytes.substr(0, setupBytes.size() - 16 - good.size()) + cutScr +
                                 setupBytes.substr(setupBytes.size() - 16);
    // The show a setup program carries plays as that of its screensaver.
    TRun r = RunCli({"render", setup, "--out", FDir.filePath("frames"), "--to", "40"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Out, "1 frame rendered into " + FDir.filePath("frames").toStdString() + "\n");

    for (const QString& file : {Write("Cut.scr", cutScr), Write("Setup_Cut", cutSetup)}) {
        SCOPED_TRACE(file.toStdString());
        const TRun info = RunCli({"info", file});
        EXPECT_EQ(info.ExitCode, 1);
        // Both cut files fail inside the project data, and the message gives the byte where
        // reading stopped.
        EXPECT_THAT(info.Err, StartsWith("nocteva info: " + file.toStdString() + ": cannot be read at byte "));
        EXPECT_THAT(info.Out, IsEmpty());
    }
}

TEST_F(CliBuildTest, MessagesOnDamagedFilesAreOneLineNamingFileAndPlace)
{
    const std::string good = ReadAll(SaveProject("Aurora", 2, std::string(1234, 'p')));
    // The last 200 bytes are missing, so reading ends inside an item.
    const QString cut = Write("Cut.psc", good.substr(0, good.size() - 200));
    for (const char* command : {"info", "build-scr", "build-setup"}) {
        SCOPED_TRACE(command);
        QStringList args{command, cut};
        if (std::string(command) != "info")
            args << FDir.filePath("out");
        const TRun r = RunCli(args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_THAT(r.Err, StartsWith(std::string("nocteva ") + command + ": " + cut.toStdString() +
                                      ": cannot be read at byte "));
        EXPECT_THAT(r.Err, HasSubstr(", in "));
        EXPECT_THAT(r.Err, HasSubstr(": the data ends before the item does\n"));
        // The message is the tool's own one-line text, with no message from lower down added to
        // it.
        EXPECT_THAT(r.Err, Not(HasSubstr("Error in procedure")));
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
        // A failed build creates no output file.
        EXPECT_FALSE(QFileInfo::exists(FDir.filePath("out")));
    }
}

TEST_F(CliBuildTest, TextsFromFilesCannotDriveTheTerminal)
{
    nocteva::TScreenSaverProject project;
    project.SetName("Evil");
    project.SetFolder(FDir.path().toStdString());
    // The name holds escape sequences that set the window title and clear the screen, and also a
    // newline followed by a fake "Resolution" line.
    project.ScreenSaverInfo().ScreenSaverName = "\x1B]0;owned\x07\x1B[2J\nResolution: 9x9";
    // The bytes C2 9D are the UTF-8 form of a C1 control character.
    project.ScreenSaverInfo().ProductName = "\xC2\x9D" "0;x"; // a C1 control
    project.InsertSequence(-1, std::make_unique<nocteva::TSequence>());
    project.SaveToFile(FDir.filePath("Evil.psc").toStdString());
    const TRun r = RunCli({"info", FDir.filePath("Evil.psc")});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    // Control characters come out as \xNN and \n text. The fake line therefore stays part of the
    // name's line.
    EXPECT_THAT(r.Out, HasSubstr("Screensaver name: \\x1B]0;owned\\x07\\x1B[2J\\nResolution: 9x9\n"));
    EXPECT_THAT(r.Out, HasSubstr("Product: \\xC2\\x9D0;x"));
    // No escape byte reaches stdout anywhere.
    EXPECT_EQ(r.Out.find('\x1B'), std::string::npos);
}
