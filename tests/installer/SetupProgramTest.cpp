// A setup program as the end user runs it: built by the tool from a project,
// started on an X server of the test's own (Xvfb), driven by keys; and
// "--uninstall" afterwards.

#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/XScreenSaverConfig.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "tests/support/TestMain.h"
#include "tests/support/XvfbEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace nocteva {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

const test::TTestProgram kProgram(test::TApplicationKind::Gui, [] { RegisterAllClasses(); });

const QString kStepCaption = QStringLiteral("Installl Screensaver");

// The X server all tests of this program share.
test::TXvfbEnvironment* const GXvfb = test::AddXvfbEnvironment("1024x768x24", {{"xdotool", "xdotool"}});

QString RunTool(const QString& program, const QStringList& args)
{
    return GXvfb->Run(program, args).Output;
}

void Keys(const QStringList& keys)
{
    for (const QString& key : keys) {
        RunTool("xdotool", {"key", key});
        QThread::msleep(150);
    }
}

// Waits up to 15 s for a visible window of that caption holding the
// keyboard focus; false when none came.
bool WaitForFocusedWindow(const QString& caption)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const QStringList visible =
            RunTool("xdotool", {"search", "--onlyvisible", "--name", "^" + caption + "$"}).split('\n', Qt::SkipEmptyParts);
        const QString focus = RunTool("xdotool", {"getwindowfocus"});
        if (visible.contains(focus)) {
            QThread::msleep(200); // let the window settle before keys reach it
            return true;
        }
        QThread::msleep(100);
    } while (timer.elapsed() < 15000);
    return false;
}

// One step: its window comes, then the keys. A step window that follows one
// of the same kind is the same window shown again: give it time to go first.
void Step(const QStringList& keys)
{
    QThread::msleep(500);
    ASSERT_TRUE(WaitForFocusedWindow(kStepCaption));
    Keys(keys);
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SetupProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NOCTEVA_REQUIRE_XVFB(*GXvfb);
        ASSERT_TRUE(FDir.isValid());
        QDir(FDir.path()).mkpath("home");
        QDir(FDir.path()).mkpath("bin");
        // The daemon's settings program, which making the screensaver the
        // current one opens: here it only leaves a mark.
        QFile settings(SettingsProgram());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(("#!/bin/sh\ntouch '" + FDir.filePath("settings-opened") + "'\n").toLocal8Bit());
        settings.close();
        settings.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        if (FSetup.state() != QProcess::NotRunning) {
            FSetup.kill();
            FSetup.waitForFinished(5000);
        }
    }

    QString SettingsProgram() const { return FDir.filePath("bin/xscreensaver-settings"); }
    QString Home() const { return FDir.filePath("home"); }
    QString XSettings() const { return Home() + "/.xscreensaver"; }
    QString Installed(const QString& name) const
    {
        return Home() + "/.local/share/nocteva/screensavers/" + name + ".scr";
    }

    // Builds the project's screensaver and setup program with the tool; the
    // paths of both.
    std::pair<QString, QString> Build(const std::string& name, const std::string& creatorLicense)
    {
        const QString picture = FDir.filePath("slide.png");
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor(0, 160, 80));
        EXPECT_TRUE(image.save(picture));
        TScreenSaverProject project;
        project.SetName(name);
        project.SetFolder(FDir.path().toStdString());
        project.ScreenSaverInfo().CreatorLicense = creatorLicense;
        auto slide = std::make_unique<TSlideSequence>();
        slide->MediaID = project.MediaManager().AddMedia(picture.toStdString(), TMediaType::mtImage);
        slide->SetDuration(5000);
        project.InsertSequence(-1, std::move(slide));
        project.SaveToFile(project.ProjectFileName());

        const QString psc = QString::fromStdString(project.ProjectFileName());
        const QString scr = FDir.filePath("Built.scr");
        const QString setup = FDir.filePath("Setup_" + QString::fromStdString(name));
        for (const auto& [command, out] : {std::pair{"build-scr", scr}, std::pair{"build-setup", setup}}) {
            QProcess tool;
            tool.start(QStringLiteral(NOCTEVA_CLI_PATH), {command, psc, out});
            EXPECT_TRUE(tool.waitForFinished(60000));
            EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        }
        return {scr, setup};
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Home());
        env.remove("XDG_DATA_HOME");
        env.insert("XDG_CONFIG_HOME", Home() + "/.config");
        env.insert("XDG_RUNTIME_DIR", FDir.filePath("runtime"));
        env.insert("TMPDIR", FDir.path());
        env.insert("PATH", FDir.filePath("bin") + ":" + env.value("PATH"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(GXvfb->Display()));
        return env;
    }

    void Start(const QString& setup, const QStringList& args = {})
    {
        FSetup.setProcessEnvironment(Environment());
        FSetup.start(setup, args);
        ASSERT_TRUE(FSetup.waitForStarted(10000));
    }

    // Runs "--uninstall" to its end; what it printed.
    std::string Uninstall(const QString& setup)
    {
        Start(setup, {"--uninstall"});
        EXPECT_TRUE(FSetup.waitForFinished(30000));
        EXPECT_EQ(FSetup.exitCode(), 0) << FSetup.readAllStandardError().toStdString();
        return FSetup.readAllStandardOutput().toStdString();
    }

    QTemporaryDir FDir;
    QProcess FSetup;
};

TEST_F(SetupProgramTest, FiveStepsByKeysInstallTheBuiltScreenSaverAsTheCurrentOneAndUninstallRemovesIt)
{
    const auto [scr, setup] = Build("Green Meadow", "Be nice to the meadow.");
    Start(setup);
    Step({"Return"});          // welcome
    Step({"space", "Return"}); // the product's licence: agree
    Step({"space", "Return"}); // the author's licence: agree
    Step({"Return"});          // installation, as the current screensaver
    Step({"Return"});          // finished: Ok
    ASSERT_TRUE(FSetup.waitForFinished(15000));
    EXPECT_EQ(FSetup.exitCode(), 0);

    const QString installed = Installed("Green Meadow");
    EXPECT_EQ(ReadAll(installed), ReadAll(scr));
    EXPECT_TRUE(QFile::exists(FDir.filePath("settings-opened")));
    const std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(ReadAll(XSettings()).toStdString());
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].Program, installed.toStdString());

    const std::string report = Uninstall(setup);
    EXPECT_THAT(report, HasSubstr("Removed \"" + installed.toStdString() + "\"."));
    EXPECT_THAT(report, HasSubstr("Removed its entry from \"" + XSettings().toStdString() + "\"."));
    EXPECT_FALSE(QFile::exists(installed));
    EXPECT_THAT(XScreenSaverPrograms(ReadAll(XSettings()).toStdString()), IsEmpty());
}

TEST_F(SetupProgramTest, FourStepsByKeysWithoutMakingItCurrentLeaveTheSettingsAlone)
{
    const QByteArray settings = "programs: maze -root\n";
    QFile file(XSettings());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(settings);
    file.close();

    const auto [scr, setup] = Build("Blue Lake", "  \r\n ");
    Start(setup);
    Step({"Return"});
    Step({"space", "Return"});
    // Installation: back to the check box and clear it.
    Step({"shift+Tab", "shift+Tab", "space", "Return"});
    Step({"Return"});
    ASSERT_TRUE(FSetup.waitForFinished(15000));
    EXPECT_EQ(FSetup.exitCode(), 0);

    EXPECT_EQ(ReadAll(Installed("Blue Lake")), ReadAll(scr));
    EXPECT_EQ(ReadAll(XSettings()), settings);
    EXPECT_FALSE(QFile::exists(FDir.filePath("settings-opened")));

    const std::string report = Uninstall(setup);
    EXPECT_EQ(report, "Removed \"" + Installed("Blue Lake").toStdString() + "\".\n");
    EXPECT_EQ(ReadAll(XSettings()), settings);
}

TEST_F(SetupProgramTest, ASetupProgramCutInTheMiddleShowsTheReadErrorAndInstallsNothing)
{
    const auto [scr, setup] = Build("Cut", "");
    QByteArray whole = ReadAll(setup);
    QFile file(setup);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(whole.left(whole.size() / 2));
    file.close();

    Start(setup);
    ASSERT_TRUE(WaitForFocusedWindow("Error"));
    Keys({"Return"});
    ASSERT_TRUE(FSetup.waitForFinished(15000));
    EXPECT_EQ(FSetup.exitCode(), 1);
    EXPECT_FALSE(QDir(Home() + "/.local/share/nocteva/screensavers").exists() &&
                 !QDir(Home() + "/.local/share/nocteva/screensavers").isEmpty());
    EXPECT_FALSE(QFile::exists(XSettings()));
}

} // namespace
} // namespace nocteva
