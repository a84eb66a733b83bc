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
#include "tests/support/ProcessList.h"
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
        ASSERT_TRUE(QDir(FDir.path()).mkpath(WorkFolder()));
        ASSERT_TRUE(QDir(FDir.path()).mkpath(RuntimeFolder()));
        QFile::setPermissions(RuntimeFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
    }

    // The folder the player's working files go to (its TMPDIR), and its
    // runtime folder: both longer than a socket's path may be, as a
    // user's may be.
    QString WorkFolder() const { return FDir.filePath("work-" + QString(110, 'w')); }
    QString RuntimeFolder() const { return FDir.filePath("runtime-" + QString(110, 'r')); }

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

    // A copy of the screensaver cut in the middle of the data it carries
    // (the program part itself stays whole, to run at all): no trailer is
    // left.
    QString CutScreenSaver(const QString& scr, const QString& name = QStringLiteral("cut.scr"))
    {
        QFile whole(scr);
        EXPECT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        qint64 dataStart = 0;
        for (int i = 7; i >= 0; --i)
            dataStart = dataStart << 8 | static_cast<quint8>(bytes[bytes.size() - 16 + i]);
        EXPECT_GT(dataStart, 0);
        EXPECT_LT(dataStart, bytes.size() - 16);
        return WriteProgram(name, bytes.left(dataStart + (bytes.size() - 16 - dataStart) / 2));
    }

    QString WriteProgram(const QString& name, const QByteArray& content)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    QProcessEnvironment Environment(const QString& display) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TMPDIR", WorkFolder());
        env.insert("XDG_RUNTIME_DIR", RuntimeFolder());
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

    QFile plain(PlayerTemplate());
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    // The data start of the trailer (8 bytes, little-endian) pointing behind the file.
    QByteArray outside = bytes;
    const qint64 behind = outside.size() + 1000;
    for (int i = 0; i < 8; ++i)
        outside[outside.size() - 16 + i] = static_cast<char>((behind >> (8 * i)) & 0xFF);
    const QString files[] = {
        WriteProgram("plain.scr", plain.readAll()),
        CutScreenSaver(scr),
        WriteProgram("outside.scr", outside),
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
    EXPECT_THAT(password.readAllStandardError().toStdString(), HasSubstr("Error: On Linux the screensaver daemon locks the screen; a screensaver has no password of its own.\n"));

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

using test::WaitFor;

class PlayerXvfbTest : public PlayerProgramTest {
protected:
    void SetUp() override
    {
        NOCTEVA_REQUIRE_XVFB(*GXvfb);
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

    // Small moves of the mouse do not end the show (however the player
    // receives them, no two positions are more than 10 pixels apart), a key
    // does.
    for (int i = 0; i < 10; ++i)
        RunTool("xdotool", {"mousemove", i % 2 ? "305" : "300", i % 2 ? "205" : "200"});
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

    // Moves of 11 pixels, until the player saw one after the position it
    // recorded first.
    int moves = 0;
    ASSERT_TRUE(WaitFor([&] {
        RunTool("xdotool", {"mousemove", moves++ % 2 ? "511" : "500", "400"});
        return FPlayer.waitForFinished(0) || FPlayer.state() == QProcess::NotRunning;
    }));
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

#ifdef NOCTEVA_TEST_X11

// Windows of the test's own on its X server, as the screensaver daemon or a
// settings dialog makes them for a player to draw into; they go with the
// connection.
class TXWindows {
public:
    TXWindows() : FDisplay(XOpenDisplay(GXvfb->Display().c_str())) {}
    ~TXWindows()
    {
        if (FDisplay)
            XCloseDisplay(FDisplay);
    }
    bool IsOpen() const { return FDisplay != nullptr; }

    // A mapped black window; its id as the player takes it.
    QString Create(int x, int y, int width, int height)
    {
        const int screen = DefaultScreen(FDisplay);
        const Window window = XCreateSimpleWindow(FDisplay, RootWindow(FDisplay, screen), x, y,
                                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                                  BlackPixel(FDisplay, screen), BlackPixel(FDisplay, screen));
        XMapWindow(FDisplay, window);
        XSync(FDisplay, False);
        return QString::number(window);
    }

    void Destroy(const QString& window)
    {
        XDestroyWindow(FDisplay, window.toULong());
        XSync(FDisplay, False);
    }

    // What the window manager sends when the user closes a window.
    void AskToClose(const QString& window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window.toULong();
        event.xclient.message_type = XInternAtom(FDisplay, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(FDisplay, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = 0; // the X server's current time
        XSendEvent(FDisplay, window.toULong(), False, NoEventMask, &event);
        XSync(FDisplay, False);
    }

private:
    Display* FDisplay;
};

// The daemon starts one player per monitor, all on one display: neither
// hands over to the other, nor to a running show or settings dialog.
TEST_F(PlayerXvfbTest, PlayersInTheDaemonsWindowsRunSideBySide)
{
    const QString scr = BuildScreenSaver();
    ASSERT_EQ(RunTool("xrandr", {"--output", "screen", "--mode", "1024x768_60"}), 0);
    TXWindows windows;
    ASSERT_TRUE(windows.IsOpen());
    const QString left = windows.Create(0, 0, 512, 768), right = windows.Create(512, 0, 512, 768);
    // A runtime folder of a usual length, where an instance socket would work.
    QTemporaryDir runtime(QDir::rootPath() + "tmp/nocteva-runtime-XXXXXX");
    ASSERT_TRUE(runtime.isValid());
    StartPlayer(scr, {"--root"}, [&](QProcessEnvironment& env) {
        env.insert("XSCREENSAVER_WINDOW", left);
        env.insert("XDG_RUNTIME_DIR", runtime.path());
    });
    QProcess second;
    QProcessEnvironment env = Environment(QString::fromStdString(GXvfb->Display()));
    env.insert("XSCREENSAVER_WINDOW", right);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    second.setProcessEnvironment(env);
    second.start(scr, {"-root"});
    ASSERT_TRUE(second.waitForStarted(10000));
    const test::TScreenshot shot =
        WaitForScreen([](const test::TScreenshot& s) { return IsRed(s.Pixel(256, 384)) && IsRed(s.Pixel(768, 384)); });
    EXPECT_TRUE(shot.Width > 0 && IsRed(shot.Pixel(256, 384)) && IsRed(shot.Pixel(768, 384)))
        << second.readAllStandardError().toStdString();
    EXPECT_FALSE(second.waitForFinished(0)); // it did not hand over
    EXPECT_EQ(second.state(), QProcess::Running);
    second.terminate();
    EXPECT_TRUE(second.waitForFinished(15000));
}

// A player drawing into a window of someone else's ends with that window,
// leaving nothing behind.
TEST_F(PlayerXvfbTest, APlayerInAForeignWindowEndsWithIt)
{
    const QString scr = BuildScreenSaver();
    TXWindows windows;
    ASSERT_TRUE(windows.IsOpen());
    for (const QString& option : {QStringLiteral("-window-id"), QStringLiteral("/p")}) {
        SCOPED_TRACE(option.toStdString());
        const QString window = windows.Create(0, 0, 400, 300);
        StartPlayer(scr, {option, window});
        const test::TScreenshot shot = WaitForScreen([](const test::TScreenshot& s) { return IsRed(s.Pixel(200, 150)); });
        ASSERT_TRUE(shot.Width > 0 && IsRed(shot.Pixel(200, 150)));
        EXPECT_THAT(Entries(WorkFolder()), ::testing::Not(::testing::IsEmpty())); // the slide's picture
        windows.Destroy(window);
        ASSERT_TRUE(FPlayer.waitForFinished(15000));
        EXPECT_EQ(FPlayer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FPlayer.exitCode(), 0) << FPlayer.readAllStandardError().toStdString();
        EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
    }
}

// The preview without a window to play in has a window of its own, an
// ordinary one the user ends with Escape or by closing it; its title and the
// settings dialog's are theirs alone.
TEST_F(PlayerXvfbTest, ThePlayersWindowsCarryTheirOwnTitlesAndThePreviewsWindowCloses)
{
    const QString scr = BuildScreenSaver();
    TXWindows windows;
    ASSERT_TRUE(windows.IsOpen());
    // The window of the title, once it is there.
    const auto windowTitled = [](const QString& title) {
        test::TToolRun found;
        WaitFor([&] {
            found = GXvfb->Run("xdotool", {"search", "--name", "^" + title + "$"});
            return found.ExitCode == 0 && !found.Output.isEmpty();
        });
        return found.Output.section('\n', 0, 0);
    };

    StartPlayer(scr, {"/c"});
    EXPECT_FALSE(windowTitled("Screensaver Settings").isEmpty())
        << GXvfb->Run("xdotool", {"search", "--name", "Settings", "getwindowname", "%@"}).Output.toStdString();
    FPlayer.terminate();
    ASSERT_TRUE(FPlayer.waitForFinished(15000));

    for (const QString& end : {QStringLiteral("Escape"), QStringLiteral("close")}) {
        SCOPED_TRACE(end.toStdString());
        StartPlayer(scr, {"/p"});
        const QString window = windowTitled("SCREENSAVER_PREVIEW");
        ASSERT_FALSE(window.isEmpty())
            << GXvfb->Run("xdotool", {"search", "--name", "SCREENSAVER", "getwindowname", "%@"}).Output.toStdString();
        // Decorated by the window manager: no hint asks for a window without
        // a frame (the third field of the hints holds the decorations).
        const QString hints = GXvfb->Run("xprop", {"-id", window, "_MOTIF_WM_HINTS"}).Output;
        if (hints.contains('=')) {
            EXPECT_NE(hints.section('=', 1).section(',', 2, 2).trimmed(), "0x0") << hints.toStdString();
        }
        if (end == "Escape") {
            GXvfb->Run("xdotool", {"windowfocus", "--sync", window});
            GXvfb->Run("xdotool", {"key", "Escape"});
        } else {
            windows.AskToClose(window);
        }
        ASSERT_TRUE(FPlayer.waitForFinished(15000));
        EXPECT_EQ(FPlayer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FPlayer.exitCode(), 0);
        EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
    }
}

// In the daemon's modes nobody is there to answer a box: a damaged
// screensaver says why on stderr and ends at once.
TEST_F(PlayerXvfbTest, ADamagedScreenSaverInTheDaemonsModesEndsAtOnceWithItsMessageOnStderr)
{
    const QString cut = CutScreenSaver(BuildScreenSaver());
    TXWindows windows;
    ASSERT_TRUE(windows.IsOpen());
    const QString window = windows.Create(0, 0, 400, 300);
    for (const QStringList& args : {QStringList{"--root"}, QStringList{"-root"}, QStringList{"-window-id", window},
                                    QStringList{"/p", window}, QStringList{"/p"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        StartPlayer(cut, args);
        ASSERT_TRUE(FPlayer.waitForFinished(15000));
        EXPECT_EQ(FPlayer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(FPlayer.exitCode(), 1);
        const std::string err = FPlayer.readAllStandardError().toStdString();
        EXPECT_EQ(Occurrences(err, kReadError), 1) << err;
    }
}

#endif

// The daemon's window shows the frame as the user chose for the show:
// centred at its own size when the desktop's resolution is kept without
// stretching, else stretched; the display's mode never changes.
TEST_F(PlayerXvfbTest, TheDaemonsWindowLaysOutTheFrameByTheUsersOptions)
{
    const QString scr = BuildScreenSaver("Options");
    ASSERT_EQ(RunTool("xrandr", {"--output", "screen", "--mode", "1024x768_60"}), 0);
    struct {
        bool UseStandardResolution, InterpolateToFullscreen, Centred;
    } const cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.UseStandardResolution) + std::to_string(c.InterpolateToFullscreen));
        TScreenSaverInfo info;
        info.ScreenSaverName = "Options";
        info.UserProperties().UseStandardResolution = c.UseStandardResolution;
        info.UserProperties().InterpolateToFullscreen = c.InterpolateToFullscreen;
        info.SaveUserProperties();
        RunTool("xsetroot", {"-solid", "black"});
        StartPlayer(scr, {"--root"});
        const test::TScreenshot shot = WaitForScreen([](const test::TScreenshot& s) { return IsRed(s.Pixel(512, 384)); });
        ASSERT_EQ(shot.Width, 1024);
        if (c.Centred) {
            EXPECT_TRUE(IsRed(shot.Pixel(192, 144)) && IsRed(shot.Pixel(831, 623)));
            EXPECT_EQ(shot.Pixel(191, 144), 0u);
            EXPECT_EQ(shot.Pixel(832, 623), 0u);
        } else {
            EXPECT_TRUE(IsRed(shot.Pixel(2, 2)) && IsRed(shot.Pixel(1021, 765)));
        }
        FPlayer.terminate();
        ASSERT_TRUE(FPlayer.waitForFinished(15000));
    }
}

using test::ProcessesOf;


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
        // The setup script installs the daemon: without it the test fails.
        ASSERT_TRUE(OnPath("xscreensaver") && OnPath("xscreensaver-command"))
            << "the X screensaver daemon is not installed (package xscreensaver; scripts/install-deps.sh installs it)";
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
        FSettings.waitForFinished(5000);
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

    // What the daemon wrote so far (its children's stderr included).
    std::string DaemonLog()
    {
        if (FDaemon.state() == QProcess::Running)
            FDaemon.waitForReadyRead(0);
        FLog += FDaemon.readAll().toStdString();
        return FLog;
    }

    // Installs the screensaver as the current one, as the user would, for a
    // home of the test's own, and starts the daemon; FEnvironment is then
    // the user's.
    void InstallAndStartDaemon(const QString& scr)
    {
        const QString home = FDir.filePath("home"), data = FDir.filePath("data"), config = FDir.filePath("config");
        for (const QString& folder : {home, data, config})
            ASSERT_TRUE(QDir().mkpath(folder));
        // The daemon's own settings stay quiet: no fading, no splash, no lock.
        {
            QFile settings(home + "/.xscreensaver");
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            settings.write("fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\nlock:\t\tFalse\n");
        }

        // Installed with this home and data folder; the daemon's settings
        // window (when installed) is kept off the screen.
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

        FEnvironment = Environment(QString::fromStdString(GXvfb->Display()));
        FEnvironment.insert("HOME", home);
        FEnvironment.insert("XDG_DATA_HOME", data);
        FEnvironment.insert("XDG_CONFIG_HOME", config);
        // A runtime folder of a usual length, where an instance socket would work.
        ASSERT_TRUE(FRuntime.isValid());
        FEnvironment.insert("XDG_RUNTIME_DIR", FRuntime.path());
        if (::geteuid() == 0) {
            // Everything the daemon and the player use becomes the user's.
            for (const QString& top : {FDir.path(), FRuntime.path()}) {
                for (QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDirIterator::Subdirectories);
                     it.hasNext();)
                    ASSERT_EQ(::lchown(it.next().toLocal8Bit().constData(), FUid, FGid), 0);
                ASSERT_EQ(::chown(top.toLocal8Bit().constData(), FUid, FGid), 0);
            }
            const QStringList test = AsDaemonUser({"test", "-w", home, "-a", "-x", QString::fromStdString(FInstalled)});
            QProcess probe;
            probe.start(test.first(), test.mid(1));
            if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
                GTEST_SKIP() << "running as root, and the user \"nobody\" cannot reach the test's folder "
                             << FDir.path().toStdString() << " (a TMPDIR it may not enter?)";
        }

        const QStringList daemon = AsDaemonUser({"xscreensaver", "-no-splash", "-verbose"});
        FDaemon.setProcessEnvironment(FEnvironment);
        FDaemon.setProcessChannelMode(QProcess::MergedChannels);
        FDaemon.start(daemon.first(), daemon.mid(1));
        ASSERT_TRUE(FDaemon.waitForStarted(10000));
        // The daemon answers once it watches the screen.
        ASSERT_TRUE(WaitFor([&] { return RunTool("xscreensaver-command", {"-time"}) == 0; })) << DaemonLog();
    }

    QProcess FDaemon;
    QProcess FSettings;
    QProcessEnvironment FEnvironment;
    QTemporaryDir FRuntime{QDir::rootPath() + "tmp/nocteva-runtime-XXXXXX"};
    std::string FLog;
    std::string FInstalled;
    uid_t FUid = 0;
    gid_t FGid = 0;
};

TEST_F(PlayerDaemonTest, TheDaemonRunsTheInstalledScreenSaverAndEndsItLeavingNothing)
{
    const QString scr = BuildScreenSaver();
    ASSERT_NO_FATAL_FAILURE(InstallAndStartDaemon(scr));
    if (IsSkipped())
        return;
    ASSERT_EQ(FInstalled, (FDir.filePath("data") + "/nocteva/screensavers/Crimson.scr").toStdString());

    // The user has the screensaver's settings open: the daemon's player
    // draws all the same.
    const QStringList settings = AsDaemonUser({QString::fromStdString(FInstalled), "/c"});
    QProcessEnvironment environment = FEnvironment;
    // As the daemon names the display to its players.
    environment.insert("DISPLAY", QString::fromStdString(GXvfb->Display()) + ".0");
    FSettings.setProcessEnvironment(environment);
    FSettings.start(settings.first(), settings.mid(1));
    ASSERT_TRUE(FSettings.waitForStarted(10000));
    ASSERT_TRUE(WaitFor([] { return !GXvfb->Run("xdotool", {"search", "--name", "^Screensaver Settings$"}).Output.isEmpty(); }));

    ASSERT_EQ(RunTool("xscreensaver-command", {"-activate"}), 0) << DaemonLog();
    ASSERT_TRUE(WaitFor([&] { return ProcessesOf(FInstalled).size() == 2; })) << DaemonLog();
    const test::TScreenshot shot = WaitForScreen([](const test::TScreenshot& s) { return IsRed(s.Pixel(s.Width / 2, s.Height / 2)); });
    ASSERT_GT(shot.Width, 0);
    // The frame, stretched over the daemon's window.
    EXPECT_TRUE(IsRed(shot.Pixel(shot.Width / 2, shot.Height / 2)) && IsRed(shot.Pixel(2, 2)) &&
                IsRed(shot.Pixel(shot.Width - 3, shot.Height - 3)))
        << std::hex << shot.Pixel(shot.Width / 2, shot.Height / 2) << "\n" << DaemonLog();
    EXPECT_THAT(Entries(WorkFolder()), ::testing::Not(::testing::IsEmpty())); // the slide's picture

    ASSERT_EQ(RunTool("xscreensaver-command", {"-deactivate"}), 0);
    EXPECT_TRUE(WaitFor([&] { return ProcessesOf(FInstalled).size() == 1; })) << DaemonLog(); // the settings
    EXPECT_THAT(Entries(WorkFolder()), ::testing::IsEmpty());
    EXPECT_FALSE(IsRed(Screenshot().Pixel(shot.Width / 2, shot.Height / 2)));
    EXPECT_THAT(DaemonLog(), ::testing::Not(HasSubstr("not launching hacks")));
}

// A damaged screensaver under the daemon says why on stderr (into the
// daemon's log) and ends at once, with no box waiting under the daemon's
// window.
TEST_F(PlayerDaemonTest, ADamagedScreenSaverUnderTheDaemonEndsAtOnceWithItsMessage)
{
    const QString cut = CutScreenSaver(BuildScreenSaver(), "Damaged.scr");
    ASSERT_NO_FATAL_FAILURE(InstallAndStartDaemon(cut));
    if (IsSkipped())
        return;
    ASSERT_EQ(RunTool("xscreensaver-command", {"-activate"}), 0) << DaemonLog();
    ASSERT_TRUE(WaitFor([&] { return DaemonLog().find("exited abnormally") != std::string::npos; })) << DaemonLog();
    EXPECT_THAT(DaemonLog(), HasSubstr("Damaged.scr) exited abnormally with status 1"));
    EXPECT_THAT(DaemonLog(), HasSubstr("The screensaver data cannot be loaded."));
    EXPECT_TRUE(ProcessesOf(FInstalled).empty());
}

} // namespace
} // namespace nocteva
