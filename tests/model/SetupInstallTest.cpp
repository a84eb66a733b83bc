// Installing the screensaver a setup program carries, and removing it.

#include "core/model/ApplicationData.h"
#include "core/model/ModelClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/SetupInstall.h"
#include "core/model/XScreenSaverConfig.h"
#include "core/translation/Dictionary.h"
#include "tests/support/FileContents.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace nocteva;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

using test::FolderEntries;
using test::ReadFile;
using test::WriteFile;

TEST(SetupInstall, TheInstalledNameIsAPlainFileName)
{
    const struct {
        std::string Name, FileName;
    } cases[] = {
        {"Aurora", "Aurora.scr"},
        {"Nacht über Berlin", "Nacht über Berlin.scr"},
        {"../../.config/autostart/x", "_.._.config_autostart_x.scr"},
        {"/etc/passwd", "_etc_passwd.scr"},
        {"C:\\Windows\\x", "C__Windows_x.scr"},
        {"a\"b*c?d<e>f|g:h", "a_b_c_d_e_f_g_h.scr"},
        {"line\nbreak\ttab\x7f", "line_break_tab_.scr"},
        {"c1\xc2\x85" "control", "c1_control.scr"},
        {".", "ScreenSaver.scr"},
        {"..", "ScreenSaver.scr"},
        {".hidden", "hidden.scr"},
        {"  padded  ", "padded.scr"},
        {"", "ScreenSaver.scr"},
        {" . . ", "ScreenSaver.scr"},
        {std::string(300, 'x'), std::string(251, 'x') + ".scr"},
        // Cut at a character boundary: 250 bytes, then a two-byte character.
        {std::string(250, 'x') + "ää", std::string(250, 'x') + ".scr"},
    };
    for (const auto& c : cases) {
        const std::string fileName = SafeScreenSaverFileName(c.Name);
        EXPECT_EQ(fileName, c.FileName) << c.Name;
        EXPECT_LE(fileName.size(), 255u);
        // The daemon's settings can hold the name as the entry's name.
        EXPECT_NO_THROW(XScreenSaverEntry(fs::path(fileName).stem().string(), "/s/" + fileName)) << c.Name;
    }
}

// The daemon's settings program takes an entry's command up to its first
// blank as the program: the installed file's path must need no quotes.
TEST(SetupInstall, TheInstalledFileNeedsNoQuotesInTheDaemonsList)
{
    SetScreenSaversFolder("/h/screensavers");
    const struct {
        std::string Name, FileName;
    } cases[] = {
        {"Aurora", "Aurora.scr"},
        {"Holiday 2026", "Holiday_2026.scr"},
        {"Nacht über Berlin", "Nacht_über_Berlin.scr"},
        {"Qix (solid) & it's $x", "Qix__solid____it_s__x.scr"},
        {"../up", "_up.scr"},
        {"a+b,c@d%e-f", "a+b,c@d%e-f.scr"},
    };
    for (const auto& c : cases) {
        const std::string path = InstalledScreenSaverFileName(c.Name);
        EXPECT_EQ(path, "/h/screensavers/" + c.FileName) << c.Name;
        EXPECT_EQ(XScreenSaverEntry(c.Name, path), "\"" + c.Name + "\" " + path + " --root") << c.Name;
    }
    SetScreenSaversFolder({});
}

class SetupInstallFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterModelClasses();
        InitializeTranslation();
    }

    void SetUp() override
    {
        fs::create_directories(FScratch.Path / "out");

        FProject.SetName("Aurora");
        // A name from the file that would leave the folder.
        FProject.ScreenSaverInfo().ScreenSaverName = "Aurora/../Night";
        auto sequence = std::make_unique<TSequence>();
        sequence->SetDuration(4000);
        FProject.InsertSequence(FProject.Sequences().Count() - 1, std::move(sequence));
        BuildScreenSaver(FProject, Scr().string());
        BuildSetupFromProject(FProject, Setup().string());
    }

    fs::path Settings() const { return FSandbox.Settings(); }
    fs::path Installed() const { return FSandbox.Installed(); }
    fs::path Target() const { return Installed() / "Aurora_.._Night.scr"; }
    fs::path Scr() const { return FScratch.Path / "out" / "Aurora.scr"; }
    fs::path Setup() const { return FScratch.Path / "out" / "Setup_Aurora"; }

    test::TScratchFolder FScratch{"setup-install"};
    test::TInstallSandbox FSandbox{FScratch.Path};
    TScreenSaverProject FProject;
};

TEST_F(SetupInstallFiles, InstallsTheBuiltScreenSaverByteForByteAndUninstalls)
{
    const std::string settings = "programs: maze -root\n";
    WriteFile(Settings(), settings);
    // An earlier install is replaced.
    fs::create_directories(Installed());
    WriteFile(Target(), std::string(100000, 'o'));

    // Not as the current screensaver: listed for the user to choose, the
    // daemon's mode and choice left alone.
    TSetupInstallResult result = InstallFromSetup(Setup().string(), false);
    EXPECT_EQ(result.FileName, Target().string());
    EXPECT_FALSE(result.SettingsProgramStarted);
    EXPECT_EQ(ReadFile(Target()), ReadFile(Scr()));
    EXPECT_NE(fs::status(Target()).permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_THAT(FolderEntries(Installed()), ElementsAre("Aurora_.._Night.scr"));
    std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(ReadFile(Settings()));
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[1].Name, "Aurora_.._Night");
    EXPECT_EQ(programs[1].Program, Target().string());
    EXPECT_THAT(ReadFile(Settings()), Not(HasSubstr("mode:")));
    EXPECT_THAT(ReadFile(Settings()), Not(HasSubstr("selected:")));

    // As the current screensaver: the same file and entry, selected.
    result = InstallFromSetup(Setup().string(), true);
    EXPECT_EQ(ReadFile(Target()), ReadFile(Scr()));
    programs = XScreenSaverPrograms(ReadFile(Settings()));
    ASSERT_EQ(programs.size(), 2u);
    EXPECT_EQ(programs[1].Program, Target().string());
    EXPECT_THAT(ReadFile(Settings()), HasSubstr("mode:\t\tone"));
    EXPECT_THAT(ReadFile(Settings()), HasSubstr("selected:\t\t1"));

    TScreenSaverInfo info;
    info.ScreenSaverName = FProject.ScreenSaverInfo().ScreenSaverName;
    const TSetupUninstallResult removed = UninstallFromSetup(info);
    EXPECT_TRUE(removed.FileRemoved);
    EXPECT_TRUE(removed.SettingsEntryRemoved);
    EXPECT_EQ(removed.Report(), "Removed \"" + Target().string() + "\".\nRemoved its entry from \"" +
                                    Settings().string() + "\".\n");
    EXPECT_THAT(FolderEntries(Installed()), IsEmpty());
    EXPECT_EQ(XScreenSaverPrograms(ReadFile(Settings())).size(), 1u);

    // Again: nothing is there, and it says so.
    const TSetupUninstallResult again = UninstallFromSetup(info);
    EXPECT_FALSE(again.FileRemoved);
    EXPECT_FALSE(again.SettingsEntryRemoved);
    EXPECT_THAT(again.Report(), HasSubstr("Nothing to remove"));

    // Installed without making it current, and no settings file: the file
    // and the entry the install made go.
    fs::remove(Settings());
    InstallFromSetup(Setup().string(), false);
    const TSetupUninstallResult listed = UninstallFromSetup(info);
    EXPECT_TRUE(listed.FileRemoved);
    EXPECT_TRUE(listed.SettingsEntryRemoved);
    EXPECT_THAT(XScreenSaverPrograms(ReadFile(Settings())), IsEmpty());
}

TEST_F(SetupInstallFiles, ADamagedSetupInstallsNothingAndKeepsAnEarlierInstall)
{
    // Cut in the middle: the data cannot be found.
    const std::string whole = ReadFile(Setup());
    const fs::path cut = FScratch.Path / "out" / "Setup_Cut";
    WriteFile(cut, whole.substr(0, whole.size() / 2));
    EXPECT_THROW(InstallFromSetup(cut.string(), true), Exception);
    EXPECT_THAT(FolderEntries(Installed()), IsEmpty());
    EXPECT_FALSE(fs::exists(Settings()));

    // Bytes behind the description that are no whole screensaver file (here
    // the carried file without its end) are not installed, and the
    // screensaver installed before stays, as do the settings.
    InstallFromSetup(Setup().string(), false);
    const std::string settings = ReadFile(Settings());
    TScreenSaverInfo info;
    std::unique_ptr<TApplicationDataStream> data = LoadInstallerFile(Setup().string(), info);
    const fs::path shortened = FScratch.Path / "out" / "shortened";
    {
        std::string carried(static_cast<std::size_t>(data->Size() - data->Position()), '\0');
        data->ReadBuffer(carried.data(), static_cast<std::int64_t>(carried.size()));
        WriteFile(shortened, carried.substr(0, carried.size() - 3));
    }
    TFileStream source(shortened.string(), fmOpenRead);
    EXPECT_THROW(InstallCarriedScreenSaver(info, source, true), EAppstreamError);
    EXPECT_EQ(ReadFile(Target()), ReadFile(Scr()));
    EXPECT_THAT(FolderEntries(Installed()), ElementsAre("Aurora_.._Night.scr"));
    EXPECT_EQ(ReadFile(Settings()), settings);
}

// Whole, but its project does not read (a class name damaged): the player
// would show its read error, so it is refused with that error.
TEST_F(SetupInstallFiles, ACarriedScreenSaverThatDoesNotReadIsNotInstalled)
{
    std::string bytes = ReadFile(Setup());
    const std::size_t at = bytes.rfind("TSequence");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 8] = 'X';
    const fs::path damaged = FScratch.Path / "out" / "Setup_Damaged";
    WriteFile(damaged, bytes);
    try {
        InstallFromSetup(damaged.string(), true);
        FAIL() << "installed";
    } catch (const EAppstreamError& e) {
        EXPECT_THAT(e.what(), HasSubstr("The screensaver the setup program carries cannot be read at byte "));
        EXPECT_THAT(e.what(), HasSubstr("the class \"TSequencX\" is not known"));
        EXPECT_THAT(e.what(), Not(HasSubstr("Error in procedure")));
    }
    EXPECT_THAT(FolderEntries(Installed()), IsEmpty());
    EXPECT_FALSE(fs::exists(Settings()));
}

TEST_F(SetupInstallFiles, AnUnreadableSettingsFileStopsTheUninstallBeforeAnyChange)
{
    InstallFromSetup(Setup().string(), false);
    const std::string garbage = "mode: one\nnot a setting\n";
    WriteFile(Settings(), garbage);
    TScreenSaverInfo info;
    info.ScreenSaverName = FProject.ScreenSaverInfo().ScreenSaverName;
    EXPECT_THROW(UninstallFromSetup(info), EXScreenSaverConfigError);
    EXPECT_TRUE(fs::exists(Target()));
    EXPECT_EQ(ReadFile(Settings()), garbage);
}

} // namespace
