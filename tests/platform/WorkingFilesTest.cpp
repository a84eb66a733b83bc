#include "tests/support/ScratchFolder.h"
#include "core/platform/Exceptions.h"
#include "core/platform/StagedFile.h"
#include "core/platform/WorkingFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace nocteva;
using nocteva::test::TScratchFolder;
namespace fs = std::filesystem;

namespace {

// TMPDIR for the length of a test; the earlier setting comes back after it.
struct TTmpDirSetting {
    explicit TTmpDirSetting(const char* value)
    {
        if (const char* old = std::getenv("TMPDIR")) {
            Had = true;
            Old = old;
        }
        if (value)
            ::setenv("TMPDIR", value, 1);
        else
            ::unsetenv("TMPDIR");
    }
    ~TTmpDirSetting()
    {
        if (Had)
            ::setenv("TMPDIR", Old.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    bool Had = false;
    std::string Old;
};

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// How a child made by fork() ended: the signal that ended it, or -1.
int EndingSignal(pid_t child)
{
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
        return -1;
    return WTERMSIG(status);
}

} // namespace

// Working files never go to the root because TMPDIR names nothing usable;
// the test only asks for the folder, it makes nothing there.
TEST(WorkingFiles, TheTemporaryFolderFallsBackToTheSystemsWhenTmpDirNamesNoFolder)
{
    TScratchFolder scratch("tmpdir");
    const std::string system = fs::canonical("/tmp").string();
    WriteFile(scratch.Path / "plain", "x");
    const std::string plain = (scratch.Path / "plain").string();
    for (const char* setting : {"/nonexistent", "", plain.c_str(), static_cast<const char*>(nullptr)}) {
        TTmpDirSetting tmpdir(setting);
        EXPECT_EQ(TempFolder(), system) << (setting ? setting : "(unset)");
    }

    // A folder made after it was first asked for is taken once it is there,
    // and a link to a folder is resolved.
    const fs::path later = scratch.Path / "later";
    TTmpDirSetting tmpdir(later.c_str());
    EXPECT_EQ(TempFolder(), system);
    fs::create_directory(later);
    EXPECT_EQ(TempFolder(), fs::canonical(later).string());
    fs::create_directory_symlink(later, scratch.Path / "link");
    TTmpDirSetting viaLink((scratch.Path / "link").c_str());
    EXPECT_EQ(TempFolder(), fs::canonical(later).string());
}

// A child registers a folder holding files, a folder and links, a file, and
// a link in a folder's place, and is ended by a signal: what it registered is
// gone, what the links point to and what it unregistered again stays.
TEST(WorkingFiles, ATerminatingSignalRemovesRegisteredFoldersWithTheirContents)
{
    TScratchFolder scratch("cleanup");
    const fs::path outside = scratch.Path / "outside";
    const fs::path kept = scratch.Path / "kept";
    fs::create_directories(outside);
    fs::create_directories(kept);
    WriteFile(outside / "secret", "keep");
    WriteFile(kept / "file", "keep");
    const fs::path staged = scratch.Path / "staged";
    const fs::path single = scratch.Path / "single.tmp";
    const fs::path linkAsFolder = scratch.Path / "link-as-folder";

    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        fs::create_directories(staged / "inner" / "deeper");
        // Enough names that reading the folder takes several passes.
        for (int i = 0; i < 300; ++i)
            WriteFile(staged / ("media-" + std::string(40, 'x') + std::to_string(i) + ".bin"), "data");
        WriteFile(staged / "inner" / "deeper" / "file", "data");
        fs::create_symlink(outside / "secret", staged / "link-to-file");
        fs::create_directory_symlink(outside, staged / "link-to-folder");
        WriteFile(single, "data");
        fs::create_directory_symlink(outside, linkAsFolder);

        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RegisterTempFolderForCleanup(staged.string());
            RegisterTempFolderForCleanup(kept.string());
            UnregisterTempFolderForCleanup(kept.string());
            RegisterTempFileForCleanup(single.string());
            RegisterTempFolderForCleanup(linkAsFolder.string());
            ::raise(sig);
            ::_exit(0);
        }
        EXPECT_EQ(EndingSignal(child), sig);
        EXPECT_FALSE(fs::exists(fs::symlink_status(staged)));
        EXPECT_FALSE(fs::exists(single));
        EXPECT_FALSE(fs::exists(fs::symlink_status(linkAsFolder)));
        EXPECT_EQ(ReadFile(outside / "secret"), "keep");
        EXPECT_EQ(ReadFile(kept / "file"), "keep");
    }
}

namespace {

// The parts of a process's working folder name: boot, process namespace, id,
// start time.
std::vector<std::string> NameParts(const fs::path& folder)
{
    std::vector<std::string> parts;
    std::string name = folder.filename().string();
    for (std::size_t at; (at = name.find('-')) != std::string::npos; name.erase(0, at + 1))
        parts.push_back(name.substr(0, at));
    parts.push_back(name);
    return parts;
}

std::string Joined(const std::vector<std::string>& parts)
{
    return parts[0] + "-" + parts[1] + "-" + parts[2] + "-" + parts[3];
}

// The working folder a child made by fork() got, after the child ended as
// END says: normally, by SIGTERM or by SIGKILL.
fs::path ChildsWorkingFolder(const fs::path& scratch, int end)
{
    const fs::path report = scratch / "child-folder";
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string folder = WorkingFolder();
        WriteFile(fs::path(folder) / "SCR_MEDIA0001.png", "picture");
        WriteFile(report, folder);
        if (end == 0)
            std::exit(0);
        ::raise(end);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return ReadFile(report);
}

} // namespace

TEST(WorkingFiles, EachProcessHasAFolderOfItsOwnThatGoesWithIt)
{
    TScratchFolder scratch("working");
    const TTmpDirSetting tmp(scratch.Path.c_str());
    const fs::path user = fs::canonical(scratch.Path) / ("nocteva-" + std::to_string(::getuid()));
    const fs::path own = WorkingFolder();
    EXPECT_EQ(own.parent_path(), user);
    EXPECT_EQ(WorkingFolder(), own.string());
    for (const fs::path& folder : {user, own})
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
    ASSERT_EQ(NameParts(own).size(), 4u);
    EXPECT_EQ(NameParts(own)[2], std::to_string(::getpid()));

    // A child's folder is its own and goes when it ends, normally or by a
    // signal; a killed one leaves it behind.
    for (const int end : {0, SIGTERM, SIGKILL}) {
        const fs::path child = ChildsWorkingFolder(scratch.Path, end);
        EXPECT_EQ(child.parent_path(), user) << end;
        EXPECT_NE(child, own);
        EXPECT_EQ(fs::exists(child), end == SIGKILL) << end;
    }
    EXPECT_TRUE(fs::is_directory(own));
}

TEST(WorkingFiles, TheSweepRemovesTheFoldersOfProcessesThatAreGoneAndNothingElse)
{
    TScratchFolder scratch("sweep");
    const TTmpDirSetting tmp(scratch.Path.c_str());
    const fs::path own = WorkingFolder();
    const fs::path user = own.parent_path();
    const std::vector<std::string> me = NameParts(own);
    const fs::path outside = scratch.Path / "outside";
    fs::create_directories(outside / "inner");
    WriteFile(outside / "secret", "keep");

    const auto with = [&](int index, const std::string& value) {
        std::vector<std::string> parts = me;
        parts[static_cast<std::size_t>(index)] = value;
        return Joined(parts);
    };
    const fs::path killed = ChildsWorkingFolder(scratch.Path, SIGKILL);
    ASSERT_TRUE(fs::exists(killed));
    struct Case {
        std::string name;
        bool gone;
    };
    const std::string reused = with(3, me[3] + "1"); // this process's id, another start
    const std::string otherBoot = with(0, me[0] == "aaaaaaaaaaaa" ? "bbbbbbbbbbbb" : "aaaaaaaaaaaa");
    const std::string otherNamespace = with(1, me[1] + "7"); // its id may be anyone's there
    const Case cases[] = {
        {killed.filename().string(), true}, {reused, true}, {otherBoot, true}, {otherNamespace, false},
        {"notes", false}, {"1-2-3", false}, {with(2, "x1"), false},
    };
    for (const Case& c : cases) {
        fs::create_directories(user / c.name / "inner");
        WriteFile(user / c.name / "inner" / "file", "data");
        fs::create_symlink(outside / "secret", user / c.name / "link-to-file");
        fs::create_directory_symlink(outside, user / c.name / "link-to-folder");
    }
    // A link in a gone process's folder's place goes itself.
    const std::string link = with(3, me[3] + "2");
    fs::create_directory_symlink(outside, user / link);

    SweepWorkingFolders();
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(user / c.name), !c.gone) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / link)));
    EXPECT_TRUE(fs::is_directory(own)) << "a running process's folder stays";
    EXPECT_EQ(ReadFile(outside / "secret"), "keep");
    EXPECT_TRUE(fs::is_directory(outside / "inner"));
}

TEST(WorkingFiles, AUserFolderThatIsNotTheUsersOwnIsNeitherUsedNorSwept)
{
    // The user's working folder is a link to a folder elsewhere, holding what
    // looks like a gone process's folder: neither followed nor touched.
    TScratchFolder scratch("untrusted");
    const fs::path elsewhere = scratch.Path / "elsewhere";
    const fs::path planted = elsewhere / "aaaaaaaaaaaa-1-1-1";
    fs::create_directories(planted);
    WriteFile(planted / "file", "keep");
    const fs::path user = fs::canonical(scratch.Path) / ("nocteva-" + std::to_string(::getuid()));
    fs::create_directory_symlink(elsewhere, user);

    const fs::path report = scratch.Path / "child-folder";
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("TMPDIR", scratch.Path.c_str(), 1);
        SweepWorkingFolders();
        WriteFile(report, WorkingFolder());
        std::exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const fs::path used = ReadFile(report);
    EXPECT_EQ(used.parent_path(), fs::canonical(scratch.Path));
    EXPECT_EQ(used.filename().string().rfind(user.filename().string() + "-", 0), 0u) << used;
    EXPECT_FALSE(fs::exists(used)) << "it went with its process";
    EXPECT_EQ(ReadFile(planted / "file"), "keep");
    EXPECT_TRUE(fs::is_symlink(user));
}

// While the signals are held, one that comes waits: the registered folder is
// still there until the hold ends, and then the signal takes its course.
TEST(WorkingFiles, HeldSignalsWaitUntilTheHoldEnds)
{
    TScratchFolder scratch("held");
    const fs::path staged = scratch.Path / "staged";
    fs::create_directories(staged);
    WriteFile(staged / "file", "data");
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RegisterTempFolderForCleanup(staged.string());
        {
            TTerminatingSignalsHeld held;
            ::raise(SIGTERM);
            const char there = fs::exists(staged / "file") ? 'y' : 'n';
            (void)!::write(report[1], &there, 1);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    char there = 0;
    EXPECT_EQ(::read(report[0], &there, 1), 1);
    ::close(report[0]);
    EXPECT_EQ(there, 'y');
    EXPECT_EQ(EndingSignal(child), SIGTERM);
    EXPECT_FALSE(fs::exists(staged));
}

// ---------------------------------------------------------------- staged files

namespace {

std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// A staged file is written beside its target and takes its place on commit,
// with the permissions of a new file; what is not committed goes and leaves
// the target as it was. A backup keeps the target from before.
TEST(StagedFile, CommitPutsTheFileInPlaceAndRollsBackOtherwise)
{
    TScratchFolder scratch("staged");
    const fs::path target = scratch.Path / "Sky.psc";
    const fs::path backup = scratch.Path / "Sky.bak";
    {
        TStagedFile staged(target.string());
        EXPECT_EQ(fs::path(staged.Path()).parent_path(), scratch.Path);
        WriteFile(staged.Path(), "first");
        staged.Commit(backup.string());
    }
    EXPECT_EQ(ReadFile(target), "first");
    EXPECT_EQ(Entries(scratch.Path), std::vector<std::string>{"Sky.psc"}) << "no backup of nothing";
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(target).permissions()), 0666u & ~mask);

    {
        TStagedFile staged(target.string());
        WriteFile(staged.Path(), "half");
    } // not committed
    EXPECT_EQ(Entries(scratch.Path), std::vector<std::string>{"Sky.psc"});
    EXPECT_EQ(ReadFile(target), "first");

    for (const char* text : {"second", "third"}) {
        TStagedFile staged(target.string());
        WriteFile(staged.Path(), text);
        staged.Commit(backup.string());
    }
    EXPECT_EQ(ReadFile(target), "third");
    EXPECT_EQ(ReadFile(backup), "second");
    EXPECT_EQ(Entries(scratch.Path), (std::vector<std::string>{"Sky.bak", "Sky.psc"}));
}

// A commit that cannot put the file in place names the target and leaves it
// as it was: a folder in the target's place stays, a file moved to the
// backup comes back. A staging file that cannot be made names the target.
TEST(StagedFile, AFailedCommitLeavesTheTargetAsItWas)
{
    TScratchFolder scratch("staged-fail");
    const fs::path folder = scratch.Path / "out";
    const fs::path file = scratch.Path / "Sky.psc";
    fs::create_directories(folder / "inside");
    WriteFile(file, "old");
    const auto commitFails = [](const fs::path& target, const std::string& backup, bool lose) {
        TStagedFile staged(target.string());
        WriteFile(staged.Path(), "new");
        if (lose)
            fs::remove(staged.Path());
        try {
            staged.Commit(backup);
            ADD_FAILURE() << "committed";
        } catch (const EFCreateError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot create file \"" + target.string() + "\""), std::string::npos)
                << e.what();
        }
    };
    commitFails(folder, {}, false);
    commitFails(file, (scratch.Path / "Sky.bak").string(), true); // the staging file went missing
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(Entries(scratch.Path), (std::vector<std::string>{"Sky.psc", "out"}));

    const fs::path nowhere = scratch.Path / "no" / "such" / "file";
    try {
        TStagedFile staged(nowhere.string());
        ADD_FAILURE() << "staged in a missing folder";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find(nowhere.string()), std::string::npos) << e.what();
    }
}

// Outputs that go in place together: a staged folder replaces the one there
// was (or leaves none when nothing was written into it), and rolling back
// brings the earlier one back.
TEST(StagedFile, StagedFoldersReplaceTheirTargetAndRollBack)
{
    TScratchFolder scratch("staged-folder");
    const fs::path target = scratch.Path / "Out.files";
    fs::create_directories(target);
    WriteFile(target / "old.bin", "old");
    {
        TStagedFile aside(target.string(), TStagedFile::TKind::Folder);
        TStagedFile staged(target.string(), TStagedFile::TKind::Folder);
        EXPECT_FALSE(fs::exists(staged.Path())) << "a folder is made by its writer";
        fs::create_directory(staged.Path());
        WriteFile(fs::path(staged.Path()) / "new.bin", "new");
        staged.Commit(aside.Path());
        EXPECT_EQ(ReadFile(target / "new.bin"), "new");
        EXPECT_TRUE(staged.RollBack());
        EXPECT_EQ(Entries(target), std::vector<std::string>{"old.bin"});
    }
    EXPECT_EQ(Entries(scratch.Path), std::vector<std::string>{"Out.files"});
    {
        TStagedFile aside(target.string(), TStagedFile::TKind::Folder);
        TStagedFile staged(target.string(), TStagedFile::TKind::Folder);
        staged.Commit(aside.Path());
    } // the earlier folder goes with aside
    EXPECT_TRUE(Entries(scratch.Path).empty());
}

// The staging file is a working file: a terminating signal removes it.
TEST(StagedFile, ATerminatingSignalRemovesTheStagingFile)
{
    TScratchFolder scratch("staged-signal");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TStagedFile staged((scratch.Path / "Sky.psc").string());
        WriteFile(staged.Path(), "half");
        ::raise(SIGTERM);
        ::_exit(0);
    }
    EXPECT_EQ(EndingSignal(child), SIGTERM);
    EXPECT_TRUE(Entries(scratch.Path).empty());
}
