// The setup program's steps on real widgets (offscreen): the ways through
// them, what each step shows, and what installing leaves behind.

#include "apps/installer/InstallerForms.h"
#include "apps/installer/InstallerSteps.h"
#include "core/model/ModelClasses.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/SetupInstall.h"
#include "core/model/XScreenSaverConfig.h"
#include "core/platform/Dialogs.h"
#include "core/translation/Dictionary.h"
#include "tests/support/DialogAnswers.h"
#include "tests/support/FileContents.h"
#include "tests/support/InstallSandbox.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace nocteva;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace fs = std::filesystem;

namespace {

// The program runs with widgets because the installer steps are real windows. Its lambda registers
// the model classes and sets up translation.
const test::TTestProgram kProgram(test::TApplicationKind::Widgets, [] {
    RegisterModelClasses();
    InitializeTranslation();
});

using test::FolderEntries;
using test::ReadFile;
using test::WriteFile;

// ---- the step sequence as plain code

TEST(InstallerSteps, EachAnswerLeadsToItsStep)
{
    // Each row gives a step, the button's result and whether an authors' licence exists, with the
    // step FollowingStep must return. Without that licence its step is passed over in both
    // directions. Back on the welcome step stays there, Cancel ends from any step, and isEnd stays
    // isEnd.
    const struct {
        int Step;
        TStepResult Result;
        bool AuthorsLicense;
        int Expected;
    } cases[] = {
        {isWelcome, TStepResult::Next, true, isLicense},
        {isLicense, TStepResult::Next, true, isAuthorsLicense},
        {isLicense, TStepResult::Next, false, isInstallation}, // passed over forwards
        {isAuthorsLicense, TStepResult::Next, true, isInstallation},
        {isInstallation, TStepResult::Next, false, isFinished},
        {isFinished, TStepResult::Next, false, isEnd},
        {isInstallation, TStepResult::Back, true, isAuthorsLicense},
        {isInstallation, TStepResult::Back, false, isLicense}, // passed over backwards
        {isAuthorsLicense, TStepResult::Back, true, isLicense},
        {isLicense, TStepResult::Back, false, isWelcome},
        {isWelcome, TStepResult::Back, false, isWelcome},
        {isWelcome, TStepResult::Cancel, true, isEnd},
        {isInstallation, TStepResult::Cancel, false, isEnd},
        {isEnd, TStepResult::Next, false, isEnd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FollowingStep(c.Step, c.Result, c.AuthorsLicense), c.Expected)
            << c.Step << " " << static_cast<int>(c.Result) << " " << c.AuthorsLicense;
}

TEST(InstallerSteps, OnlyALicenceWithTextBesidesBlanksAndControlsCounts)
{
    // Blank covers spaces, line breaks, tabs and the control bytes 0x01 and 0x7f. Any other
    // character counts as text, including a two-byte non-ASCII sequence.
    for (const char* blank : {"", " ", " \r\n\t ", "\x01\x7f \n"})
        EXPECT_FALSE(HasAuthorsLicense(blank)) << blank;
    for (const char* text : {"x", "  Be nice.\r\n", "\xc3\xa4"})
        EXPECT_TRUE(HasAuthorsLicense(text)) << text;
    // The step count is four without an authors' licence and five with one.
    EXPECT_EQ(StepCount(false), 4);
    EXPECT_EQ(StepCount(true), 5);
}

TEST(InstallerSteps, TheDateReadsDayAbbreviatedMonthAndYear)
{
    TMonthNames names{"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    // The value counts days with the time as a fraction, so .75 is 18:00. Since 2.0 gives 1 Jan
    // 1900, day 0 is 30 Dec 1899. The month text comes from the given table, so March prints as
    // its third entry.
    EXPECT_EQ(CreationDateText(46094.75, names), "13.Mrz.2026"); // 2026-03-13 18:00
    EXPECT_EQ(CreationDateText(2.0, names), "01.Jan.1900");
    // A value far out of range gives empty text rather than a date.
    EXPECT_EQ(CreationDateText(-1e300, names), "");
}

// ---- the windows

// Answers every step window as it shows, in order, and notes what it showed.
class TStepScript : public QObject {
public:
    using TAction = std::function<void(TfrmBaseInstallStep&)>;

    explicit TStepScript(std::vector<TAction> actions) : FActions(std::move(actions))
    {
        // The filter sits on the whole application, so the Show event of every step window passes
        // through it, whichever code creates the window. The destructor removes it again so that
        // later tests are not driven by a dead script.
        qApp->installEventFilter(this);
    }
    ~TStepScript() override { qApp->removeEventFilter(this); }

    // These hold one entry per shown step, in showing order, so a step shown again after Back
    // appears twice.
    std::vector<std::string> Titles;
    std::vector<std::string> Descriptions;
    bool Finished() const { return FNext == FActions.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter only watches and always returns false, so every event still reaches its
        // window.
        if (event->type() != QEvent::Show)
            return false;
        auto* step = dynamic_cast<TfrmBaseInstallStep*>(watched);
        if (step == nullptr)
            return false;
        Titles.push_back(step->pnlTitle->text().toStdString());
        Descriptions.push_back(step->txtDescription->toPlainText().toStdString());
        QPointer<TfrmBaseInstallStep> window(step);
        // The action waits for a zero-delay timer so the window has finished showing before it is
        // clicked. The QPointer and the visibility check skip a window that was closed or
        // destroyed in the meantime.
        QTimer::singleShot(0, this, [this, window] {
            if (!window || !window->isVisible())
                return;
            if (FNext < FActions.size()) {
                FActions[FNext++](*window);
            } else {
                // A step beyond the script fails the test and closes the window with result 0, so
                // the run ends instead of waiting for a click.
                ADD_FAILURE() << "a step more than the script has: " << window->pnlTitle->text().toStdString();
                window->done(0); // left as cancelled
            }
        });
        return false;
    }

private:
    std::vector<TAction> FActions;
    std::size_t FNext = 0;
};

void Next(TfrmBaseInstallStep& step)
{
    // Clicking a disabled button does nothing, so the script would stall silently; the expectation
    // reports it instead.
    EXPECT_TRUE(step.cmdNext->isEnabled());
    step.cmdNext->click();
}

void Back(TfrmBaseInstallStep& step)
{
    // The ASSERT returns before the click when Back is hidden, as it is on the finish step.
    ASSERT_TRUE(step.cmdPrev->isVisible());
    step.cmdPrev->click();
}

void Cancel(TfrmBaseInstallStep& step)
{
    step.cmdCancel->click();
}

// A licence step: it always shows with the box cleared and next disabled,
// and next follows the box.
void Agree(TfrmBaseInstallStep& step)
{
    auto* licence = dynamic_cast<TfrmLicense*>(&step);
    ASSERT_NE(licence, nullptr);
    EXPECT_FALSE(licence->chkAgree->isChecked());
    EXPECT_FALSE(licence->cmdNext->isEnabled());
    // The box is toggled on, off and on again to show that Next follows it both ways; only then
    // does the step move on.
    licence->chkAgree->click();
    EXPECT_TRUE(licence->cmdNext->isEnabled());
    licence->chkAgree->click();
    EXPECT_FALSE(licence->cmdNext->isEnabled());
    licence->chkAgree->click();
    licence->cmdNext->click();
}

// The installation step, with its box as given.
TStepScript::TAction Install(bool makeCurrent)
{
    return [makeCurrent](TfrmBaseInstallStep& step) {
        auto* install = dynamic_cast<TfrmInstallSaver*>(&step);
        ASSERT_NE(install, nullptr);
        // The box is checked by default, and the action sets the value the test wants before
        // pressing Next.
        EXPECT_TRUE(install->chkMakeActiveScreenSaver->isChecked()); // checked by default
        install->chkMakeActiveScreenSaver->setChecked(makeCurrent);
        install->cmdNext->click();
    };
}

void Finish(TfrmBaseInstallStep& step)
{
    auto* finished = dynamic_cast<TfrmInstallationFinished*>(&step);
    ASSERT_NE(finished, nullptr);
    // The finish step offers only Next, labelled Ok: there is no going back and no cancelling.
    EXPECT_FALSE(finished->cmdPrev->isVisible());
    EXPECT_FALSE(finished->cmdCancel->isVisible());
    EXPECT_EQ(finished->cmdNext->text(), "Ok");
    finished->cmdNext->click();
}

// Each test gets its own scratch folder, with a sandbox in it for the settings file and the
// install folder.
class InstallerForms : public ::testing::Test {
protected:
    // Builds the screensaver and the setup program of a one-sequence project.
    void BuildSetup(const std::string& name, const std::string& creatorLicense)
    {
        TScreenSaverProject project;
        project.SetName("Test");
        project.ScreenSaverInfo().ScreenSaverName = name;
        project.ScreenSaverInfo().CreatorLicense = creatorLicense;
        project.ScreenSaverInfo().CreatorInfo()->FirstName = "Lena";
        project.ScreenSaverInfo().CreatorInfo()->LastName = "Sommer";
        project.ScreenSaverInfo().CreationDate = 46094.75; // 2026-03-13 18:00
        project.ScreenSaverInfo().ProductName = "Nocteva";
        project.ScreenSaverInfo().ProductVersion = "1.2.3";
        auto sequence = std::make_unique<TSequence>();
        sequence->SetDuration(4000);
        // The new sequence goes in at index Count() - 1, ahead of the entry already last in the
        // list.
        project.InsertSequence(project.Sequences().Count() - 1, std::move(sequence));
        BuildScreenSaver(project, Scr().string());
        BuildSetupFromProject(project, Setup().string());
    }

    // Runs the setup program's windows through the script until they end.
    void Run(TfrmInstaller& installer, TStepScript& script)
    {
        // Without a readable description there is nothing to step through. The wait runs events
        // for up to 20 s until every action ran and the installer reached isEnd.
        ASSERT_TRUE(installer.HasDescription());
        installer.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.Finished() && installer.CurrentStep() == isEnd; }, 20000));
    }

    fs::path Settings() const { return FSandbox.Settings(); }
    fs::path Installed() const { return FSandbox.Installed(); }
    fs::path Scr() const { return FScratch.Path / "Built.scr"; }
    fs::path Setup() const { return FScratch.Path / "Setup_Built"; }

    // The boxes helper notes each message box's text and flags and hands out queued answers in
    // order; the references below alias its fields.
    test::TDialogAnswers FBoxes;
    std::vector<int>& Answers = FBoxes.Answers;
    std::vector<std::string>& Messages = FBoxes.Messages;
    std::vector<unsigned>& MessageFlags = FBoxes.Flags;

    // Members are set up in declaration order, and the sandbox needs FScratch.Path, so FScratch
    // must stay above FSandbox.
    test::TScratchFolder FScratch{"installer-forms"};
    test::TInstallSandbox FSandbox{FScratch.Path};
};

const std::string kWelcome = "Welcome to this setup program";
const std::string kLicence = "License Agreement";
const std::string kAuthorsLicence = "Authors License Agreement";
const std::string kInstallation = "Installation";
// The titles must match the shown text exactly, including this one's spelling and trailing blank.
const std::string kFinished = "Installation finished succesfully ";

TEST_F(InstallerForms, FiveStepsWithTheAuthorsLicenceBackAndForthInstallingWithoutMakingItCurrent)
{
    BuildSetup("Aurora", "  Be nice to the aurora.\r\nSecond line.");
    // A settings file that already lists one program, so the test can check that the new entry is
    // appended and the daemon's choice is left alone.
    WriteFile(Settings(), "programs: maze -root\n");
    TfrmInstaller installer(Setup().string());
    // Back from the installation leads to the author's licence, which asks
    // again; back from there to the product's licence, which asks again too.
    TStepScript script({Next, Agree, Agree, Back, Back, Agree, Agree, Install(false), Finish});
    Run(installer, script);

    EXPECT_THAT(script.Titles, ElementsAre(kWelcome, kLicence, kAuthorsLicence, kInstallation, kAuthorsLicence,
                                           kLicence, kAuthorsLicence, kInstallation, kFinished));
    EXPECT_THAT(script.Descriptions[0], HasSubstr("\nSetup_Built --uninstall\nor choose another screensaver instead "
                                                  "of \"Aurora\" in the screensaver settings."));
    EXPECT_THAT(script.Descriptions[1], HasSubstr("End-User Licence Agreement for Nocteva"));
    EXPECT_THAT(script.Descriptions[1], HasSubstr("Open-source components:\n\n- Qt 6"));
    EXPECT_EQ(script.Descriptions[2], "  Be nice to the aurora.\nSecond line."); // as typed
    EXPECT_EQ(script.Descriptions.back(), "The screensaver \"Aurora\" was installed on your system.\n\n"
                                          "Have much fun and enjoy your new screensaver!");
    EXPECT_FALSE(installer.isVisible()); // the program ends with the steps

    EXPECT_EQ(ReadFile(Installed() / "Aurora.scr"), ReadFile(Scr()));
    EXPECT_EQ(installer.InstalledFile(), (Installed() / "Aurora.scr").string());
    // Listed for the user to choose later; the daemon's choice stays.
    EXPECT_EQ(ReadFile(Settings()), "programs: maze -root\\n\\\n\t\t\"Aurora\" " + installer.InstalledFile() + " --root\n");
    EXPECT_THAT(Messages, IsEmpty());
    EXPECT_FALSE(installer.InstallationFailed());
}

TEST_F(InstallerForms, FourStepsWithoutTheAuthorsLicenceInstallingAsTheCurrentScreenSaver)
{
    // A licence made only of blanks and line breaks counts as none, so this project has four
    // steps.
    BuildSetup("Borealis", " \r\n\t \r\n");
    TfrmInstaller installer(Setup().string());
    TStepScript script({Next, Agree, Back, Agree, Install(true), Finish});
    Run(installer, script);

    EXPECT_THAT(script.Titles, ElementsAre(kWelcome, kLicence, kInstallation, kLicence, kInstallation, kFinished));
    EXPECT_EQ(ReadFile(Installed() / "Borealis.scr"), ReadFile(Scr()));
    const std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(ReadFile(Settings()));
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].Program, (Installed() / "Borealis.scr").string());
    // Installing as the current screensaver also writes the mode line into the settings.
    EXPECT_THAT(ReadFile(Settings()), HasSubstr("mode:\t\tone"));
}

TEST_F(InstallerForms, CancelAsksFirstAndEndsWithNothingInstalled)
{
    BuildSetup("Aurora", "");
    TfrmInstaller installer(Setup().string());
    // No keeps the step open; Yes ends the program.
    Answers = {idNo, idYes};
    TStepScript script({Next, [](TfrmBaseInstallStep& step) {
                            // After the No the licence step is still open; the action then agrees
                            // and moves on, and the final Cancel gets the Yes.
                            step.cmdCancel->click();
                            EXPECT_TRUE(step.isVisible());
                            dynamic_cast<TfrmLicense&>(step).chkAgree->click();
                            step.cmdNext->click();
                        },
                        Cancel});
    Run(installer, script);

    EXPECT_THAT(script.Titles, ElementsAre(kWelcome, kLicence, kInstallation));
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0], "Attention: Do you really want to cancel the installation?");
    // The question offers Yes and No, with the question icon and the second button, No, as
    // default.
    EXPECT_EQ(MessageFlags[0], mbYesNo | mbIconQuestion | mbDefButton2);
    EXPECT_FALSE(installer.isVisible());
    // A cancelled run leaves the install folder empty or absent and never creates a settings file.
    EXPECT_FALSE(fs::exists(Installed()) && !FolderEntries(Installed()).empty());
    EXPECT_FALSE(fs::exists(Settings()));
}

TEST_F(InstallerForms, EscapeIsCancelOnTheStepsAndOkOnTheLast)
{
    BuildSetup("Aurora", "");
    TfrmInstaller installer(Setup().string());
    Answers = {idNo};
    const auto escape = [](TfrmBaseInstallStep& step) { QTest::keyClick(&step, Qt::Key_Escape); };
    // Escape on the welcome step asks to cancel and is answered No. On the finish step Escape acts
    // as Ok, so only one question is asked and the installed file stays.
    TStepScript script({[&](TfrmBaseInstallStep& step) {
                            escape(step); // answered No
                            step.cmdNext->click();
                        },
                        Agree, Install(false), escape});
    Run(installer, script);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(script.Titles.back(), kFinished);
    EXPECT_TRUE(fs::exists(Installed() / "Aurora.scr"));
}

TEST_F(InstallerForms, NamesFromTheFileInstallUnderAPlainFileNameAndShowAsStored)
{
    // Names with path parts, dot entries, line breaks, blanks and non-ASCII letters must each
    // install as one plain file. Slashes, line breaks and blanks become underscores, non-ASCII
    // letters stay, and ".." falls back to ScreenSaver.scr.
    const struct {
        std::string Name, FileName;
    } cases[] = {
        {"../../.config/autostart/evil", "_.._.config_autostart_evil.scr"},
        {"/etc/passwd", "_etc_passwd.scr"},
        {"..", "ScreenSaver.scr"},
        {"Night\nSky", "Night_Sky.scr"},
        {"Nacht über Berlin", "Nacht_über_Berlin.scr"},
        {"Holiday 2026", "Holiday_2026.scr"},
    };
    for (const auto& c : cases) {
        // Clearing the folder lets the entry check see only this case's file.
        fs::remove_all(Installed());
        BuildSetup(c.Name, "");
        TfrmInstaller installer(Setup().string());
        TStepScript script({Next, Agree, Install(false), Finish});
        Run(installer, script);
        EXPECT_THAT(FolderEntries(Installed()), ElementsAre(c.FileName)) << c.Name;
        EXPECT_EQ(ReadFile(Installed() / c.FileName), ReadFile(Scr())) << c.Name;
        ASSERT_FALSE(script.Descriptions.empty());
        // The finish text quotes the name as stored, not the file name made from it.
        EXPECT_THAT(script.Descriptions.back(), HasSubstr("\"" + c.Name + "\"")) << c.Name;
        EXPECT_EQ(installer.lblScreenSaverName->text().toStdString(), c.Name);
        // Listed under the name as the safe file name has it, blanks kept.
        const std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(ReadFile(Settings()));
        ASSERT_FALSE(programs.empty());
        EXPECT_EQ(programs.back().Program, (Installed() / c.FileName).string()) << c.Name;
        // The entry's name is the safe file name without .scr, so blanks come out as underscores
        // there too.
        EXPECT_EQ(programs.back().Name + ".scr", SafeScreenSaverFileName(c.Name)) << c.Name;
    }
    EXPECT_THAT(FolderEntries(FScratch.Path), ::testing::Not(::testing::Contains("evil.scr")));
}

TEST_F(InstallerForms, TheTitlePageShowsNameCreatorDateAndProduct)
{
    BuildSetup("Aurora", "");
    // The German locale is set before the installer is built, because the date label is filled
    // then. It is reset right after the run so that later tests see the C locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TfrmInstaller installer(Setup().string());
    // A single Cancel, answered Yes, ends the steps at once; the labels are still there to check.
    TStepScript script({Cancel});
    Answers = {idYes};
    Run(installer, script);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(installer.lblScreenSaverName->text(), "Aurora");
    EXPECT_EQ(installer.lblScreenSaverName->font().pixelSize(), 24);
    // The locale's abbreviation, without its dot.
    EXPECT_EQ(installer.lblCreatedBy->text(), "Created by Lena Sommer at 13.März.2026");
    EXPECT_EQ(installer.lblProductName->text(), "Nocteva 1.2.3");
    // The title page is frameless.
    EXPECT_TRUE(installer.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(InstallerForms, AReadErrorIsShownAndLeavesNoDescription)
{
    BuildSetup("Aurora", "");
    const std::string whole = ReadFile(Setup());
    // Cutting the setup file in half makes reading fail while the installer is built, before any
    // step shows.
    WriteFile(Setup(), whole.substr(0, whole.size() / 2));
    TfrmInstaller installer(Setup().string());
    EXPECT_FALSE(installer.HasDescription());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Error: The screensaver data cannot be loaded.\r\n\r\nProbably the file was damaged.");
    // Only the icon bits of the flags are compared.
    EXPECT_EQ(MessageFlags[0] & mbIconMask, mbIconError);
}

TEST_F(InstallerForms, AFailedInstallationIsShownAndTheStepsStop)
{
    const struct {
        const char* What;
        std::function<void()> Damage;
        std::string Message;
    } cases[] = {
        {"the screensaver folder cannot be made: a file stands in its place",
         [&] { WriteFile(Installed(), "not a folder"); }, "Error: Cannot create folder"},
        {"the carried screensaver's project does not read (a class name damaged)",
         [&] {
             std::string bytes = ReadFile(Setup());
             // The index 8 past the start of "TSequence" is its last letter, so the class name
             // becomes TSequencX, which the reader does not know.
             bytes[bytes.rfind("TSequence") + 8] = 'X';
             WriteFile(Setup(), bytes);
         },
         "Error: The screensaver the setup program carries cannot be read at byte "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove_all(Installed());
        Messages.clear();
        MessageFlags.clear();
        BuildSetup("Aurora", "");
        c.Damage();
        TfrmInstaller installer(Setup().string());
        // The script stops after the installation step because a failed install shows no finish
        // step.
        TStepScript script({Next, Agree, Install(true)});
        Run(installer, script);
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_THAT(Messages[0], HasSubstr(c.Message));
        EXPECT_EQ(MessageFlags[0] & mbIconMask, mbIconError);
        EXPECT_EQ(script.Titles.back(), kInstallation); // no finish step
        EXPECT_TRUE(installer.isVisible());             // the title page stays until closed
        EXPECT_TRUE(installer.InstallationFailed());    // and the program ends non-zero
        // A failed install leaves no installed files and no settings file.
        EXPECT_FALSE(fs::is_directory(Installed()) && !FolderEntries(Installed()).empty());
        EXPECT_FALSE(fs::exists(Settings()));
        // Escape closes the title page, which stayed visible after the failure.
        QTest::keyClick(&installer, Qt::Key_Escape);
        EXPECT_FALSE(installer.isVisible());
    }
}

// The focus starts on "Install as the current screensaver": Space clears it
// and Enter meant for it does not install.
TEST_F(InstallerForms, KeysOnTheInstallationStepGoToTheCheckBox)
{
    BuildSetup("Aurora", "");
    TfrmInstaller installer(Setup().string());
    TStepScript script({Next, Agree,
                        [](TfrmBaseInstallStep& step) {
                            auto& install = dynamic_cast<TfrmInstallSaver&>(step);
                            // Focus starts on the check box. Space clears it, and Return and Enter
                            // sent to it leave the step open.
                            ASSERT_EQ(step.focusWidget(), install.chkMakeActiveScreenSaver);
                            for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
                                QTest::keyClick(step.focusWidget(), key);
                            EXPECT_TRUE(step.isVisible());
                            EXPECT_FALSE(install.chkMakeActiveScreenSaver->isChecked());
                            step.cmdNext->click();
                        },
                        Finish});
    Run(installer, script);
    EXPECT_THAT(script.Titles, ElementsAre(kWelcome, kLicence, kInstallation, kFinished));
    EXPECT_THAT(ReadFile(Settings()), Not(HasSubstr("mode:")));
}

} // namespace
