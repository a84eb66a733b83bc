// Installing a screensaver for the X screensaver daemon: rewriting its
// settings file as text, and the files it involves.

#include "core/model/ScreenSaverFiles.h"
#include "core/model/XScreenSaverConfig.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

using namespace nocteva;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

namespace {

// An absolute path with no blanks or quote characters, so the entry built from it writes it bare,
// as Entry shows.
const std::string Path = "/h/s/Show.scr";
// The entry text XScreenSaverEntry gives for the name "Show" and Path: the name in double quotes,
// the path unquoted, then --root. The expected texts below are built from it.
const std::string Entry = "\"Show\" /h/s/Show.scr --root";

// One edit case: the settings text before the edit and the exact text expected after it. What goes
// to SCOPED_TRACE so that a failure names its case.
struct TEditCase {
    const char* What;
    std::string Before, After;
};

// Installing into a file: the new entry where the file's own layout puts
// it, the rest of the file byte for byte.
TEST(XScreenSaverConfig, SetsTheEntryAndKeepsEveryOtherByte)
{
    // Worked case from the settings program's layout: maze, the GL entry and Qix sit at indices 0
    // to 2. The new entry is appended as index 3 with Qix's two-blank indent, so selected becomes
    // 3 and mode random becomes one. Lines the file lacks, such as mode in the GL case, are
    // appended at its end.
    const TEditCase cases[] = {
        {"no file", "",
         "programs:\t\\\n\t\t" + Entry + "\\n\nmode:\t\tone\nselected:\t\t0\n"},
        {"as the settings program writes it: appended behind the last entry, indented like it",
         "# screensaver preferences\n"
         "mode:\t\trandom\n"
         "selected:\t-1\n"
         "\n"
         "programs:\t\t\t\t\\\n"
         "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
         "- GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
         "  \"Qix (solid)\" \tqix -root -solid\t\t\t    \\n\\\n"
         "\n"
         "\n"
         "pointerHysteresis:\t10\n",
         "# screensaver preferences\n"
         "mode:\t\tone\n"
         "selected:\t3\n"
         "\n"
         "programs:\t\t\t\t\\\n"
         "\t\t\t\tmaze -root\t\t\t\t    \\n\\\n"
         "- GL: \t\t\t\tsuperquadrics -root\t\t\t    \\n\\\n"
         "  \"Qix (solid)\" \tqix -root -solid\t\t\t    \\n\\\n"
         "  " + Entry + "\\n\\\n"
         "\n"
         "\n"
         "pointerHysteresis:\t10\n"},
        {"a disabled GL entry for the same path is replaced and enabled, a second one goes",
         "programs:\t\\\n"
         "\t\tmaze -root\t\\n\\\n"
         "- GL:\t\"Old\" /h/s/Show.scr --root\t\\n\\\n"
         "\t\tqix -root\t\\n\\\n"
         "\t\t/h/s/Show.scr -window-id 5\t\\n\\\n"
         "\n"
         "selected: 0\n",
         "programs:\t\\\n"
         "\t\tmaze -root\t\\n\\\n"
         + Entry + "\t\\n\\\n"
         "\t\tqix -root\t\\n\\\n"
         "\n"
         "selected: 1\n"
         "mode:\t\tone\n"},
        {"the last entry without a separator, the file without a final line end",
         "programs: maze -root \\n\\\n    qix -root",
         "programs: maze -root \\n\\\n    qix -root\\n\\\n    " + Entry + "\nmode:\t\tone\nselected:\t\t2\n"},
        {"CRLF line ends",
         "mode: random\r\nprograms:\t\\\r\n  maze -root\\n\\\r\n\r\nlock: False\r\n",
         "mode: one\r\nprograms:\t\\\r\n  maze -root\\n\\\r\n  " + Entry + "\\n\\\r\n\r\nlock: False\r\nselected:\t\t1\r\n"},
        {"no programs list",
         "mode: blank",
         "mode: one\nprograms:\t\\\n\t\t" + Entry + "\\n\nselected:\t\t0\n"},
        {"the file ends inside a continued line: added lines must not join it",
         "programs: maze -root\\n\\",
         "programs: maze -root\\n\\\n\t\t" + Entry + "\\n\\\n\nmode:\t\tone\nselected:\t\t1\n"},
        {"an empty list continued into an empty line",
         "programs:\\\n\nmode: one\n",
         "programs:\\\n\t\t" + Entry + "\\n\\\n\nmode: one\nselected:\t\t0\n"},
    };
    // Each case also checks that a second install over the result returns it unchanged, so
    // repeated installs cannot pile up entries.
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.What);
        // SetCurrentXScreenSaver works on text only and returns the new text; reading and writing
        // the file is left to the caller.
        const std::string after = SetCurrentXScreenSaver(c.Before, "Show", Path);
        EXPECT_EQ(after, c.After);
        // Installing again changes nothing.
        EXPECT_EQ(SetCurrentXScreenSaver(after, "Show", Path), after);
    }
}

// Listing only: the entry goes where installing as the current one puts it,
// and what the user chose stays chosen.
TEST(XScreenSaverConfig, ListsTheEntryAndKeepsTheChoice)
{
    // Unlike installing as current, listing adds no mode or selected line, but it shifts the
    // selection when a duplicate goes. For example, Show, Show and qix with selected 2 lose the
    // second Show, so qix moves to index 1 and selected becomes 1.
    const TEditCase cases[] = {
        {"no file", "", "programs:\t\\\n\t\t" + Entry + "\\n\n"},
        {"appended; mode and selection stay",
         "mode: one\nselected: 1\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\t\tqix -root\t\\n\\\n\n",
         "mode: one\nselected: 1\nprograms:\t\\\n\t\tmaze -root\t\\n\\\n\t\tqix -root\t\\n\\\n\t\t" + Entry +
             "\\n\\\n\n"},
        {"replaced in place; a second entry for the path goes and the selection keeps naming qix",
         "programs:\t\\\n\t\t/h/s/Show.scr -root\t\\n\\\n\t\t/h/s/Show.scr\t\\n\\\n\t\tqix -root\t\\n\\\n\nselected: 2\n",
         "programs:\t\\\n\t\t" + Entry + "\t\\n\\\n\t\tqix -root\t\\n\\\n\nselected: 1\n"},
        {"the selection named the entry that went: it names the one that stays",
         "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\t/h/s/Show.scr -root\t\\n\\\n\t\t/h/s/Show.scr\t\\n\\\n\nselected: 2\n",
         "programs:\t\\\n\t\tmaze -root\t\\n\\\n\t\t" + Entry + "\t\\n\\\n\nselected: 1\n"},
    };
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string after = ListXScreenSaverProgram(c.Before, "Show", Path);
        EXPECT_EQ(after, c.After);
        // Listing the same program again must be a no-op.
        EXPECT_EQ(ListXScreenSaverProgram(after, "Show", Path), after);
    }
}

// The daemon must run the path as one argument, whatever it holds: the
// entry read back names the same program.
TEST(XScreenSaverConfig, QuotesPathsSoTheyReadBackAsOneWord)
{
    // Plain paths, non-ASCII ones included, are written bare. Paths with blanks, $, backquotes or
    // double quotes go in single quotes, and a path holding an apostrophe goes in double quotes.
    const struct {
        std::string Path, Written;
    } cases[] = {
        {"/h/ü/ñ-1.scr", "/h/ü/ñ-1.scr"},
        {"/h/My Shows/Night Sky.scr", "'/h/My Shows/Night Sky.scr'"},
        {"/h/$HOME/`x`.scr", "'/h/$HOME/`x`.scr'"},
        {"/h/a\"b/c.scr", "'/h/a\"b/c.scr'"},
        {"/h/it's/a.scr", "\"/h/it's/a.scr\""},
    };
    // A list with one existing entry, so the new entry reads back as index 1.
    const std::string list = "programs:\t\\\n  maze -root\\n\\\n\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(XScreenSaverEntry("Night Sky", c.Path), "\"Night Sky\" " + c.Written + " --root");
        const std::vector<TXScreenSaverProgram> programs =
            XScreenSaverPrograms(SetCurrentXScreenSaver(list, "Night Sky", c.Path));
        ASSERT_EQ(programs.size(), 2u);
        // Program is the path with its quotes taken off again, so each written form reads back as
        // the original path.
        EXPECT_EQ(programs[1].Program, c.Path);
        EXPECT_EQ(programs[1].Name, "Night Sky");
        EXPECT_TRUE(programs[1].Enabled);
    }
}

// The refusals are thrown as EXScreenSaverConfigError when the entry is built, before any text is
// produced.
TEST(XScreenSaverConfig, RefusesWhatCannotBeWrittenSafely)
{
    // Refused names: one with a double quote, which would end the quoted name, one with a literal
    // backslash-n, the list's entry separator, and one with a line break.
    for (const std::string name : {"a\"b", "a\\nb", "a\nb"})
        EXPECT_THROW(XScreenSaverEntry(name, Path), EXScreenSaverConfigError) << name;
    // Refused paths: empty, relative, holding a line break or a literal backslash-n, or holding
    // both an apostrophe and a $, a mix neither quote form in the table above is used for.
    for (const std::string path : {"", "rel/Show.scr", "/h/a\nb.scr", "/h/a\\nb.scr", "/h/it's/$x.scr"})
        EXPECT_THROW(XScreenSaverEntry("Show", path), EXScreenSaverConfigError) << path;
}

TEST(XScreenSaverConfig, ReadsTheDaemonsEntrySyntax)
{
    // A line starting with ! is a comment even though it has a colon. The entries are split at
    // each literal backslash-n, and the backslash-newline continuations are joined first.
    const std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(
        "! comment: with a colon\n"
        "programs: \\n\\\n"
        "  -  GL:  \"Cow \\n\\\n"
        "  \"Name\" 'my prog' -root \\n  plain --root\n");
    // Three entries: the disabled GL one, the quoted name with a quoted program, and the plain
    // command.
    ASSERT_EQ(programs.size(), 3u);
    EXPECT_FALSE(programs[0].Enabled);
    EXPECT_EQ(programs[0].Visual, "GL");
    EXPECT_EQ(programs[0].Name, "Cow");
    // A name whose closing quote never comes takes the rest of its entry, which leaves no program.
    EXPECT_EQ(programs[0].Program, "");
    EXPECT_EQ(programs[1].Name, "Name");
    // Command keeps the quoting as written, while Program is its first word unquoted.
    EXPECT_EQ(programs[1].Command, "'my prog' -root");
    EXPECT_EQ(programs[1].Program, "my prog");
    EXPECT_TRUE(programs[2].Enabled);
    EXPECT_EQ(programs[2].Program, "plain");
}

TEST(XScreenSaverConfig, RefusesAFileItCannotRead)
{
    // Blank lines and lines starting with # or ! may lack a colon.
    EXPECT_NO_THROW(SetCurrentXScreenSaver("# no colon\n! none here either\n\n", "Show", Path));
    try {
        // Any other line without a colon is an error, and the message gives its line number, here
        // 2.
        SetCurrentXScreenSaver("mode: one\nthis line has no colon\n", "Show", Path);
        FAIL() << "no error";
    } catch (const EXScreenSaverConfigError& e) {
        EXPECT_THAT(e.what(), HasSubstr("line 2"));
    }
    // The length 12 keeps the NUL byte in the string, and a NUL in the text is refused too.
    EXPECT_THROW(SetCurrentXScreenSaver(std::string("mode: one\n\0\n", 12), "Show", Path), EXScreenSaverConfigError);
}

TEST(XScreenSaverConfig, RemovesTheEntryAndKeepsTheSelection)
{
    const std::string list = "programs:\t\\\n"
                             "\t\tmaze -root\t\\n\\\n"
                             "\t\t" + Entry + "\t\\n\\\n"
                             "\t\tqix -root\t\\n\\\n"
                             "\n";
    const std::string rest = "programs:\t\\\n"
                             "\t\tmaze -root\t\\n\\\n"
                             "\t\tqix -root\t\\n\\\n"
                             "\n";
    // Selection rules on removal: an index behind the removed entry drops by one (2 becomes 1).
    // Removing the selected entry sets the mode to random, and if it was last the index is pulled
    // back to the new last entry (2 becomes 1). The separator before a removed last entry goes
    // with it.
    const TEditCase cases[] = {
        {"a selection behind it moves up", list + "selected:\t2\nmode:\tone\n", rest + "selected:\t1\nmode:\tone\n"},
        {"the selected entry itself: the mode goes back to random", list + "selected:\t1\nmode:\tone\n",
         rest + "selected:\t1\nmode:\trandom\n"},
        {"the selected entry was the last: the selection stays inside the list",
         "programs: maze -root\\n\\\n  qix -root\\n\\\n  " + Entry + "\nselected: 2\nmode: one\n",
         "programs: maze -root\\n\\\n  qix -root\nselected: 1\nmode: random\n"},
        {"the only entry", "programs: " + Entry + "\nselected: 0\n", "programs: \nselected: 0\n"},
        {"the last entry, without a separator", "programs: maze -root\\n\\\n  " + Entry + "\n",
         "programs: maze -root\n"},
        {"two entries on one line", "programs: " + Entry + " \\n " + Entry + "\nmode: random\n",
         "programs:  \nmode: random\n"},
    };
    for (const TEditCase& c : cases) {
        SCOPED_TRACE(c.What);
        bool removed = false;
        // The out-flag tells the caller whether an entry for the path was found and removed.
        EXPECT_EQ(RemoveXScreenSaverProgram(c.Before, Path, &removed), c.After);
        EXPECT_TRUE(removed);
    }
    bool removed = true;
    // With no entry for the path, the text comes back untouched and the flag is cleared.
    EXPECT_EQ(RemoveXScreenSaverProgram(rest, Path, &removed), rest);
    EXPECT_FALSE(removed);
}

// ---------------------------------------------------------------- files

std::string ReadFile(const fs::path& path)
{
    // Reads the whole file in binary. A missing file gives an empty string because the stream
    // fails at once.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    // The temporary stream truncates the file and is flushed and closed at the end of the
    // statement.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A home of the test's own, and a PATH that holds only the given folders.
class InstallFiles : public ::testing::Test {
protected:
    // Points HOME at the scratch folder so the settings file is scratch/home/.xscreensaver. PATH
    // holds only the empty scratch bin, so no settings program is found unless a test puts one
    // there.
    void SetUp() override
    {
        FSavedHome = std::getenv("HOME");
        FSavedPath = std::getenv("PATH");
        ::setenv("HOME", (FScratch.Path / "home").c_str(), 1);
        fs::create_directories(FScratch.Path / "home");
        fs::create_directories(FScratch.Path / "bin");
        UsePath((FScratch.Path / "bin").string());
        FScreenSaver = FScratch.Path / "My Show.scr";
        WriteFile(FScreenSaver, "program and show");
    }
    // Restores both variables so later tests see the process's own environment.
    void TearDown() override
    {
        ::setenv("HOME", FSavedHome.c_str(), 1);
        ::setenv("PATH", FSavedPath.c_str(), 1);
    }
    void UsePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }
    fs::path Home() const { return FScratch.Path / "home"; }
    fs::path Settings() const { return Home() / ".xscreensaver"; }

    test::TScratchFolder FScratch{"xscreensaver"};
    fs::path FScreenSaver;
    std::string FSavedHome, FSavedPath;
};

TEST_F(InstallFiles, InstallWritesTheSettingsThroughALinkAndLeavesNothingElse)
{
    // A settings file kept elsewhere and linked stays linked, with its mode.
    fs::create_directories(Home() / "dotfiles");
    WriteFile(Home() / "dotfiles" / "xs", "mode: random\n");
    fs::permissions(Home() / "dotfiles" / "xs", fs::perms::owner_read | fs::perms::owner_write);
    // A relative link, resolved against home, to the settings file in dotfiles.
    fs::create_symlink("dotfiles/xs", Settings());

    // Returns false because no settings program could be started, but the settings are still
    // written.
    EXPECT_FALSE(InstallAsCurrentScreenSaver(FScreenSaver.string())); // no settings program on PATH

    // The write goes through the link: the link stays a link and the target holds the new text.
    EXPECT_TRUE(fs::is_symlink(Settings()));
    const std::string text = ReadFile(Home() / "dotfiles" / "xs");
    EXPECT_THAT(text, HasSubstr("mode: one\n"));
    const std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(text);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].Name, "My Show");
    EXPECT_EQ(programs[0].Program, FScreenSaver.string());
    // The target keeps its owner-only permissions after the rewrite.
    EXPECT_EQ(fs::status(Home() / "dotfiles" / "xs").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(Home()))
        names.push_back(entry.path().filename().string());
    // Home holds only what was there before, so no temporary or backup file is left behind.
    EXPECT_THAT(names, ::testing::UnorderedElementsAre(".xscreensaver", "dotfiles", "xs"));
}

TEST_F(InstallFiles, AFileItCannotReadIsLeftAsItWas)
{
    const std::string garbage = "mode: one\nnot a setting\n";
    WriteFile(Settings(), garbage);
    try {
        InstallAsCurrentScreenSaver(FScreenSaver.string());
        FAIL() << "no error";
    } catch (const EXScreenSaverConfigError& e) {
        // The error names the settings file and the line that did not read.
        EXPECT_THAT(e.what(), HasSubstr(Settings().string()));
        EXPECT_THAT(e.what(), HasSubstr("line 2"));
    }
    EXPECT_EQ(ReadFile(Settings()), garbage);
    // The garbage file is byte for byte as it was, and home still holds that one entry only.
    EXPECT_EQ(std::distance(fs::directory_iterator(Home()), fs::directory_iterator()), 1);
}

TEST_F(InstallFiles, StartsTheSettingsProgramDetached)
{
    // A stand-in that tells who its parent is.
    const fs::path program = FScratch.Path / "bin" / "xscreensaver-settings";
    // The script writes to a .part file and renames it, so the poll below never sees a
    // half-written pid.
    WriteFile(program, "#!/bin/sh\necho $PPID > \"$HOME/parent.part\" && mv \"$HOME/parent.part\" \"$HOME/parent\"\n");
    fs::permissions(program, fs::perms::owner_all);
    // /usr/bin and /bin are added so the script's sh and mv can be found.
    UsePath((FScratch.Path / "bin").string() + ":/usr/bin:/bin");

    EXPECT_TRUE(InstallAsCurrentScreenSaver(FScreenSaver.string()));

    // The program runs on its own; wait for its answer, not for time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls until the answer file appears, giving up after 20 seconds.
    while (!fs::exists(Home() / "parent") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(Home() / "parent"));
    // The settings program's parent is not this test process, so it was started detached.
    EXPECT_NE(std::stol(ReadFile(Home() / "parent")), static_cast<long>(::getpid()));
}

TEST_F(InstallFiles, CopiesIntoTheDataFolderAndUninstalls)
{
    const std::string savedData = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", (FScratch.Path / "data").c_str(), 1);
    // The copy lands in XDG_DATA_HOME/nocteva/screensavers and keeps its file name, blank
    // included.
    const std::string installed = CopyToScreenSaversFolder(FScreenSaver.string());
    EXPECT_EQ(installed, (FScratch.Path / "data" / "nocteva" / "screensavers" / "My Show.scr").string());
    EXPECT_EQ(ReadFile(installed), "program and show");
    EXPECT_NE(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::none);
    // The folder holds only the copy, with no temporary file left.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(installed).parent_path()), fs::directory_iterator()), 1);
    // A relative data folder is not one.
    ::setenv("XDG_DATA_HOME", "data", 1);
    // A relative XDG_DATA_HOME is ignored and HOME/.local/share is used instead.
    EXPECT_EQ(ScreenSaversFolder(), (Home() / ".local" / "share" / "nocteva" / "screensavers").string());
    ::setenv("XDG_DATA_HOME", savedData.c_str(), 1);

    WriteFile(Settings(), "programs: maze -root\n");
    InstallAsCurrentScreenSaver(installed);
    ASSERT_EQ(XScreenSaverPrograms(ReadFile(Settings())).size(), 2u);
    UninstallScreenSaver(installed);
    EXPECT_FALSE(fs::exists(installed));
    // Worked trace: the install appended mode one and selected 1 for the new second entry.
    // Removing that selected entry sets mode to random and pulls selected from 1 back to 0, the
    // only entry left.
    EXPECT_EQ(ReadFile(Settings()), "programs: maze -root\nmode:\t\trandom\nselected:\t\t0\n");
}

} // namespace
