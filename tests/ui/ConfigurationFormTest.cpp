/*
 * Drives the player's settings dialog over a TScreenSaverInfo whose user options are persisted in
 * the settings store under a key tied to the screensaver name. Each test makes a fresh description
 * with MakeInfo, so values stored by other tests cannot interfere. It then opens the dialog,
 * changes or closes it, and rereads the store through a second description with StoredOptions to
 * see what was really written. The tests cover saving on every way of closing, which fields are
 * read-only, the tab captions, when the about page animates, the blocking entry point, and that a
 * dialog never shown writes nothing.
 */
#include "apps/player/AboutNoctevantSaverFrame.h"
#include "apps/player/ConfigurationForm.h"
#include "apps/shared/ScreenSaverInfoFrame.h"
#include "apps/shared/ObjectPropertiesFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/model/ScreenSaverModel.h"
#include "core/platform/Registry.h"

using namespace nocteva;

namespace {

// Counts up across the whole test program so each MakeInfo call gets a new name; the reload in the
// first test rebuilds the latest name by reading the counter without incrementing it.
int gNameCounter = 0;

// A description under a name no other test uses, with its options read
// from the settings store as the player does.
std::unique_ptr<TScreenSaverInfo> MakeInfo()
{
    auto info = std::make_unique<TScreenSaverInfo>();
    info->ScreenSaverName = "Config Test " + std::to_string(++gNameCounter);
    // A creator last name is set so the Producer page has a value to show read-only.
    info->CreatorInfo()->LastName = "Lindqvist";
    // For a fresh name the store normally holds nothing, so the options start at their defaults.
    info->LoadUserProperties();
    return info;
}

struct TOptions {
    bool UseStandardResolution, InterpolateToFullscreen;
};

// Reads through a separate description that has only the name set, so the result reflects the
// store and not the in-memory object passed in.
TOptions StoredOptions(const TScreenSaverInfo& info)
{
    TScreenSaverInfo reread;
    reread.ScreenSaverName = info.ScreenSaverName;
    reread.LoadUserProperties();
    return {reread.UserProperties().UseStandardResolution, reread.UserProperties().InterpolateToFullscreen};
}

// An assertion failing inside this void helper only returns from the helper; the calling test goes
// on.
void ShowDialog(TfrmConfiguration& dialog)
{
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
}

} // namespace

TEST(ConfigurationForm, ClosingWithoutChangesWritesTheSameOptions)
{
    struct Case {
        bool Stored; // whether the store held options before
        bool UseStandardResolution, InterpolateToFullscreen;
    };
    // The first case has nothing stored, so the dialog shows the defaults, which the case expects
    // to be false for both options.
    for (const Case c : {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
        auto info = MakeInfo();
        if (c.Stored) {
            info->UserProperties().UseStandardResolution = c.UseStandardResolution;
            info->UserProperties().InterpolateToFullscreen = c.InterpolateToFullscreen;
            // After saving, a new description is loaded under the same name, so the dialog starts
            // from what the store holds rather than from the object that was edited.
            info->SaveUserProperties();
            info = std::make_unique<TScreenSaverInfo>();
            info->ScreenSaverName = "Config Test " + std::to_string(gNameCounter);
            info->LoadUserProperties();
        }
        {
            // The block destroys the dialog before the store is checked, so anything written on
            // close or destruction has already happened.
            TfrmConfiguration dialog(*info);
            ShowDialog(dialog);
            EXPECT_EQ(dialog.fraScreenSaverUserProperties->chkUseStandardResolution->isChecked(),
                      c.UseStandardResolution);
            QTest::mouseClick(dialog.cmdOk, Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible());
        }
        // In the first case this means the defaults were written although nothing was stored
        // before.
        EXPECT_TRUE(TRegistry().KeyExists(info->UserPropertiesKey())) << "written also when unchanged";
        const TOptions stored = StoredOptions(*info);
        EXPECT_EQ(stored.UseStandardResolution, c.UseStandardResolution);
        EXPECT_EQ(stored.InterpolateToFullscreen, c.InterpolateToFullscreen);
    }
}

TEST(ConfigurationForm, TickedOptionIsSavedHoweverTheDialogCloses)
{
    // Each way of closing is paired with a label printed on failure; Escape and the window close
    // button must save just as OK does.
    const std::pair<const char*, std::function<void(TfrmConfiguration&)>> ways[] = {
        {"OK", [](TfrmConfiguration& d) { QTest::mouseClick(d.cmdOk, Qt::LeftButton); }},
        {"close button", [](TfrmConfiguration& d) { d.close(); }},
        {"Escape", [](TfrmConfiguration& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& [way, close] : ways) {
        auto info = MakeInfo();
        {
            TfrmConfiguration dialog(*info);
            ShowDialog(dialog);
            QCheckBox* box = dialog.fraScreenSaverUserProperties->chkUseStandardResolution;
            ASSERT_TRUE(box->isEnabled()) << "the options are the one thing the user may change";
            // The click goes a few pixels in from the left edge at mid-height, so it lands on the
            // check indicator.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            ASSERT_TRUE(box->isChecked());
            close(dialog);
            EXPECT_FALSE(dialog.isVisible()) << way;
        }
        // The change must reach both the description passed to the dialog and the store.
        EXPECT_TRUE(info->UserProperties().UseStandardResolution) << way;
        EXPECT_TRUE(StoredOptions(*info).UseStandardResolution) << way;
        EXPECT_FALSE(StoredOptions(*info).InterpolateToFullscreen) << way;
    }
}

TEST(ConfigurationForm, ShowsTheDescriptionAndTheProducerReadOnly)
{
    auto info = MakeInfo();
    TfrmConfiguration dialog(*info);
    ShowDialog(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Screensaver Settings");
    EXPECT_EQ(dialog.pgConfiguration->tabText(0), "About This Screensaver");
    EXPECT_EQ(dialog.pgConfiguration->tabText(1), "Producer");
    EXPECT_EQ(dialog.pgConfiguration->tabText(2), "About Nocteva");
    EXPECT_EQ(dialog.cmdOk->text(), "Ok");
    EXPECT_FALSE(dialog.cmdCancel->isVisible());
    EXPECT_EQ(dialog.fraScreenSaverInfo->txtScreenSaverName->text().toStdString(), info->ScreenSaverName);
    EXPECT_TRUE(dialog.fraScreenSaverInfo->txtScreenSaverName->isReadOnly());
    // The resolution combo is disabled instead of read-only, matching the rule that input controls
    // other than text edits are switched off.
    EXPECT_FALSE(dialog.fraScreenSaverInfo->cboResolution->isEnabled());
    // The personal info frame's edit is found by object name, since the dialog exposes no typed
    // member for it.
    auto* lastName = dialog.fraPersonalInfo->findChild<QLineEdit*>("txtLastName");
    EXPECT_EQ(lastName->text(), "Lindqvist");
    EXPECT_TRUE(lastName->isReadOnly());
    EXPECT_TRUE(dialog.fraScreenSaverUserProperties->chkInterpolateToFullscreen->isEnabled());
    dialog.close();
}

TEST(ConfigurationForm, LogoAnimatesOnlyWhileTheAboutPageIsShown)
{
    auto info = MakeInfo();
    TfrmConfiguration dialog(*info);
    TfraAboutNoctevantSaver& about = *dialog.fraAboutNoctevantSaver;
    // The about page is made current before the dialog is shown, to check that being the current
    // tab is not enough; the dialog must also be visible.
    dialog.pgConfiguration->setCurrentWidget(dialog.tshAboutNoctevant);
    EXPECT_FALSE(about.Animating()) << "not while the dialog is hidden";
    ShowDialog(dialog);
    EXPECT_TRUE(about.Animating());
    EXPECT_EQ(about.pnlProgramAndVersion->text().toStdString(), "Nocteva - Version " + ProgramVersion());
    // Switching to TabSheet2 stops the animation, switching back restarts it, and closing stops it
    // again.
    dialog.pgConfiguration->setCurrentWidget(dialog.TabSheet2);
    EXPECT_FALSE(about.Animating());
    dialog.pgConfiguration->setCurrentWidget(dialog.tshAboutNoctevant);
    EXPECT_TRUE(about.Animating());
    dialog.close();
    EXPECT_FALSE(about.Animating());
}

TEST(ConfigurationForm, EntryPointRunsTheDialogUntilClosedAndSaves)
{
    auto info = MakeInfo();
    info->UserProperties().InterpolateToFullscreen = true;
    // RunConfigurationDialog blocks in its own event loop, so the close is queued with a zero
    // timer and runs inside that loop once the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<TfrmConfiguration*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->close();
    });
    // The option set in memory before the call reaches the store although the dialog was closed
    // without any change.
    EXPECT_EQ(RunConfigurationDialog(*info), 0);
    EXPECT_TRUE(StoredOptions(*info).InterpolateToFullscreen);
}

TEST(ConfigurationForm, DialogNeverShownLeavesTheStoredOptionsAlone)
{
    auto info = MakeInfo();
    { TfrmConfiguration dialog(*info); }
    // Constructing and destroying the dialog without showing it must not create the key, unlike
    // closing a shown dialog unchanged.
    EXPECT_FALSE(TRegistry().KeyExists(info->UserPropertiesKey()));
}
