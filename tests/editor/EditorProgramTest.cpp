// The editor as a user works with it: the real program on an X server of the
// test's own (Xvfb), driven by keys: a new project, two pictures, saved,
// built into a screensaver; the built file plays with the tool.

#include "tests/support/TestMain.h"
#include "tests/support/XScreenshot.h"
#include "tests/support/XvfbEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Last: its macros would reach the headers above.
#include <X11/Xlib.h>

namespace nocteva {
namespace {

const test::TTestProgram kProgram(test::TApplicationKind::Gui, nullptr);

// The X server all tests of this program share.
test::TXvfbEnvironment* const GXvfb = test::AddXvfbEnvironment("1280x1024x24", {{"xdotool", "xdotool"}, {"xwd", "x11-apps"}});

QString RunTool(const QString& program, const QStringList& args)
{
    return GXvfb->Run(program, args).Output;
}

// Waits for CONDITION, checked again and again; the cap only guards against
// a hang.
bool WaitUntil(const std::function<bool()>& condition, int capMilliseconds = 20000)
{
    return QTest::qWaitFor(condition, capMilliseconds);
}

// The main window's caption is "Nocteva" or "Nocteva - NAME", as designed,
// with nothing appended; the message boxes carry the program's name alone.
bool IsMainWindow(const QString& name)
{
    return name == QLatin1String("Nocteva") || name.startsWith(QLatin1String("Nocteva - "));
}

QString FocusedWindowName()
{
    const QString id = RunTool("xdotool", {"getwindowfocus"});
    return id.isEmpty() ? QString() : RunTool("xdotool", {"getwindowname", id});
}

QString MainWindowId()
{
    for (const QString& id : RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Nocteva( |$)"})
                                 .split('\n', Qt::SkipEmptyParts))
        if (IsMainWindow(RunTool("xdotool", {"getwindowname", id})))
            return id;
    return {};
}

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0; // a window that went meanwhile
}

// Whether the program owning WINDOW answered a ping (or the window went) of the window manager's
// protocol. It answers in order with the other events of its connection, so
// it has then read every key and mouse event sent before.
bool Ping(unsigned long window)
{
    static Display* const display = [] {
        XSetErrorHandler(IgnoreXErrors);
        return XOpenDisplay(GXvfb->Display().c_str());
    }();
    if (!display || !window)
        return false;
    // The answer goes to the root window.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    static long serial = 0;
    const long stamp = ++serial;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = stamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    return WaitUntil(
        [&] {
            // A window that went (the program quit) has nothing left to read.
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes))
                return true;
            while (XPending(display) > 0) {
                XEvent reply;
                XNextEvent(display, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                    static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == stamp)
                    return true;
            }
            return false;
        },
        10000);
}

// The editor's process, whose windows are pinged.
qint64 GEditorProcess = 0;

// Waits until the editor has read every event sent to it so far: two pings
// in a row of one of its windows, so that the events the first one followed
// have also been handed to its widgets. Without a window shown (a dialog
// just closed, the program quits) nothing is waiting to be read.
void Settle()
{
    const QStringList windows =
        RunTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(GEditorProcess)})
            .split('\n', Qt::SkipEmptyParts);
    if (windows.isEmpty())
        return;
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(Ping(windows.last().toULong())) << "the editor does not answer";
}

// Waits until the focused window's name satisfies CONDITION.
bool WaitForFocus(const std::function<bool(const QString&)>& condition)
{
    if (!WaitUntil([&] { return condition(FocusedWindowName()); }))
        return false;
    Settle();
    return true;
}

// Gives the main window the keyboard focus (there is no window manager to
// give it back when a dialog closes) and waits until it has it.
bool FocusMainWindow()
{
    const bool focused = WaitUntil([] {
        if (const QString id = MainWindowId(); !id.isEmpty())
            RunTool("xdotool", {"windowfocus", "--sync", id});
        return IsMainWindow(FocusedWindowName());
    });
    if (focused)
        Settle();
    return focused;
}

void Keys(const QStringList& keys)
{
    for (const QString& key : keys) {
        RunTool("xdotool", {"key", "--clearmodifiers", key});
        Settle();
    }
}

void Type(const QString& text)
{
    RunTool("xdotool", {"type", "--delay", "20", text});
    Settle();
}

class EditorProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        NOCTEVA_REQUIRE_XVFB(*GXvfb);
        ASSERT_TRUE(FDir.isValid());
    }

    void TearDown() override
    {
        if (FEditor.state() != QProcess::NotRunning) {
            FEditor.kill();
            FEditor.waitForFinished(5000);
        }
    }

    QString Picture(const QString& name, const QColor& colour, QSize size = QSize(800, 600))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = FDir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Opens a dialog through a menu (ALT+LETTER, then the item's keys),
    // types the file name into it and confirms.
    void FileThroughMenu(const QString& menu, const QString& item, const QString& fileName)
    {
        ASSERT_TRUE(FocusMainWindow());
        Keys(QStringList{"alt+" + menu} + item.split(' '));
        ASSERT_TRUE(WaitForFocus([](const QString& name) { return !name.isEmpty() && !IsMainWindow(name); }))
            << "no dialog came for " << fileName.toStdString();
        Keys({"ctrl+a"});
        Type(fileName);
        Keys({"Return"});
    }

    // Starts the editor on its first run: the author's data, then File > New
    // with the screensaver settings confirmed as they are.
    void StartWithNewProject()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", FDir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", FDir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", FDir.filePath("runtime"));
        env.insert("TMPDIR", FDir.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(GXvfb->Display()));
        FEditor.setProcessEnvironment(env);
        FEditor.start(QStringLiteral(NOCTEVA_EDITOR_PATH), {});
        ASSERT_TRUE(FEditor.waitForStarted(10000));
        GEditorProcess = FEditor.processId();

        // The first start asks for the author's data.
        // Every window carries its own title alone.
        ASSERT_TRUE(WaitForFocus([](const QString& name) { return name == "NoctevaEditor"; }));
        Keys({"Return"}); // the message
        ASSERT_TRUE(WaitForFocus([](const QString& name) { return name == "Personal Data"; }));
        Type("Tester");
        Keys({"Return"});

        ASSERT_TRUE(FocusMainWindow());
        Keys({"alt+f", "n"});
        ASSERT_TRUE(WaitForFocus([](const QString& name) { return name == "Screensaver Settings"; }));
        Keys({"Return"});
    }

    // Saves through File > Save, waits for the file and quits through
    // File > Quit (nothing unsaved, so nothing is asked).
    void SaveAndQuit(const QString& project)
    {
        FileThroughMenu("f", "s", project);
        ASSERT_TRUE(WaitUntil([&] { return QFile::exists(project); }));
        ASSERT_TRUE(FocusMainWindow());
        Keys({"alt+f", "q"});
        ASSERT_TRUE(EditorEnded());
        EXPECT_EQ(FEditor.exitCode(), 0);
    }

    // The editor ended (it may have done so while the test waited for it).
    bool EditorEnded() { return FEditor.state() == QProcess::NotRunning || FEditor.waitForFinished(15000); }

    QTemporaryDir FDir;
    QProcess FEditor;
};

TEST_F(EditorProgramTest, ANewProjectWithTwoPicturesIsSavedAndBuiltAndPlays)
{
    const QString red = Picture("red.png", QColor(220, 30, 30));
    const QString blue = Picture("blue.png", QColor(30, 40, 220));
    ASSERT_NO_FATAL_FAILURE(StartWithNewProject());

    FileThroughMenu("e", "p", red);  // Edit > Insert Picture
    FileThroughMenu("e", "p", blue); // after the first
    const QString project = FDir.filePath("Colours.psc");
    FileThroughMenu("f", "s", project); // File > Save: a new project asks where
    const QString scr = FDir.filePath("Colours.scr");
    FileThroughMenu("f", "c", scr); // File > Create Screensaver

    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(project) && QFile::exists(scr); }));

    // File > Quit: nothing unsaved, so nothing is asked.
    ASSERT_TRUE(FocusMainWindow());
    Keys({"alt+f", "q"});
    ASSERT_TRUE(EditorEnded());
    EXPECT_EQ(FEditor.exitCode(), 0);

    // The built screensaver plays the red picture, then the blue one.
    QProcess render;
    const QString frames = FDir.filePath("frames");
    render.start(QStringLiteral(NOCTEVA_CLI_PATH), {"render", scr, "--out", frames, "--step", "1000"});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QStringList written = QDir(frames).entryList({"frame-*.png"}, QDir::Files, QDir::Name);
    ASSERT_GE(written.size(), 10);
    const QImage first(QDir(frames).filePath(written[2]));
    const QImage later(QDir(frames).filePath(written[written.size() - 2]));
    const QColor a = first.pixelColor(first.width() / 2, first.height() / 2);
    const QColor b = later.pixelColor(later.width() / 2, later.height() / 2);
    EXPECT_GT(a.red(), 180);
    EXPECT_LT(a.blue(), 80);
    EXPECT_GT(b.blue(), 180);
    EXPECT_LT(b.red(), 80);
}

bool IsMagenta(std::uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) < 0x20 && (pixel & 0xFF) > 0xE0;
}

// The smallest rectangle around the magenta pixels of the screenshot whose
// top-left lies in AREA (screen coordinates); empty when there are none.
QRect MagentaBox(const test::TScreenshot& shot, const QRect& area = QRect(0, 0, 100000, 100000))
{
    QRect box;
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x)
            if (area.contains(x, y) && IsMagenta(shot.Pixel(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// A left-button drag with the mouse, in small steps as a hand moves.
void MouseDrag(QPoint from, QPoint to)
{
    RunTool("xdotool", {"mousemove", "--sync", QString::number(from.x()), QString::number(from.y())});
    Settle();
    RunTool("xdotool", {"mousedown", "1"});
    Settle();
    for (int i = 1; i <= 8; ++i) {
        const QPoint p = from + (to - from) * i / 8;
        RunTool("xdotool", {"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
        Settle();
    }
    RunTool("xdotool", {"mouseup", "1"});
    Settle();
}

// The logo's flight path as the tool exports it: the points of its spline.
std::vector<QPoint> ExportedLogoPath(const QString& project, const QString& json)
{
    QProcess tool;
    tool.start(QStringLiteral(NOCTEVA_CLI_PATH), {"export-json", project, json});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    QFile file(json);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The first logo sequence anywhere in the tree.
    std::function<QJsonObject(const QJsonObject&)> findLogo = [&](const QJsonObject& o) -> QJsonObject {
        if (o.value("$class").toString() == "TLogoSequence")
            return o;
        for (const QJsonValue& v : o)
            if (v.isObject())
                if (QJsonObject found = findLogo(v.toObject()); !found.isEmpty())
                    return found;
        return {};
    };
    const QJsonObject logo = findLogo(QJsonDocument::fromJson(file.readAll()).object());
    const QJsonObject points = logo.value("FlightPath").toObject().value("$inner").toObject().value("CurvePoints").toObject();
    const QByteArray bytes = QByteArray::fromHex(points.value("Points").toObject().value("$hex").toString().toLatin1());
    std::vector<QPoint> path;
    for (int i = 0; i < points.value("Count").toInt() && (i + 1) * 8 <= bytes.size(); ++i) {
        const auto word = [&](int at) {
            const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
            return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        };
        path.emplace_back(word(8 * i), word(8 * i + 4));
    }
    return path;
}

TEST_F(EditorProgramTest, ALogoAndTwoPathPointsDraggedWithTheMouseFlyOnTheNewPath)
{
    // A logo of 48 x 32: a new one starts at (0, 0) of its canvas and ends
    // at (64, 64), so the two pictures do not overlap.
    const QString logo = Picture("logo.png", QColor(255, 0, 255), QSize(48, 32));
    ASSERT_NO_FATAL_FAILURE(StartWithNewProject());
    // Edit > Insert Logo: "l" marks two more items of the menu, so it only
    // moves to the first, and Return chooses it.
    FileThroughMenu("e", "l Return", logo);
    ASSERT_TRUE(FocusMainWindow());

    // Where the canvas lies on the screen: the start picture marks its
    // top-left corner (zoom 1: a canvas pixel is a screen pixel).
    const test::TScreenshot shot = test::WaitForXScreen(GXvfb->Display(), [](const test::TScreenshot& s) {
        return !MagentaBox(s).isEmpty();
    });
    const QRect first = MagentaBox(shot);
    ASSERT_FALSE(first.isEmpty()) << "the logo is not shown";
    const QRect start = MagentaBox(shot, QRect(first.topLeft(), QSize(48, 32)));
    ASSERT_EQ(start.size(), QSize(48, 32));
    const QPoint origin = start.topLeft();
    const auto at = [&](int x, int y) { return origin + QPoint(x, y); };

    // The end picture from (64, 64) to (400, 300), the start picture from
    // (0, 0) to (100, 80).
    // Each is grabbed away from the path line between their centres, where
    // a press would insert a path point instead.
    MouseDrag(at(64 + 40, 64 + 6), at(400 + 40, 300 + 6));
    MouseDrag(at(6, 26), at(100 + 6, 80 + 26));
    // The path runs through the pictures' centres, (124, 96) to (424, 316):
    // a click on it a third of the way inserts a point, dragged at once.
    MouseDrag(at(224, 169), at(200, 400));
    // The path now bends through (200, 400); a second point on its last leg.
    MouseDrag(at(312, 358), at(350, 150));

    const QString project = FDir.filePath("Logo.psc");
    ASSERT_NO_FATAL_FAILURE(SaveAndQuit(project));

    // The path as saved: start, the two points (minus the half picture the
    // path is drawn through) in the order along the path, end.
    const std::vector<QPoint> path = ExportedLogoPath(project, FDir.filePath("Logo.json"));
    const std::vector<QPoint> expected = {{100, 80}, {176, 384}, {326, 134}, {400, 300}};
    ASSERT_EQ(path.size(), expected.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        EXPECT_NEAR(path[i].x(), expected[i].x(), 2) << "point " << i;
        EXPECT_NEAR(path[i].y(), expected[i].y(), 2) << "point " << i;
    }

    // The show: the logo starts and ends where it was dragged (the screen
    // lies one picture size into the canvas) and flies through the bend.
    QProcess render;
    const QString frames = FDir.filePath("frames");
    render.start(QStringLiteral(NOCTEVA_CLI_PATH), {"render", project, "--out", frames, "--step", "100"});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QStringList written = QDir(frames).entryList({"frame-*.png"}, QDir::Files, QDir::Name);
    ASSERT_GE(written.size(), 5);
    const auto logoAt = [&](const QString& name) {
        const QImage image(QDir(frames).filePath(name));
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (IsMagenta(image.pixel(x, y) & 0xFFFFFF))
                    box = box.united(QRect(x, y, 1, 1));
        return box;
    };
    // A frame every 100 ms: the first and the last lie a few pixels along
    // the path from its ends.
    const auto near = [](QPoint a, QPoint b) { return (a - b).manhattanLength() <= 24; };
    const QRect begin = logoAt(written.front());
    EXPECT_TRUE(near(begin.topLeft(), QPoint(100 - 48, 80 - 32))) << begin.x() << "," << begin.y();
    // On the way it bends well below the straight line from start to end,
    // pulled by the first point.
    int bend = 0;
    for (const QString& name : written)
        if (const QRect box = logoAt(name); box.width() == 48) {
            const QPoint p = box.topLeft() + QPoint(48, 32); // back on the path
            bend = std::max(bend, p.y() - (80 + (p.x() - 100) * 220 / 300));
        }
    EXPECT_GT(bend, 40);
    const QRect end = logoAt(written.back());
    EXPECT_TRUE(near(end.topLeft(), QPoint(400 - 48, 300 - 32))) << end.x() << "," << end.y();
}

} // namespace
} // namespace nocteva
