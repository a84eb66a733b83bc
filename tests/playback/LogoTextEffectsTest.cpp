// The arithmetic of the logo, the flying text and the scroll text without a
// window: weights, the flight area, the scale effect, the scroll band and
// the scroll offset.

#include "core/playback/LogoTextEffects.h"

#include <gtest/gtest.h>

using namespace nocteva;

TEST(LogoTextEffects, WeightFollowsTransparencyAndFadeIn)
{
    struct Case {
        std::int32_t transparency;
        bool fadeIn;
        std::int32_t elapsed, duration;
        int weight;
    };
    for (const Case c : {
             Case{0, false, 500, 1000, 255}, Case{100, false, 500, 1000, 0}, Case{50, false, 0, 1000, 128},
             // fading in from invisible to the base weight
             Case{0, true, 0, 1000, 0}, Case{0, true, 500, 1000, 127}, Case{0, true, 1000, 1000, 255},
             Case{50, true, 500, 1000, 64}, Case{0, true, 300, 0, 255},
             // percentages from damaged data stay within 0 .. 100
             Case{150, false, 0, 1000, 0}, Case{-20, false, 0, 1000, 255},
             // an hour-long fade: Base x Elapsed leaves no 32-bit room problem
             Case{0, true, 1'800'000'000, 2'000'000'000, 229},
         })
        EXPECT_EQ(ObjectWeight(c.transparency, c.fadeIn, c.elapsed, c.duration), c.weight)
            << c.transparency << "% fade " << c.fadeIn << " at " << c.elapsed << " of " << c.duration;
    EXPECT_FALSE(DrawsBlended(0, false));
    EXPECT_TRUE(DrawsBlended(1, false));
    EXPECT_TRUE(DrawsBlended(0, true));
}

TEST(LogoTextEffects, FlightAreaHasATextSizedMarginOfAtMostHalfTheFrame)
{
    struct Case {
        TPoint text;
        TFlightArea area;
    };
    for (const Case& c : {
             Case{{300, 40}, {1240, 560, {300, 40}}},
             Case{{1000, 40}, {1280, 560, {320, 40}}},
             Case{{0, 0}, {640, 480, {0, 0}}},
             Case{{5000, 5000}, {1280, 960, {320, 240}}},
         })
        EXPECT_EQ(FlightArea(c.text, 640, 480), c.area) << c.text.X << " x " << c.text.Y;
    // The box is at most twice the frame.
    EXPECT_EQ(ClampedTextSize({2000, 100}, 640, 480), (TPoint{1280, 100}));
    EXPECT_EQ(ClampedTextSize({300, 4000}, 640, 480), (TPoint{300, 960}));
}

TEST(LogoTextEffects, ScaleGrowsToThePercentageAndBack)
{
    using M = TTextScaleFXMode;
    struct Case {
        M mode;
        std::int32_t percent, repeat, elapsed, duration;
        int expected;
    };
    for (const Case c : {
             // grows to 200 % over one period of 10001 ms and starts again
             Case{M::ftsmNormal, 200, 0, 0, 10000, 100}, Case{M::ftsmNormal, 200, 0, 4950, 10000, 149},
             Case{M::ftsmNormal, 200, 0, 10000, 10000, 199},
             Case{M::ftsmNormal, 200, 1, 5000, 10000, 199}, Case{M::ftsmNormal, 200, 1, 5001, 10000, 100},
             // up in the first half (P = 5001), down in the second
             Case{M::ftsmPingPong, 200, 0, 2500, 10000, 149}, Case{M::ftsmPingPong, 200, 0, 5001, 10000, 200},
             Case{M::ftsmPingPong, 200, 0, 7500, 10000, 150}, Case{M::ftsmPingPong, 200, 0, 10000, 10000, 100},
             // shrinking, truncated toward zero
             Case{M::ftsmNormal, 50, 0, 5000, 10000, 76},
             Case{M::ftsmNormal, 100, 3, 1234, 10000, 100},
             // a repeat count below 0 (damaged data) counts as none: no division by zero
             Case{M::ftsmNormal, 200, -1, 4950, 10000, 149}, Case{M::ftsmPingPong, 200, -1, 2500, 10000, 149},
             Case{static_cast<M>(7), 200, 0, 4950, 10000, 100},
             // without a duration the period is one millisecond
             Case{M::ftsmNormal, 200, 0, 0, 0, 100},
         })
        EXPECT_EQ(ScalePercent(c.mode, c.percent, c.repeat, c.elapsed, c.duration), c.expected)
            << static_cast<int>(c.mode) << " " << c.percent << "% x" << c.repeat + 1 << " at " << c.elapsed;
    EXPECT_EQ(ScaledFontHeight(-96, 149), -143);
    EXPECT_EQ(ScaledFontHeight(20, 150), 30);
    EXPECT_EQ(ScaledFontHeight(-96, 100), -96);
}

TEST(LogoTextEffects, LinesAlignInTheirBox)
{
    EXPECT_EQ(AlignedOffset(THorizontalAlignment::haLeft, 300, 101), 0);
    EXPECT_EQ(AlignedOffset(THorizontalAlignment::haCenter, 300, 101), 99);
    EXPECT_EQ(AlignedOffset(THorizontalAlignment::haRight, 300, 101), 199);
}

TEST(LogoTextEffects, AHorizontalScrollTextIsOneLine)
{
    using S = TScrollTextStyle;
    EXPECT_EQ(ScrollTextLines("Hello\r\nWorld", S::stsCharByCharHorizontal), "Hello World");
    EXPECT_EQ(ScrollTextLines("a\nb\rc\r\n\r\nd", S::stsCharByCharHorizontal), "a b c  d");
    EXPECT_EQ(ScrollTextLines("Hello\r\nWorld", S::stsLineByLineVertical), "Hello\r\nWorld");
}

TEST(LogoTextEffects, ScrollTextTravelsFromEdgeToEdgeInItsBand)
{
    using S = TScrollTextStyle;
    // A line 400 pixels wide (401 inclusive) across 640: 1041 pixels, and at
    // half time it starts at 640 - 520.
    const TPoint line{400, 30};
    EXPECT_EQ(ScrollDistance(line, S::stsCharByCharHorizontal, 640, 480), 1041);
    EXPECT_EQ(ScrollOffset(5000, 10000, 1041), 520);
    EXPECT_EQ(ScrollTextOrigin(S::stsCharByCharHorizontal, 520, 100, 640, 480), (TPoint{120, 100}));
    EXPECT_EQ(ScrollTextOrigin(S::stsCharByCharHorizontal, 0, 100, 640, 480), (TPoint{640, 100}));
    // Without a duration the text is past the far edge at once.
    EXPECT_EQ(ScrollOffset(0, 0, 1041), 1041);
    EXPECT_EQ(ScrollTextOrigin(S::stsCharByCharHorizontal, 1041, 100, 640, 480).X, -401);
    // A long text over a long time: the product leaves 32 bits.
    EXPECT_EQ(ScrollOffset(3'000'000, 6'000'000, 1'000'000), 500'000);

    // The block of lines from below the frame to above it.
    const TPoint block{200, 900};
    EXPECT_EQ(ScrollDistance(block, S::stsLineByLineVertical, 640, 480), 1381);
    EXPECT_EQ(ScrollTextOrigin(S::stsLineByLineVertical, 690, 100, 640, 480), (TPoint{100, -210}));

    struct Case {
        TPoint extent;
        std::int32_t position;
        S style;
        TRect unclamped, band;
    };
    for (const Case& c : {
             Case{line, 100, S::stsCharByCharHorizontal, {0, 100, 400, 130}, {0, 100, 639, 130}},
             // cut at the top edge
             Case{line, -10, S::stsCharByCharHorizontal, {0, -10, 400, 20}, {0, 0, 639, 20}},
             // beyond the frame: the band collapses onto the last row
             Case{line, 2000, S::stsCharByCharHorizontal, {0, 2000, 400, 2030}, {0, 479, 639, 479}},
             // a line wider than the frame
             Case{{2000, 30}, 0, S::stsCharByCharHorizontal, {0, 0, 2000, 30}, {0, 0, 639, 30}},
             Case{block, 100, S::stsLineByLineVertical, {100, 0, 300, 900}, {100, 0, 300, 479}},
             Case{block, 600, S::stsLineByLineVertical, {600, 0, 800, 900}, {600, 0, 639, 479}},
             Case{block, 700, S::stsLineByLineVertical, {700, 0, 900, 900}, {639, 0, 639, 479}},
         }) {
        EXPECT_EQ(ScrollTextRect(c.extent, c.position, c.style, 640, 480, false), c.unclamped) << c.position;
        EXPECT_EQ(ScrollBand(c.extent, c.position, c.style, 640, 480), c.band) << c.position;
    }
}
