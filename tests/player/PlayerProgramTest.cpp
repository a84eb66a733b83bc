// The ScreenSaver program run as a process: its reading of its own file on a
// platform without a screen, and end to end on an X server of the test's own
// (Xvfb): the show, its end on input, the display mode, the screensaver
// daemon's window, the preview, signals and the working files; and the X
// screensaver daemon itself running the installed screensaver.

#include "core/model/MediaManager.h"
#include "core/model/ScreenSaverFiles.h"
#include "core/model/ScreenSaverModel.h"
#include "core/playback/PlaybackClasses.h"
#include "core/playback/ScreenSaverSequences.h"
#include "tests/support/TestMain.h"
#include "tests/support/XScreenshot.h"
#include "tests/support/XvfbEnvironment.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#ifdef NOCTEVA_TEST_X11
#include <X11/Xlib.h>
#endif

namespace nocteva {
namespace {

using ::testing::HasSubstr;

const nocteva::test::TTestProgram kProgram(nocteva::test::TApplicationKind::Gui, [] { RegisterAllClasses(); });

const char* const kReadError = "Error: The screensaver data cannot be loaded.\r\n\r\nProbably the file was damaged.";

QString PlayerTemplate()
{
    return QStringLiteral(NOCTEVA_SYSTEM_PATH) + "/ScreenSaver";
}

int Occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A folder's entries, hidden ones included.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class PlayerProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(QDir(FDir.path()).mkpath("work"));
        ASSERT_TRUE(QDir(FDir.path()).mkpath("runtime"));
        QFile::setPermissions(FDir.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner);
    }

    // The folder the player's working files go to (its TMPDIR).
    QString WorkFolder() const { return FDir.filePath("work"); }

    // A screensaver of one red 640 x 480 slide, built by the tool.
    QString BuildScreenSaver(const std::string& name = "Crimson")
    {
        const QString picture = FDir.filePath("slide.png");
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 0));
        EXPECT_TRUE(image.save(picture));
        TScreenSaverProject project;
        project.SetName(name);
        project.SetFolder(FDir.path().toStdString());
        project.ScreenSaverInfo().Resolution = TScreenResolution::sr640x480;
        auto slide = std::make_unique<TSlideSequence>();
        slide->MediaID = project.MediaManager().AddMedia(picture.toStdString(), TMediaType::mtImage);
        slide->SetDuration(600000);
        project.InsertSequence(-1, std::move(slide));
        project.SaveToFile(project.ProjectFileName());

        const QString scr = FDir.filePath(QString::fromStdString(name) + ".scr");
        QProcess tool;
        tool.start(QStringLiteral(NOCTEVA_CLI_PATH), {"build-scr", QString::fromStdString(project.ProjectFileName()), scr});
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return scr;
    }

    QProcessEnvironment Environment(const QString& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", WorkFolder());
        env.insert("XDG_RUNTIME_DIR", FDir.filePath("runtime"));
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.remove("DISPLAY");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
        }
        return env;
    }

    QTemporaryDir FDir;
};

// ------------------------------------------------------------ no screen

TEST_F(PlayerProgramTest, DamagedOrMissingDataIsReportedOnceAndNothingIsLeft)
{
    const QString scr = BuildScreenSaver();
    QFile whole(scr);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();

    const auto variant = [&](const QString& name, const QByteArray& content) {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    };
    QFile plain(PlayerTemplate());
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // Cut in the middle of the data the player carries (the program part
    // itself must stay whole to run at all): no trailer is left.
    qint64 dataStart = 0;
    for (int i = 7; i >= 0; --i)
        dataStart = dataStart << 8 | static_cast<quint8>(bytes[bytes.size() - 16 + i]);
    ASSERT_GT(dataStart, 0);
    ASSERT_LT(dataStart, bytes.size() - 16);
    // The data start of the trailer (8 bytes, little-endian) pointing behind the file.
    QByteArray outside = bytes;
    const qint64 behind = outside.size() + 1000;
    for (int i = 0; i < 8; ++i)
        outside[outside.size() - 16 + i] = static_cast<char>((behind >> (8 * i)) & 0xFF);
    const QString files[] = {
        variant("plain.scr", plain.readAll()),
        variant("cut.scr", bytes.left(dataStart + (bytes.size() - 16 - dataStart) / 2)),
        variant("outside.scr", outside),
    };
    for (const QString& file : files) {
        for (const QStringList& args : {QStringList{}, QStringList{"/s"}, QStringList{"/p", "0"}, QStringList{"-root"}}) {
            SCOPED_TRACE(QFileInfo(file).fileName().toStdString() + " " + args.join(' ').toStdString());
            QProcess player;
            player.setProcessEnvironment(Environment({}));
            player.start(file, args);
            ASSERT_TRUE(player.waitForFinished(30000));
            EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(player.exitCode(), 1);
            const std::string err = player.readAllStandardError().toStdString();
            EXPECT_EQ(Occurrences(err, kReadError), 1) << err;
            EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
        }
    }
}

TEST_F(PlayerProgramTest, AShowWithoutSequencesIsRefusedNamingTheFile)
{
    // A damaged screensaver can read as a project without sequences: the
    // show never starts, and the player ends at once instead of aborting.
    TScreenSaverProject empty;
    empty.SetName("Hollow");
    const QString scr = FDir.filePath("Hollow.scr");
    SetProgramFolder(QFileInfo(QStringLiteral(NOCTEVA_SYSTEM_PATH)).path().toStdString());
    nocteva::BuildScreenSaver(empty, scr.toStdString());
    SetProgramFolder({});
    for (const QStringList& args : {QStringList{"/s"}, QStringList{"/p", "0"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess player;
        player.setProcessEnvironment(Environment({}));
        player.start(scr, args);
        ASSERT_TRUE(player.waitForFinished(30000));
        EXPECT_EQ(player.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(player.exitCode(), 1);
        EXPECT_THAT(player.readAllStandardError().toStdString(),
                    HasSubstr(scr.toStdString() + ": The screensaver must have at least one sequence."));
        EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
    }
}

TEST_F(PlayerProgramTest, PasswordChangeFailsAndConfigurationReadsTheDescriptionOnly)
{
    const QString scr = BuildScreenSaver();
    QProcess password;
    password.setProcessEnvironment(Environment({}));
    password.start(scr, {"/a", "1234"});
    ASSERT_TRUE(password.waitForFinished(30000));
    EXPECT_EQ(password.exitCode(), 1);
    EXPECT_THAT(password.readAllStandardError().toStdString(), HasSubstr("Error: Error accessing mpr.dll\n"));

    // The configuration dialog is the program's window until it is closed;
    // a terminating signal closes it as the user would, and the end user's
    // options are saved to the settings store.
    for (const QStringList& args : {QStringList{"/c"}, QStringList{"/l"}, QStringList{}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const QString settings = QDir(WorkFolder()).filePath("config-" + QString::number(args.size()) +
                                                              args.join('-').remove('/'));
        QProcessEnvironment environment = Environment({});
        environment.insert("XDG_CONFIG_HOME", settings);
        QProcess player;
        player.setProcessEnvironment(environment);
        player.start(scr, args);
        ASSERT_TRUE(player.waitForStarted(30000));
        // Running until asked to end: the dialog stays open.
        EXPECT_FALSE(player.waitForFinished(1500));
        player.terminate();
        ASSERT_TRUE(player.waitForFinished(30000));
        EXPECT_THAT(player.readAllStandardError().toStdString(), ::testing::Not(HasSubstr("Error")));
        QStringList saved;
        for (QDirIterator it(settings, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            saved << it.next();
        EXPECT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
        QDir(settings).removeRecursively();
        // The configuration extracts no media.
        EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
    }
}

// ------------------------------------------------------------ on an X server

using test::OnPath;

// The X server all tests of this program share, with two modes at 60 Hz
// (clock = htotal * vtotal * 60) the show can switch between.
test::TXvfbEnvironment* const GXvfb = test::AddXvfbEnvironment(
    "1024x768x24",
    {{"xwd", "x11-apps"}, {"xdotool", "xdotool"}, {"xrandr", "x11-xserver-utils"}, {"xwininfo", "x11-utils"}},
    [](test::TXvfbEnvironment& xvfb) {
        const QStringList modes[] = {
            {"--newmode", "1024x768_60", "62.4", "1024", "1024", "1024", "1300", "768", "768", "768", "800"},
            {"--newmode", "640x480_60", "24", "640", "640", "640", "800", "480", "480", "480", "500"},
            {"--addmode", "screen", "1024x768_60"},
            {"--addmode", "screen", "640x480_60"},
        };
        for (const QStringList& args : modes)
            if (xvfb.Run("xrandr", args).ExitCode != 0)
                xvfb.SetSkip("this Xvfb does not take new modes through RandR: " + args.join(' ').toStdString());
    });

// The root window of this program's X server.
test::TScreenshot Screenshot() { return test::XScreenshot(GXvfb->Display()); }

// Waits up to 15 s for the screen to fulfil the condition; the last screenshot.
test::TScreenshot WaitForScreen(const std::function<bool(const test::TScreenshot&)>& condition)
{
    return test::WaitForXScreen(GXvfb->Display(), condition);
}

bool IsRed(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) < 0x20 && (pixel & 0xFF) < 0x20;
}

int RunTool(const QString& program, const QStringList& args)
{
    return GXvfb->Run(program, args).ExitCode;
}

class PlayerXvfbTest : public PlayerProgramTest {
protected:
    void SetUp() override
    {
        if (!GXvfb->Skip().empty())
            GTEST_SKIP() << GXvfb->Skip();
        PlayerProgramTest::SetUp();
    }

    void TearDown() override
    {
        if (FPlayer.state() != QProcess::NotRunning) {
            FPlayer.kill();
            FPlayer.waitForFinished(5000);
        }
    }

    void StartPlayer(const QString& scr, const QStringList& args,
                     const std::function<void(QProcessEnvironment&)>& more = {})
    {
        QProcessEnvironment env = Environment(QString::fromStdString(GXvfb->Display()));
        if (more)
            more(env);
        FPlayer.setProcessEnvironment(env);
        FPlayer.start(scr, args);
        ASSERT_TRUE(FPlayer.waitForStarted(10000));
    }

    QProcess FPlayer;
};

TEST_F(PlayerXvfbTest, TheShowSwitchesToItsModeShowsTheFirstSlideAndEndsOnAKeyLeavingNothing)
{
    const QString scr = BuildScreenSaver();
    // The server runs 1024x768 at 60 Hz and offers 640x480 at 60 Hz too.
    ASSERT_EQ(RunTool("xrandr", {"--output", "screen", "--mode", "1024x768_60"}), 0);
    ASSERT_EQ(Screenshot().Width, 1024);

    StartPlayer(scr, {"/s"});
    const test::TScreenshot shot = WaitForScreen([](const test::TScreenshot& s) { return s.Width == 640 && IsRed(s.Pixel(320, 240)); });
    EXPECT_EQ(shot.Width, 640);
    EXPECT_EQ(shot.Height, 480);
    ASSERT_TRUE(shot.Width > 0 && IsRed(shot.Pixel(320, 240))) << std::hex << shot.Pixel(320, 240);
    EXPECT_TRUE(IsRed(shot.Pixel(5, 5)) && IsRed(shot.Pixel(630, 470)));
    EXPECT_THAT(Entries(WorkFolder()), ::testing::Not(::testing::IsEmpty())); // the slide's picture

    // A second player brings the first to the front and ends at once.
    QProcess second;
    second.setProcessEnvironment(Environment(QString::fromStdString(GXvfb->Display())));
    second.start(scr, {"/s"});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(FPlayer.state(), QProcess::Running);

    // A small move of the mouse does not end the show, a key does.
    RunTool("xdotool", {"mousemove", "300", "200"});
    QThread::msleep(200);
    RunTool("xdotool", {"mousemove", "305", "205"});
    EXPECT_FALSE(FPlayer.waitForFinished(500));
    ASSERT_EQ(RunTool("xdotool", {"key", "space"}), 0);
    ASSERT_TRUE(FPlayer.waitForFinished(15000));
    EXPECT_EQ(FPlayer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(FPlayer.exitCode(), 0) << FPlayer.readAllStandardError().toStdString();
    EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
    EXPECT_EQ(Screenshot().Width, 1024); // the mode in force before the show
}

TEST_F(PlayerXvfbTest, AMouseMoveOfMoreThanTenPixelsEndsTheShowAtTheDesktopsResolution)
{
    const QString scr = BuildScreenSaver("Centred");
    ASSERT_EQ(RunTool("xrandr", {"--output", "screen", "--mode", "1024x768_60"}), 0);
    // The user keeps the desktop's resolution without stretching: the frame
    // shows at its own size in the middle, with a black border. The player
    // shares the test's settings store.
    TScreenSaverInfo info;
    info.ScreenSaverName = "Centred";
    info.UserProperties().UseStandardResolution = true;
    info.SaveUserProperties();
    StartPlayer(scr, {"-S"});
    const test::TScreenshot shot = WaitForScreen([](const test::TScreenshot& s) { return IsRed(s.Pixel(512, 384)); });
    ASSERT_EQ(shot.Width, 1024);
    EXPECT_TRUE(IsRed(shot.Pixel(192, 144)) && IsRed(shot.Pixel(831, 623)));
    EXPECT_EQ(shot.Pixel(191, 144), 0u);
    EXPECT_EQ(shot.Pixel(832, 623), 0u);

    RunTool("xdotool", {"mousemove", "500", "400"});
    QThread::msleep(200);
    RunTool("xdotool", {"mousemove", "511", "400"});
    ASSERT_TRUE(FPlayer.waitForFinished(15000));
    EXPECT_EQ(FPlayer.exitCode(), 0);
    EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
}

TEST_F(PlayerXvfbTest, SignalsEndEveryModeCleanly)
{
    const QString scr = BuildScreenSaver();
    ASSERT_EQ(RunTool("xrandr", {"--output", "screen", "--mode", "1024x768_60"}), 0);
    struct TCase {
        QStringList Args;
        int Signal;
    };
    const TCase cases[] = {
        {{"/s"}, SIGTERM},
        {{"/s"}, SIGHUP},
        {{"--root"}, SIGTERM},
        {{"-root"}, SIGINT},
        {{"-window-id", "ROOT"}, SIGHUP},
    };
    for (const TCase& c : cases) {
        QStringList args = c.Args;
        if (args.last() == "ROOT") {
            // The root window's id, as the daemon would pass a window of its own.
            QProcess info;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", QString::fromStdString(GXvfb->Display()));
            info.setProcessEnvironment(env);
            info.start("xwininfo", {"-root"});
            info.waitForFinished(10000);
            const QString out = QString::fromLocal8Bit(info.readAllStandardOutput());
            const int at = out.indexOf("Window id: ");
            args.last() = out.mid(at + 11).section(' ', 0, 0);
        }
        SCOPED_TRACE(args.join(' ').toStdString() + " signal " + std::to_string(c.Signal));
        StartPlayer(scr, args);
        const test::TScreenshot shot = WaitForScreen([](const test::TScreenshot& s) { return IsRed(s.Pixel(s.Width / 2, s.Height / 2)); });
        ASSERT_TRUE(shot.Width > 0 && IsRed(shot.Pixel(shot.Width / 2, shot.Height / 2)));
        if (c.Args.first() != "/s") {
            // Drawn into a window of someone else's: stretched over it, and input is not its business.
            EXPECT_EQ(shot.Width, 1024);
            EXPECT_TRUE(IsRed(shot.Pixel(2, 2)) && IsRed(shot.Pixel(1021, 765)));
            RunTool("xdotool", {"key", "space"});
            EXPECT_FALSE(FPlayer.waitForFinished(500));
        }
        ::kill(static_cast<pid_t>(FPlayer.processId()), c.Signal);
        ASSERT_TRUE(FPlayer.waitForFinished(15000));
        EXPECT_EQ(FPlayer.exitStatus(), QProcess::CrashExit); // ended by the signal, after cleaning up
        EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
        EXPECT_EQ(Screenshot().Width, 1024);
    }
}

// The processes running PROGRAM (an absolute, resolved path).
std::vector<pid_t> ProcessesOf(const std::string& program)
{
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path() / "exe", ignored) == program)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

// Waits up to 15 s for the condition.
bool WaitFor(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 15000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// The X screensaver daemon on the test's server, with the screensaver
// installed as the current one for a home of the test's own. The daemon
// launches no display modes for root, so under root it runs as "nobody".
class PlayerDaemonTest : public PlayerXvfbTest {
protected:
    void SetUp() override
    {
        PlayerXvfbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!OnPath("xscreensaver") || !OnPath("xscreensaver-command"))
            GTEST_SKIP() << "the X screensaver daemon is not installed (package xscreensaver)";
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("nobody");
            if (!user)
                GTEST_SKIP() << "running as root, and there is no user \"nobody\" to run the daemon as";
            FUid = user->pw_uid;
            FGid = user->pw_gid;
            if (!OnPath("setpriv"))
                GTEST_SKIP() << "running as root, and setpriv (package util-linux) is missing to run the daemon "
                                "as \"nobody\"";
        }
    }

    void TearDown() override
    {
        if (FDaemon.state() != QProcess::NotRunning) {
            RunTool("xscreensaver-command", {"-exit"});
            if (!FDaemon.waitForFinished(5000)) {
                FDaemon.kill();
                FDaemon.waitForFinished(5000);
            }
        }
        for (pid_t pid : ProcessesOf(FInstalled))
            ::kill(pid, SIGKILL);
        PlayerXvfbTest::TearDown();
    }

    // The command line that runs ARGS as the daemon's user.
    QStringList AsDaemonUser(const QStringList& args) const
    {
        if (::geteuid() != 0)
            return args;
        return QStringList{"setpriv", "--reuid=" + QString::number(FUid), "--regid=" + QString::number(FGid),
                           "--clear-groups", "--"} +
               args;
    }

    std::string DaemonLog() { return FLog += FDaemon.readAll().toStdString(), FLog; }

    QProcess FDaemon;
    std::string FLog;
    std::string FInstalled;
    uid_t FUid = 0;
    gid_t FGid = 0;
};

TEST_F(PlayerDaemonTest, TheDaemonRunsTheInstalledScreenSaverAndEndsItLeavingNothing)
{
    const QString scr = BuildScreenSaver();
    const QString home = FDir.filePath("home"), data = FDir.filePath("data"), config = FDir.filePath("config");
    for (const QString& folder : {home, data, config})
        ASSERT_TRUE(QDir().mkpath(folder));
    // The daemon's own settings stay quiet: no fading, no splash, no lock.
    {
        QFile settings(home + "/.xscreensaver");
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\nlock:\t\tFalse\n");
    }

    // Installed as the user would, with this home and data folder; the
    // daemon's settings window (when installed) is kept off the screen.
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"), qgetenv("PATH")};
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", data.toLocal8Bit());
    qputenv("PATH", FDir.filePath("no-programs").toLocal8Bit());
    try {
        FInstalled = CopyToScreenSaversFolder(scr.toStdString());
        InstallAsCurrentScreenSaver(FInstalled);
    } catch (const Exception& e) {
        ADD_FAILURE() << e.what();
    }
    qputenv("HOME", saved[0]);
    qputenv("XDG_DATA_HOME", saved[1]);
    qputenv("PATH", saved[2]);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(FInstalled, (data + "/nocteva/screensavers/Crimson.scr").toStdString());

    QProcessEnvironment env = Environment(QString::fromStdString(GXvfb->Display()));
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", data);
    env.insert("XDG_CONFIG_HOME", config);
    if (::geteuid() == 0) {
        // Everything the daemon and the player use becomes the user's.
        for (QDirIterator it(FDir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            ASSERT_EQ(::lchown(it.next().toLocal8Bit().constData(), FUid, FGid), 0);
        ASSERT_EQ(::chown(FDir.path().toLocal8Bit().constData(), FUid, FGid), 0);
        const QStringList test = AsDaemonUser({"test", "-w", home, "-a", "-x", QString::fromStdString(FInstalled)});
        QProcess probe;
        probe.start(test.first(), test.mid(1));
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            GTEST_SKIP() << "running as root, and the user \"nobody\" cannot reach the test's folder "
                         << FDir.path().toStdString() << " (a TMPDIR it may not enter?)";
    }

    const QStringList daemon = AsDaemonUser({"xscreensaver", "-no-splash", "-verbose"});
    FDaemon.setProcessEnvironment(env);
    FDaemon.setProcessChannelMode(QProcess::MergedChannels);
    FDaemon.start(daemon.first(), daemon.mid(1));
    ASSERT_TRUE(FDaemon.waitForStarted(10000));
    // The daemon answers once it watches the screen.
    ASSERT_TRUE(WaitFor([&] { return RunTool("xscreensaver-command", {"-time"}) == 0; })) << DaemonLog();

    ASSERT_EQ(RunTool("xscreensaver-command", {"-activate"}), 0) << DaemonLog();
    std::vector<pid_t> players;
    ASSERT_TRUE(WaitFor([&] { return !(players = ProcessesOf(FInstalled)).empty(); })) << DaemonLog();
    const test::TScreenshot shot = WaitForScreen([](const test::TScreenshot& s) { return IsRed(s.Pixel(s.Width / 2, s.Height / 2)); });
    ASSERT_GT(shot.Width, 0);
    // The frame, stretched over the daemon's window.
    EXPECT_TRUE(IsRed(shot.Pixel(shot.Width / 2, shot.Height / 2)) && IsRed(shot.Pixel(2, 2)) &&
                IsRed(shot.Pixel(shot.Width - 3, shot.Height - 3)))
        << std::hex << shot.Pixel(shot.Width / 2, shot.Height / 2) << "\n" << DaemonLog();
    EXPECT_THAT(Entries(WorkFolder()), ::testing::Not(::testing::IsEmpty())); // the slide's picture

    ASSERT_EQ(RunTool("xscreensaver-command", {"-deactivate"}), 0);
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(FInstalled).empty(); })) << DaemonLog();
    EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
    EXPECT_FALSE(IsRed(Screenshot().Pixel(shot.Width / 2, shot.Height / 2)));
    EXPECT_THAT(DaemonLog(), ::testing::Not(HasSubstr("not launching hacks")));
}

} // namespace
} // namespace nocteva
