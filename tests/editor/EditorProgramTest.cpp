// The editor as a user works with it: the real program on an X server of the
// test's own (Xvfb), driven by keys: a new project, two pictures, saved,
// built into a screensaver; the built file plays with the tool.

#include "tests/support/TestMain.h"
#include "tests/support/XvfbEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace nocteva {
namespace {

const test::TTestProgram kProgram(test::TApplicationKind::Gui, nullptr);

// The X server all tests of this program share.
test::TXvfbEnvironment* const GXvfb = test::AddXvfbEnvironment("1280x1024x24", {{"xdotool", "xdotool"}});

QString RunTool(const QString& program, const QStringList& args)
{
    return GXvfb->Run(program, args).Output;
}

// The main window's caption is "Nocteva" or "Nocteva - NAME"; the desktop
// adds the program's name to every window's (" — NoctevaEditor"), and the
// message boxes carry the program's name alone.
bool IsMainWindow(const QString& name)
{
    return name.startsWith(QLatin1String("Nocteva")) && name != QLatin1String("NoctevaEditor");
}

QString FocusedWindowName()
{
    const QString id = RunTool("xdotool", {"getwindowfocus"});
    return id.isEmpty() ? QString() : RunTool("xdotool", {"getwindowname", id});
}

// Waits up to 20 s until the focused window's name satisfies CONDITION.
bool WaitForFocus(const std::function<bool(const QString&)>& condition)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (condition(FocusedWindowName())) {
            QThread::msleep(300); // let it settle before keys reach it
            return true;
        }
        QThread::msleep(100);
    } while (timer.elapsed() < 20000);
    return false;
}

// Gives the main window the keyboard focus (there is no window manager to
// give it back when a dialog closes) and waits until it has it.
bool FocusMainWindow()
{
    QElapsedTimer timer;
    timer.start();
    do {
        for (const QString& id : RunTool("xdotool", {"search", "--onlyvisible", "--name", "^Nocteva( |$)"})
                                     .split('\n', Qt::SkipEmptyParts))
            RunTool("xdotool", {"windowfocus", id});
        if (IsMainWindow(FocusedWindowName())) {
            QThread::msleep(300);
            return true;
        }
        QThread::msleep(100);
    } while (timer.elapsed() < 20000);
    return false;
}

void Keys(const QStringList& keys)
{
    for (const QString& key : keys) {
        RunTool("xdotool", {"key", "--clearmodifiers", key});
        QThread::msleep(200);
    }
}

void Type(const QString& text)
{
    RunTool("xdotool", {"type", "--delay", "20", text});
    QThread::msleep(200);
}

class EditorProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GXvfb->Skip().empty())
            GTEST_SKIP() << GXvfb->Skip();
        ASSERT_TRUE(FDir.isValid());
    }

    void TearDown() override
    {
        if (FEditor.state() != QProcess::NotRunning) {
            FEditor.kill();
            FEditor.waitForFinished(5000);
        }
    }

    QString Picture(const QString& name, const QColor& colour)
    {
        QImage image(800, 600, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = FDir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Opens a dialog through a menu (ALT+LETTER, then the item's letter),
    // types the file name into it and confirms.
    void FileThroughMenu(const QString& menu, const QString& item, const QString& fileName)
    {
        ASSERT_TRUE(FocusMainWindow());
        Keys({"alt+" + menu, item});
        ASSERT_TRUE(WaitForFocus([](const QString& name) { return !name.isEmpty() && !IsMainWindow(name); }))
            << "no dialog came for " << fileName.toStdString();
        Keys({"ctrl+a"});
        Type(fileName);
        Keys({"Return"});
    }

    QTemporaryDir FDir;
    QProcess FEditor;
};

TEST_F(EditorProgramTest, ANewProjectWithTwoPicturesIsSavedAndBuiltAndPlays)
{
    const QString red = Picture("red.png", QColor(220, 30, 30));
    const QString blue = Picture("blue.png", QColor(30, 40, 220));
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

    // The first start asks for the author's data.
    ASSERT_TRUE(WaitForFocus([](const QString& name) { return name == "NoctevaEditor"; }));
    Keys({"Return"}); // the message
    ASSERT_TRUE(WaitForFocus([](const QString& name) { return name.startsWith("Personal Data"); }));
    Type("Tester");
    Keys({"Return"});

    // File > New: the screensaver settings, confirmed as they are.
    ASSERT_TRUE(FocusMainWindow());
    Keys({"alt+f", "n"});
    ASSERT_TRUE(WaitForFocus([](const QString& name) { return name.startsWith("Screensaver Settings"); }));
    Keys({"Return"});

    FileThroughMenu("e", "p", red);  // Edit > Insert Picture
    FileThroughMenu("e", "p", blue); // after the first
    const QString project = FDir.filePath("Colours.psc");
    FileThroughMenu("f", "s", project); // File > Save: a new project asks where
    const QString scr = FDir.filePath("Colours.scr");
    FileThroughMenu("f", "c", scr); // File > Create Screensaver

    QElapsedTimer timer;
    timer.start();
    while (!(QFile::exists(project) && QFile::exists(scr)) && timer.elapsed() < 20000)
        QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(project));
    ASSERT_TRUE(QFile::exists(scr));

    // File > Quit: nothing unsaved, so nothing is asked.
    ASSERT_TRUE(FocusMainWindow());
    Keys({"alt+f", "q"});
    ASSERT_TRUE(FEditor.waitForFinished(15000));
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

} // namespace
} // namespace nocteva
