// Display modes on a real X server. The program starts its own Xvfb (never the
// display the user runs: DISPLAY is cleared and the toolkit is pointed at the
// new server with -display), gives its screen more sizes and rates through
// RandR, and runs the mode catalogue and the switch against it with the
// toolkit on X11. The server dies with this process, even when it crashes.

#include "core/graphics/ScreenModes.h"
#include "tests/support/TestSandbox.h"
#include "tests/support/XvfbServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines macros (None, Bool, Status) that clash with the above.
#ifdef NOCTEVA_HAVE_XRANDR
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace nocteva {
namespace {

using test::FindXvfb;
using test::TXvfb;

// Why the tests cannot run here (skip), or why setting up failed (failure).
std::string GSkip;
std::string GSetupError;

class ScreenModesXvfbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(GSetupError, "");
        if (!GSkip.empty())
            GTEST_SKIP() << GSkip;
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    }
};

#ifdef NOCTEVA_HAVE_XRANDR
// The test's own connection, to change the server and to ask it what it shows.
Display* GServer = nullptr;
RROutput GOutput = 0;

// Sends what F asks of the test's connection and returns the X error it
// raised, 0 for none. Only around these calls, so that errors of the code
// under test meet the handler the toolkit installed, as in the product.
int GXError = 0;
template <class F>
int XErrorOf(F f)
{
    GXError = 0;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) {
        GXError = e->error_code;
        return 0;
    });
    f();
    XSync(GServer, False);
    XSetErrorHandler(previous);
    return GXError;
}

// The sizes Xvfb gets beside its 1600x1200 screen; totals chosen so that the
// rate comes out whole: clock = htotal * vtotal * rate.
struct TExtraMode {
    const char* Name;
    unsigned Width, Height, HTotal, VTotal, Rate;
    RRMode Id;
};
TExtraMode GExtraModes[] = {
    {"800x600_60", 800, 600, 1000, 700, 60, 0},
    {"800x600_75", 800, 600, 1000, 700, 75, 0},
    {"1024x768_75", 1024, 768, 1300, 800, 75, 0},
};

// A server without RandR leaves nothing to test (SKIP); any other trouble is
// an ERROR.
bool PrepareServer(const std::string& name, std::string& skip, std::string& error)
{
    GServer = XOpenDisplay(name.c_str());
    if (!GServer) {
        error = "cannot connect to the Xvfb on " + name;
        return false;
    }
    int major = 0, minor = 0;
    if (!XRRQueryVersion(GServer, &major, &minor) || major * 100 + minor < 102) {
        skip = "this Xvfb offers no RandR 1.2: display modes cannot be switched, nothing to test on X11";
        return false;
    }
    const Window root = DefaultRootWindow(GServer);
    XRRScreenResources* resources = XRRGetScreenResources(GServer, root);
    if (!resources || resources->noutput < 1) {
        if (resources)
            XRRFreeScreenResources(resources);
        skip = "this Xvfb has no RandR output: display modes cannot be switched, nothing to test on X11";
        return false;
    }
    GOutput = resources->outputs[0];
    XRRFreeScreenResources(resources);
    const int refused = XErrorOf([root] {
        for (TExtraMode& m : GExtraModes) {
            XRRModeInfo info{};
            info.width = m.Width;
            info.height = m.Height;
            info.hTotal = m.HTotal;
            info.vTotal = m.VTotal;
            info.hSyncStart = info.hSyncEnd = m.Width;
            info.vSyncStart = info.vSyncEnd = m.Height;
            info.dotClock = static_cast<unsigned long>(m.HTotal) * m.VTotal * m.Rate;
            info.name = const_cast<char*>(m.Name);
            info.nameLength = static_cast<unsigned>(std::strlen(m.Name));
            m.Id = XRRCreateMode(GServer, root, &info);
            XRRAddOutputMode(GServer, GOutput, m.Id);
        }
    });
    if (refused) {
        error = "this Xvfb refused the extra modes (X error " + std::to_string(refused) + ")";
        return false;
    }
    return true;
}

struct TServerMode {
    int Width = 0, Height = 0, Rate = -1;
};

// What the server shows now, through the test's own connection.
TServerMode ServerMode()
{
    TServerMode mode;
    XRRScreenConfiguration* config = XRRGetScreenInfo(GServer, DefaultRootWindow(GServer));
    Rotation rotation;
    const SizeID id = XRRConfigCurrentConfiguration(config, &rotation);
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    if (id < count) {
        mode.Width = sizes[id].width;
        mode.Height = sizes[id].height;
        mode.Rate = XRRConfigCurrentRate(config);
    }
    XRRFreeScreenConfigInfo(config);
    return mode;
}

// Switches the server behind the back of the code under test.
void SwitchServer(const TServerMode& target)
{
    const Window root = DefaultRootWindow(GServer);
    XRRScreenConfiguration* config = XRRGetScreenInfo(GServer, root);
    Rotation rotation;
    XRRConfigCurrentConfiguration(config, &rotation);
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    for (int s = 0; s < count; ++s)
        if (sizes[s].width == target.Width && sizes[s].height == target.Height)
            XRRSetScreenConfigAndRate(GServer, config, root, s, rotation, static_cast<short>(target.Rate), CurrentTime);
    XRRFreeScreenConfigInfo(config);
}

bool operator==(const TServerMode& a, const TServerMode& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.Rate == b.Rate;
}

void PrintTo(const TServerMode& m, std::ostream* os)
{
    *os << m.Width << "x" << m.Height << " at " << m.Rate << " Hz";
}

// The size the toolkit reports, once its own connection has heard of the change.
QSize ToolkitScreenSize(QSize expected)
{
    QElapsedTimer timer;
    timer.start();
    while (QGuiApplication::primaryScreen()->size() != expected && timer.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        usleep(5000);
    }
    return QGuiApplication::primaryScreen()->size();
}

std::string ChangeError(int index)
{
    try {
        ChangeScreenMode(index);
    } catch (const EGraphicException& e) {
        return e.what();
    }
    return {};
}

const TServerMode kScreen{1600, 1200, 0};

TEST_F(ScreenModesXvfbTest, ListsTheServersSizesAndRatesAndFindsTheCurrentMode)
{
    ASSERT_TRUE(DisplayModeSwitchingAvailable());
    const std::vector<std::string> expected = {
        "1600x1200, 32 bit, colored, non interlaced", // Xvfb's own mode has no rate
        "800x600, 32 bit, 60 Hz, colored, non interlaced",
        "800x600, 32 bit, 75 Hz, colored, non interlaced",
        "1024x768, 32 bit, 75 Hz, colored, non interlaced",
    };
    EXPECT_EQ(ScreenModes().Strings, expected);

    const TDisplayMode current = GetScreenMode(-1);
    EXPECT_EQ(TServerMode({current.Width, current.Height, current.Frequency}), kScreen);
    EXPECT_EQ(current.BitsPerPixel, 32);
    int index = -1;
    EXPECT_TRUE(FindScreenMode(1600, 1200, index));
    EXPECT_EQ(index, 0);
    // 800x600 exists, but not at the rate in force.
    EXPECT_FALSE(FindScreenMode(800, 600, index));
    EXPECT_FALSE(FindScreenMode(1920, 1080, index));
}

TEST_F(ScreenModesXvfbTest, SwitchesToTheCurrentModeAndRefusesModesBeyondTheList)
{
    EXPECT_EQ(ChangeError(0), "");
    EXPECT_EQ(ServerMode(), kScreen);
    EXPECT_EQ(ChangeError(ScreenModes().Count()), "ChangeScreenMode : Screen mode not available");
    EXPECT_EQ(ChangeError(1000), "ChangeScreenMode : Screen mode not available");
    EXPECT_EQ(ChangeError(-1), "");
    EXPECT_EQ(ServerMode(), kScreen);
}

TEST_F(ScreenModesXvfbTest, SwitchesToOtherSizesAndBackToTheFirstMode)
{
    ASSERT_EQ(ScreenModes().Count(), 4);
    ASSERT_EQ(ChangeError(2), "");
    EXPECT_EQ(ServerMode(), TServerMode({800, 600, 75}));
    EXPECT_EQ(ToolkitScreenSize({800, 600}), QSize(800, 600));
    const TDisplayMode current = GetScreenMode(-1);
    EXPECT_EQ(TServerMode({current.Width, current.Height, current.Frequency}), TServerMode({800, 600, 75}));

    // The search now matches the rate in force.
    int index = -1;
    EXPECT_TRUE(FindScreenMode(1024, 768, index));
    EXPECT_EQ(index, 3);
    ASSERT_EQ(ChangeError(index), "");
    EXPECT_EQ(ServerMode(), TServerMode({1024, 768, 75}));

    // Back to the mode before the first switch, not the one before the last.
    ASSERT_EQ(ChangeError(-1), "");
    EXPECT_EQ(ServerMode(), kScreen);
    EXPECT_EQ(ToolkitScreenSize({1600, 1200}), QSize(1600, 1200));
    EXPECT_EQ(ChangeError(-1), ""); // nothing left to restore
}

// The last two take modes away from the server and give them back in
// another order: they run after the others.
TEST_F(ScreenModesXvfbTest, ModesTheServerNoLongerOffersFailWithoutSwitchingElsewhere)
{
    ASSERT_EQ(ScreenModes().Count(), 4); // made while the server still had them
    // Without 800x600 the server's size 1 is 1024x768 (at 75 Hz).
    ASSERT_EQ(XErrorOf([] {
                  XRRDeleteOutputMode(GServer, GOutput, GExtraModes[0].Id);
                  XRRDeleteOutputMode(GServer, GOutput, GExtraModes[1].Id);
              }),
              0);

    EXPECT_EQ(ChangeError(1), "ChangeScreenMode : Screen mode could not be changed");
    EXPECT_EQ(ChangeError(2), "ChangeScreenMode : Screen mode could not be changed");
    EXPECT_EQ(ServerMode(), kScreen);
    // The mode that is still there is found by what it is.
    EXPECT_EQ(ChangeError(3), "");
    EXPECT_EQ(ServerMode(), TServerMode({1024, 768, 75}));
    EXPECT_EQ(ChangeError(-1), "");
    EXPECT_EQ(ServerMode(), kScreen);

    XErrorOf([] {
        XRRAddOutputMode(GServer, GOutput, GExtraModes[0].Id);
        XRRAddOutputMode(GServer, GOutput, GExtraModes[1].Id);
    });
}

TEST_F(ScreenModesXvfbTest, RestoringFailsWhileTheFirstModeIsGoneAndWorksOnceItIsBack)
{
    // The mode in force before the program's first switch is 1024x768.
    SwitchServer({1024, 768, 75});
    ASSERT_EQ(ServerMode(), TServerMode({1024, 768, 75}));
    ASSERT_EQ(ChangeError(1), ""); // 800x600 at 60 Hz
    ASSERT_EQ(XErrorOf([] { XRRDeleteOutputMode(GServer, GOutput, GExtraModes[2].Id); }), 0);

    EXPECT_EQ(ChangeError(-1), "ChangeScreenMode : Screen mode could not be changed to default mode");
    EXPECT_EQ(ServerMode(), TServerMode({800, 600, 60}));

    XErrorOf([] { XRRAddOutputMode(GServer, GOutput, GExtraModes[2].Id); });
    EXPECT_EQ(ChangeError(-1), "");
    EXPECT_EQ(ServerMode(), TServerMode({1024, 768, 75}));
    SwitchServer(kScreen);
}
#else
TEST_F(ScreenModesXvfbTest, NeedsRandR) {}
#endif

} // namespace
} // namespace nocteva

int main(int argc, char** argv)
{
    const nocteva::test::TTestSandbox sandbox("graphics_xrandr_tests");
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    using namespace nocteva;
#ifndef NOCTEVA_HAVE_XRANDR
    GSetupError = "built without RandR (libxrandr-dev; scripts/install-deps.sh installs it): display modes cannot "
                  "be switched";
    return RUN_ALL_TESTS();
#else
    const std::string program = FindXvfb();
    if (program.empty()) {
        GSetupError = "Xvfb is not installed (package xvfb; scripts/install-deps.sh installs it): the X11 "
                      "display-mode tests need an X server of their own";
        return RUN_ALL_TESTS();
    }
    // Static, so that exit() from within a library still stops the server, and
    // only after the display-mode code has closed its connection at exit.
    static TXvfb xvfb;
    if (!xvfb.Start(program, GSetupError) || !PrepareServer(xvfb.Name(), GSkip, GSetupError))
        return RUN_ALL_TESTS();

    // Nothing in this process may reach the user's display.
    unsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::string display = xvfb.Name();
    std::vector<char*> args = {argv[0], const_cast<char*>("-display"), display.data(), nullptr};
    int count = 3;
    int result;
    {
        QGuiApplication app(count, args.data());
        result = RUN_ALL_TESTS();
    }
    XCloseDisplay(GServer);
    return result;
#endif
}
