// A setup program as the end user runs it: built by the tool from a project,
// started on an X server of the test's own (Xvfb), driven by keys; and
// "--uninstall" afterwards.

#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverModel.h"
#include "core/model/XScreenSaverConfig.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "tests/support/ProcessList.h"
#include "tests/support/TestMain.h"
#include "tests/support/XvfbEnvironment.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>

namespace nocteva {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using test::ProcessesOf;
using test::ZombieChildren;

const test::TTestProgram kProgram(test::TApplicationKind::Gui, [] { RegisterAllClasses(); });

const QString kStepCaption = QStringLiteral("Installl Screensaver");

// The X server all tests of this program share.
test::TXvfbEnvironment* const GXvfb = test::AddXvfbEnvironment(
    "1024x768x24", {{"xdotool", "xdotool"}, {"xscreensaver-settings", "xscreensaver"}});

QString RunTool(const QString& program, const QStringList& args)
{
    return GXvfb->Run(program, args).Output;
}

using test::WaitFor;

// The top-level windows the server maps, in order. It listens from before
// the program starts, so a step window that goes and comes again (the same
// licence window for both licences) is seen each time.
class TMapWatcher {
public:
    explicit TMapWatcher(const std::string& display) : FDisplay(XOpenDisplay(display.c_str()))
    {
        // A window may be gone by the time its name is asked for.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        if (FDisplay) {
            XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
            XSync(FDisplay, False);
        }
    }
    ~TMapWatcher()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    TMapWatcher(const TMapWatcher&) = delete;
    TMapWatcher& operator=(const TMapWatcher&) = delete;

    bool Valid() const { return FDisplay != nullptr; }

    // The next window mapped with that caption; 0 when none came.
    Window NextMapped(const QString& caption)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000) {
            while (XPending(FDisplay) > 0) {
                XEvent event;
                XNextEvent(FDisplay, &event);
                if (event.type == MapNotify && Caption(event.xmap.window) == caption)
                    return event.xmap.window;
            }
            pollfd connection{ConnectionNumber(FDisplay), POLLIN, 0};
            ::poll(&connection, 1, 1000);
        }
        return 0;
    }

private:
    QString Caption(Window window)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        QString caption;
        if (XGetWindowProperty(FDisplay, window, XInternAtom(FDisplay, "_NET_WM_NAME", False), 0, 1024, False,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 8)
            caption = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(count));
        if (data)
            XFree(data);
        return caption;
    }

    Display* FDisplay;
};

// Waits until WINDOW holds the keyboard focus, then types the keys into it.
void KeysInto(Window window, const QStringList& keys)
{
    ASSERT_NE(window, 0u) << "the window did not come";
    ASSERT_TRUE(WaitFor([&] { return RunTool("xdotool", {"getwindowfocus"}) == QString::number(window); }));
    RunTool("xdotool", QStringList{"key"} + keys);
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
        for (QProcess* process : {&FSetup, &FSettings})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
    }

    QString SettingsProgram() const { return FDir.filePath("bin/xscreensaver-settings"); }
    QString Home() const { return FDir.filePath("home"); }
    QString XSettings() const { return Home() + "/.xscreensaver"; }
    // Where the screensaver of that name is installed: blanks become "_", as
    // the daemon's settings program needs.
    QString Installed(QString name) const
    {
        return ScreenSavers() + "/" + name.replace(' ', '_') + ".scr";
    }
    QString ScreenSavers() const { return Home() + "/.local/share/nocteva/screensavers"; }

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

    // Starts the setup program; its windows are watched from before it
    // starts. As a reaper of orphans (as the first process of a container
    // is), programs that it starts detached come back to it when they end.
    void Start(const QString& setup, const QStringList& args = {}, bool reaper = false)
    {
        FWindows = std::make_unique<TMapWatcher>(GXvfb->Display());
        ASSERT_TRUE(FWindows->Valid());
        FSetup.setProcessEnvironment(Environment());
        FSetup.setChildProcessModifier([reaper] {
            if (reaper)
                ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
        });
        FSetup.start(setup, args);
        ASSERT_TRUE(FSetup.waitForStarted(10000));
    }

    // One step: its window comes and takes the focus, then the keys.
    void Step(const QStringList& keys) { KeysInto(FWindows->NextMapped(kStepCaption), keys); }

    // Runs "--uninstall" to its end; what it printed.
    std::string Uninstall(const QString& setup)
    {
        Start(setup, {"--uninstall"});
        EXPECT_TRUE(FSetup.waitForFinished(30000));
        EXPECT_EQ(FSetup.exitCode(), 0) << FSetup.readAllStandardError().toStdString();
        return FSetup.readAllStandardOutput().toStdString();
    }

    // The daemon's own settings program on the test's server, with programs
    // it takes for not installed hidden from its list: what it starts in its
    // preview for the selected entry, by the file name it gives in its
    // diagnostics ("forked 123 (Name.scr)").
    std::string PreviewOfTheDaemonsSettings()
    {
        QFile file(XSettings());
        EXPECT_TRUE(file.open(QIODevice::Append));
        file.write("ignoreUninstalledPrograms:\tTrue\n");
        file.close();
        const QString program = QStandardPaths::findExecutable("xscreensaver-settings");
        EXPECT_FALSE(program.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Home());
        env.insert("DISPLAY", QString::fromStdString(GXvfb->Display()));
        FSettings.setProcessEnvironment(env);
        FSettings.setProcessChannelMode(QProcess::MergedChannels);
        FSettings.start(program, {"--debug"});
        std::string log;
        std::size_t forked = std::string::npos;
        EXPECT_TRUE(WaitFor([&] {
            FSettings.waitForReadyRead(100);
            log += FSettings.readAll().toStdString();
            forked = log.find(": forked ");
            return (forked != std::string::npos && log.find(")\n", forked) != std::string::npos) ||
                   FSettings.state() == QProcess::NotRunning;
        })) << log;
        FSettings.kill();
        FSettings.waitForFinished(5000);
        // What it started in its preview.
        for (const QFileInfo& installed : QDir(ScreenSavers()).entryInfoList(QDir::Files))
            for (pid_t pid : ProcessesOf(installed.absoluteFilePath().toStdString()))
                ::kill(pid, SIGKILL);
        if (forked == std::string::npos)
            return "nothing: " + log;
        const std::size_t open = log.find('(', forked);
        return log.substr(open + 1, log.find(")\n", forked) - open - 1);
    }

    QTemporaryDir FDir;
    QProcess FSetup;
    QProcess FSettings;
    std::unique_ptr<TMapWatcher> FWindows;
};

TEST_F(SetupProgramTest, FiveStepsByKeysInstallTheBuiltScreenSaverAsTheCurrentOneAndUninstallRemovesIt)
{
    const auto [scr, setup] = Build("Green Meadow", "Be nice to the meadow.");
    Start(setup, {}, true);
    Step({"Return"});          // welcome
    Step({"space", "Return"}); // the product's licence: agree
    Step({"space", "Return"}); // the author's licence: agree
    // Installation: the focus is on "Install as the current screensaver",
    // where Enter does nothing; on to "Next >>".
    Step({"Return", "Tab", "Tab", "space"});
    const Window finished = FWindows->NextMapped(kStepCaption);
    // The settings program that making it current started has ended, and
    // the setup program reaped it.
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(FDir.filePath("settings-opened")); }));
    EXPECT_TRUE(WaitFor([&] { return ZombieChildren(static_cast<pid_t>(FSetup.processId())).empty(); }));
    KeysInto(finished, {"Return"}); // finished: Ok
    ASSERT_TRUE(FSetup.waitForFinished(30000));
    EXPECT_EQ(FSetup.exitCode(), 0);

    const QString installed = Installed("Green Meadow");
    EXPECT_EQ(ReadAll(installed), ReadAll(scr));
    const std::vector<TXScreenSaverProgram> programs = XScreenSaverPrograms(ReadAll(XSettings()).toStdString());
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].Name, "Green Meadow");
    EXPECT_EQ(programs[0].Program, installed.toStdString());
    // The daemon's settings show it as installed and run it.
    EXPECT_EQ(PreviewOfTheDaemonsSettings(), "Green_Meadow.scr");

    const std::string report = Uninstall(setup);
    EXPECT_THAT(report, HasSubstr("Removed \"" + installed.toStdString() + "\"."));
    EXPECT_THAT(report, HasSubstr("Removed its entry from \"" + XSettings().toStdString() + "\"."));
    EXPECT_FALSE(QFile::exists(installed));
    EXPECT_THAT(XScreenSaverPrograms(ReadAll(XSettings()).toStdString()), IsEmpty());
}

TEST_F(SetupProgramTest, FourStepsByKeysWithoutMakingItCurrentListItForTheUserToChoose)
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
    // Installation: clear the box, then "Next >>".
    Step({"space", "Tab", "Tab", "space"});
    Step({"Return"});
    ASSERT_TRUE(FSetup.waitForFinished(30000));
    EXPECT_EQ(FSetup.exitCode(), 0);

    const QString installed = Installed("Blue Lake");
    EXPECT_EQ(ReadAll(installed), ReadAll(scr));
    EXPECT_FALSE(QFile::exists(FDir.filePath("settings-opened")));
    // Listed behind the daemon's own program; nothing chosen.
    const QByteArray listed = ReadAll(XSettings());
    EXPECT_EQ(listed, settings.chopped(1) + "\\n\\\n\t\t\"Blue Lake\" " + installed.toLocal8Bit() + " --root\n");
    // The user chooses it in the daemon's settings: they show it as
    // installed and run it.
    file.open(QIODevice::Append);
    file.write("mode:\tone\nselected:\t1\n");
    file.close();
    EXPECT_EQ(PreviewOfTheDaemonsSettings(), "Blue_Lake.scr");

    const std::string report = Uninstall(setup);
    EXPECT_THAT(report, HasSubstr("Removed \"" + installed.toStdString() + "\"."));
    const std::vector<TXScreenSaverProgram> rest = XScreenSaverPrograms(ReadAll(XSettings()).toStdString());
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].Program, "maze");
    EXPECT_THAT(ReadAll(XSettings()).toStdString(), HasSubstr("selected:\t0\n"));
}

// A setup program whose data does not read, and one whose installation
// fails: the error is shown, nothing is installed, and the program ends
// with a non-zero status.
TEST_F(SetupProgramTest, ReadAndInstallationErrorsAreShownAndEndTheProgramNonZero)
{
    const struct {
        const char* What;
        std::function<void(const QString& setup)> Damage;
        bool AtStart;
    } cases[] = {
        {"cut in the middle: the description does not read",
         [](const QString& setup) {
             const QByteArray whole = ReadAll(setup);
             QFile file(setup);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(whole.left(whole.size() / 2));
         },
         true},
        {"the carried project does not read (the slide's class name damaged)",
         [](const QString& setup) {
             QByteArray bytes = ReadAll(setup);
             const qsizetype at = bytes.lastIndexOf("TSlideSequence");
             ASSERT_GE(at, 0);
             bytes[at + 13] = 'X';
             QFile file(setup);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(bytes);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        QDir(Home()).removeRecursively();
        QDir(FDir.path()).mkpath("home");
        const auto [scr, setup] = Build("Cut", "");
        c.Damage(setup);
        Start(setup);
        if (!c.AtStart) {
            Step({"Return"});
            Step({"space", "Return"});
            Step({"Tab", "Tab", "space"});
        }
        KeysInto(FWindows->NextMapped("Error"), {"Return"});
        if (!c.AtStart) {
            // The title page stays until it is closed.
            const QString page =
                RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Ostrelle$"}).section('\n', 0, 0);
            ASSERT_FALSE(page.isEmpty());
            RunTool("xdotool", {"windowfocus", "--sync", page});
            KeysInto(page.toULong(), {"Escape"});
        }
        ASSERT_TRUE(FSetup.waitForFinished(30000));
        EXPECT_EQ(FSetup.exitCode(), 1);
        EXPECT_FALSE(QDir(Home() + "/.local/share/nocteva/screensavers").exists() &&
                     !QDir(Home() + "/.local/share/nocteva/screensavers").isEmpty());
        EXPECT_FALSE(QFile::exists(XSettings()));
    }
}

} // namespace
} // namespace nocteva
