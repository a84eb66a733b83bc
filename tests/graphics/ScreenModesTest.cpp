/*
 * Checks how screen modes are written as text, how a list is built from raw modes and searched by
 * size, and what the offscreen platform reports. The first two tests use plain data only. The
 * third reads the live platform and skips itself on any other.
 */
#include "core/graphics/ScreenModes.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace nocteva {
namespace {

// Fills only the fields the tests compare. With no flags given, the text reads colored, non
// interlaced.
TDisplayMode Mode(int w, int h, int bpp, int hz, std::uint32_t flags = 0)
{
    TDisplayMode m;
    m.Width = w;
    m.Height = h;
    m.BitsPerPixel = bpp;
    m.Frequency = hz;
    m.DisplayFlags = flags;
    return m;
}

TEST(ScreenModesTest, ModeTexts)
{
    EXPECT_EQ(ScreenModeText(Mode(1024, 768, 32, 75)), "1024x768, 32 bit, 75 Hz, colored, non interlaced");
    // With a frequency of 0 the rate part is dropped from the text.
    EXPECT_EQ(ScreenModeText(Mode(640, 480, 8, 0)), "640x480, 8 bit, colored, non interlaced");
    EXPECT_EQ(ScreenModeText(Mode(800, 600, 16, 60, dmGrayscale | dmInterlaced)),
              "800x600, 16 bit, 60 Hz, grayscaled, interlaced");
}

TEST(ScreenModesTest, ListSkipsTheDefaultMarkerAndFindMatchesTheCurrentDepthAndRate)
{
    const TScreenModeList list = BuildScreenModeList(
        {Mode(640, 480, 32, 1), Mode(640, 480, 16, 60), Mode(640, 480, 32, 75), Mode(640, 480, 32, 60),
         Mode(800, 600, 32, 60)});
    // Five modes give four entries because the 640x480 mode at 1 Hz is left out, so the 16-bit
    // mode lands at index 0.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Strings[0], "640x480, 16 bit, 60 Hz, colored, non interlaced");
    int index = -1;
    // The search takes its depth and rate from the passed mode (32 bit, 60 Hz) and its size from
    // the arguments. At 640x480 it passes over the 75 Hz entry at 1 and finds 2.
    EXPECT_TRUE(FindScreenModeIn(list, Mode(1024, 768, 32, 60), 640, 480, index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(FindScreenModeIn(list, Mode(1024, 768, 32, 60), 800, 600, index));
    EXPECT_EQ(index, 3);
    // No 640x480 entry runs at 85 Hz, so the search fails.
    EXPECT_FALSE(FindScreenModeIn(list, Mode(1024, 768, 32, 85), 640, 480, index));
}

TEST(ScreenModesTest, OffscreenListsTheCurrentModeAndCannotSwitch)
{
    // The offscreen platform offers no switching: one mode, the current one.
    // (On X11 graphics_xrandr_tests checks the switching.)
    if (QGuiApplication::platformName() != "offscreen")
        GTEST_SKIP() << "runs on the offscreen platform, not on " << QGuiApplication::platformName().toStdString();
    ASSERT_FALSE(DisplayModeSwitchingAvailable());
    const TScreenModeList& modes = ScreenModes();
    ASSERT_EQ(modes.Count(), 1);
    const TDisplayMode current = GetScreenMode(-1);
    EXPECT_GT(current.Width, 0);
    EXPECT_EQ(modes.Objects[0].Width, current.Width);
    int index = -1;
    EXPECT_TRUE(FindScreenMode(current.Width, current.Height, index));
    EXPECT_EQ(index, 0);
    try {
        // Index 0 is in the list, yet the switch throws because the platform cannot switch. Index
        // 5, which is out of range, throws the same text.
        ChangeScreenMode(0);
        FAIL() << "switched on a display that cannot switch";
    } catch (const EGraphicException& e) {
        EXPECT_STREQ(e.what(), "ChangeScreenMode : Screen mode not available");
    }
    try {
        ChangeScreenMode(5);
        FAIL();
    } catch (const EGraphicException& e) {
        EXPECT_STREQ(e.what(), "ChangeScreenMode : Screen mode not available");
    }
    EXPECT_NO_THROW(ChangeScreenMode(-1)); // nothing was switched: nothing to restore
}

} // namespace
} // namespace nocteva
