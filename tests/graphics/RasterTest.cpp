/*
 * Exercises TDIBRaster, a buffer of 32-bit pixels whose canvas draws into the same memory, and the
 * free rectangle, colour and point helpers beside it. Rectangles are inclusive on every edge, so
 * {0, 0, 3, 3} covers a 4 × 4 raster. Most routines first clamp their rectangle or offset into the
 * raster, and they do nothing on an inverted rectangle or an empty raster. Two helpers build the
 * expectations: PixelsNot lists the pixels that differ from a background, and FillIndexed gives
 * each pixel a distinct value so that copies can be checked by position.
 */
#include "core/graphics/DIBRaster.h"
#include "core/platform/DrawingSurface.h"

#include <gtest/gtest.h>

#include <vector>

namespace nocteva {
namespace {

// Pixels of a raster that differ from the given colour, as points.
std::vector<TPoint> PixelsNot(const TDIBRaster& r, std::uint32_t color)
{
    std::vector<TPoint> out;
    // Row-major scan, so points come out ordered by Y then X, and the expected vectors below
    // follow that order.
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (r.Pixel(x, y) != color)
                out.push_back({x, y});
    return out;
}

void FillIndexed(TDIBRaster& r)
{
    // Each pixel gets its index in Bits(), so every value differs and a misplaced copy shows up.
    for (std::size_t i = 0; i < r.PixelCount(); ++i)
        r.Bits()[i] = static_cast<std::uint32_t>(i);
}

TEST(DIBRasterTest, SizesAreRoundedUpToEven)
{
    TDIBRaster r(101, 75);
    // 101 rounds up to 102 and 75 to 76.
    EXPECT_EQ(r.Width(), 102);
    EXPECT_EQ(r.Height(), 76);
    // Bounds cover the rounded size inclusively: the last column is 101, one past the requested
    // width.
    EXPECT_EQ(r.BoundsRect(), (TRect{0, 0, 101, 75}));
    EXPECT_EQ(r.MaxPoint(), (TPoint{101, 75}));
    ASSERT_NE(r.Canvas(), nullptr);
    EXPECT_EQ(r.Canvas()->Image().bits(), reinterpret_cast<uchar*>(r.Bits())); // the canvas is the raster's memory
    // A new raster starts all zero.
    EXPECT_TRUE(PixelsNot(r, 0).empty());
}

TEST(DIBRasterTest, RasterWithoutAreaHasNoPixelsAndIgnoresEveryRoutine)
{
    // A zero or negative size on either axis gives an empty raster with no canvas. Every routine
    // below must leave it alone and must not write into the 4 × 4 partner, which stays zero.
    for (auto [w, h] : {std::pair{0, 10}, {-3, 10}, {10, -1}, {0, 0}}) {
        TDIBRaster r(w, h);
        EXPECT_EQ(r.Width(), 0);
        EXPECT_EQ(r.Height(), 0);
        EXPECT_EQ(r.Canvas(), nullptr);
        TDIBRaster other(4, 4);
        r.Clear(1);
        r.FillRect({0, 0, 3, 3}, 1);
        r.Fade(1);
        r.PlotStar(1, 1, 0xFFFFFF);
        r.CopyTo(other);
        other.CopyTo(r);
        r.GrabFrom(other, 0, 0);
        other.PasteTo(r, 0, 0);
        EXPECT_TRUE(PixelsNot(other, 0).empty());
    }
}

TEST(DIBRasterTest, FillRectClampsIntoTheRaster)
{
    struct Case {
        TRect r;
        std::vector<TPoint> filled;
    };
    const Case cases[] = {
        {{-10, -10, -5, -5}, {{0, 0}}},          // wholly outside: collapses onto the corner
        {{2, 3, 9, 9}, {{2, 3}, {3, 3}}},        // reaches beyond: the inside part
        {{3, 0, 2, 3}, {}},                      // inverted: empty
        {{10, 1, 12, 1}, {{3, 1}}},              // right of the raster: the last column
        {{6, 1, 5, 2}, {}},                      // inverted and outside: stays empty, no edge column
        {{1, -2, 2, -4}, {}},                    // inverted above the raster: no top row
        {{0, 0, -1, 2}, {}},                     // inverted across the left edge: no first column
    };
    // Each case uses a fresh zeroed 4 × 4 raster. A rectangle that is not inverted has each edge
    // clamped to 0..3, so {2, 3, 9, 9} becomes {2, 3, 3, 3}, which is two pixels.
    for (const Case& c : cases) {
        TDIBRaster r(4, 4);
        r.FillRect(c.r, 7);
        EXPECT_EQ(PixelsNot(r, 0), c.filled) << c.r.Left << "," << c.r.Top;
    }
}

TEST(DIBRasterTest, ClampRectCollapsesOntoTheNearestEdge)
{
    const TRect bounds{0, 0, 9, 9};
    struct Case {
        TRect in, out;
    };
    // Each edge is clamped into bounds, so {12, 12, 15, 15} collapses to the corner {9, 9, 9, 9}.
    // Inverted rectangles come back untouched, even when they lie outside.
    for (const Case& c : {Case{{-5, 2, 20, 4}, {0, 2, 9, 4}}, Case{{12, 12, 15, 15}, {9, 9, 9, 9}},
                          Case{{5, 5, 2, 2}, {5, 5, 2, 2}}, Case{{-3, -3, -1, 4}, {0, 0, 0, 4}},
                          Case{{12, 3, 11, 5}, {12, 3, 11, 5}}, Case{{3, -2, 6, -4}, {3, -2, 6, -4}}}) {
        TRect r = c.in;
        ClampRect(r, bounds);
        EXPECT_EQ(r, c.out);
    }
}

TEST(DIBRasterTest, FitRectLetterboxes)
{
    struct Case {
        TRect r, bounds, out;
    };
    // r is scaled to the largest size with its own ratio that fits bounds, then centred on the
    // other axis. For example, 200 × 100 into 100 × 100 gives 100 × 50, with top (100 − 50) / 2 =
    // 25 and bottom 25 + 50 − 1 = 74.
    for (const Case& c : {
             Case{{0, 0, 199, 99}, {0, 0, 99, 99}, {0, 25, 99, 74}},       // wide into square
             Case{{0, 0, 99, 199}, {0, 0, 99, 99}, {25, 0, 74, 99}},       // tall into square
             Case{{5, 5, 104, 104}, {10, 20, 209, 119}, {60, 20, 159, 119}}, // square into wide, offset bounds
             Case{{0, 0, 2, 1}, {0, 0, 9, 9}, {0, 2, 9, 7}},                // 10 x 6 (2 * 10 div 3), top (10 - 6) div 2
         }) {
        TRect r = c.r;
        FitRect(r, c.bounds);
        EXPECT_EQ(r, c.out);
    }
    TRect empty{5, 5, 4, 9};
    FitRect(empty, {0, 0, 9, 9});
    EXPECT_EQ(empty, (TRect{5, 5, 4, 9})); // no area, no ratio: unchanged
}

TEST(DIBRasterTest, FadeDarkensEachChannelAndClearsTheFourthByte)
{
    struct Case {
        int shift;
        std::uint32_t in, out;
    };
    // By the expected values, each channel c becomes c · (2^s − 1) / 2^s rounded down, and shifts
    // above 8 act as 8. Shift 2 turns 0xFF into 765 / 4 = 191 = 0xBF and 0x04 into 3. A shift of
    // zero or less gives black.
    for (const Case& c : {Case{1, 0x00FF8001, 0x007F4000}, Case{0, 0xFFFFFFFF, 0x00000000},
                          Case{2, 0x00FF0004, 0x00BF0003}, Case{3, 0xAA808008, 0x00707007},
                          Case{8, 0x00FF0100, 0x00FE0000}, Case{12, 0x00FF0100, 0x00FE0000},
                          Case{-1, 0x00FFFFFF, 0x00000000}}) {
        TDIBRaster r(2, 2);
        r.Clear(c.in);
        r.Fade(c.shift);
        EXPECT_TRUE(PixelsNot(r, c.out).empty()) << "shift " << c.shift;
    }
}

TEST(DIBRasterTest, PlotStarAddsHalfAndQuartersInsideOnly)
{
    TDIBRaster r(4, 4);
    r.Clear(0x00101010);
    // The centre gets the colour shifted right by 1, added per channel: 0x10 + 0x80 / 2 = 0x50, so
    // 0x00101010 becomes 0x00503020. The four neighbours get the colour shifted by 2, which gives
    // 0x00302018.
    r.PlotStar(1, 1, 0x00804020);
    EXPECT_EQ(r.Pixel(1, 1), 0x00503020u);
    for (TPoint p : {TPoint{0, 1}, TPoint{2, 1}, TPoint{1, 0}, TPoint{1, 2}})
        EXPECT_EQ(r.Pixel(p.X, p.Y), 0x00302018u);
    // Diagonals stay untouched: only the centre and its four neighbours change.
    EXPECT_EQ(PixelsNot(r, 0x00101010).size(), 5u);

    TDIBRaster edge(4, 4);
    // Each of these centres has one neighbour outside the raster, and then no pixel of the star is
    // drawn at all.
    for (TPoint p : {TPoint{0, 2}, TPoint{2, 3}, TPoint{3, 1}, TPoint{1, 0}})
        edge.PlotStar(p.X, p.Y, 0x00FFFFFF);
    EXPECT_TRUE(PixelsNot(edge, 0).empty());
}

TEST(DIBRasterTest, AddShiftedColorSaturatesPerChannel)
{
    // Each channel adds the second colour shifted right and is capped at 0xFF, so 0xF0 + 0x7F
    // saturates.
    EXPECT_EQ(AddShiftedColor(0x00F0F0F0, 0x00FFFFFF, 1), 0x00FFFFFFu);
    EXPECT_EQ(AddShiftedColor(0x00102030, 0x00804020, 2), 0x00303038u);
    // The first colour's fourth byte is dropped from the result.
    EXPECT_EQ(AddShiftedColor(0xFF000000, 0x00000000, 0), 0x00000000u);
}

TEST(DIBRasterTest, ColorToPixelSwapsRedAndBlue)
{
    // Bytes 0 and 2 swap and the fourth byte is cleared.
    EXPECT_EQ(ColorToPixel(0x00123456), 0x00563412u);
    EXPECT_EQ(ColorToPixel(0xFF0000FF), 0x00FF0000u);
}

TEST(DIBRasterTest, GrabFromAndPasteToCopyTheOverlapOnly)
{
    TDIBRaster source(8, 4);
    FillIndexed(source);
    TDIBRaster r(8, 4);
    r.Clear(0xEEEE);
    // GrabFrom reads the source from the given offset into this raster's origin, so pixel x takes
    // source pixel x − 5. Pixels with no source keep their old value.
    r.GrabFrom(source, -5, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(r.Pixel(x, y), 0xEEEEu);
        for (int x = 5; x < 8; ++x)
            EXPECT_EQ(r.Pixel(x, y), source.Pixel(x - 5, y));
    }
    r.GrabFrom(source, 6, 3); // one row, two columns overlap
    EXPECT_EQ(r.Pixel(0, 0), source.Pixel(6, 3));
    EXPECT_EQ(r.Pixel(1, 0), source.Pixel(7, 3));
    EXPECT_EQ(r.Pixel(2, 0), 0xEEEEu);

    TDIBRaster small(2, 2);
    small.Clear(5);
    TDIBRaster dest(4, 4);
    // PasteTo places this raster's origin at (3, −1) in the destination, so only its pixel (0, 1)
    // lands, at (3, 0).
    small.PasteTo(dest, 3, -1);
    EXPECT_EQ(PixelsNot(dest, 0), (std::vector<TPoint>{{3, 0}}));
    // A raster placed wholly outside changes nothing.
    small.PasteTo(dest, 40, 40);
    EXPECT_EQ(PixelsNot(dest, 0).size(), 1u);
}

TEST(DIBRasterTest, CopiesStayInsideBothRasters)
{
    TDIBRaster a(6, 4);
    FillIndexed(a);
    TDIBRaster same(6, 4);
    a.CopyTo(same);
    EXPECT_EQ(std::vector<std::uint32_t>(same.Bits(), same.Bits() + 24), std::vector<std::uint32_t>(a.Bits(), a.Bits() + 24));

    TDIBRaster part(6, 4);
    // The rectangle is clamped to {4, 2, 5, 3} and copied at the same coordinates.
    a.CopyRectTo(part, {4, 2, 10, 10});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(part.Pixel(x, y), (x >= 4 && y >= 2) ? a.Pixel(x, y) : 0u);
    // Inverted rectangles copy nothing, wherever they lie.
    TDIBRaster none(6, 4);
    for (TRect r : {TRect{8, 1, 7, 2}, TRect{1, -1, 3, -3}, TRect{0, 0, -1, 3}})
        a.CopyRectTo(none, r);
    EXPECT_TRUE(PixelsNot(none, 0).empty());

    // A destination of another size gets the part both share, row by row.
    TDIBRaster smaller(4, 2);
    a.CopyTo(smaller);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(smaller.Pixel(x, y), a.Pixel(x, y));
    TDIBRaster larger(8, 6);
    a.CopyRectTo(larger, a.BoundsRect());
    EXPECT_EQ(larger.Pixel(5, 3), a.Pixel(5, 3));
    // Column 6 lies beyond a, so it stays zero.
    EXPECT_EQ(larger.Pixel(6, 0), 0u);
}

TEST(DIBRasterTest, FillCheckerUsesWholeCellsFromTheTopLeft)
{
    TDIBRaster r(8, 6);
    // The rectangle {1, 1, 5, 3} is 5 × 3 inclusive. Cells start at its top-left, and the first
    // colour takes the cells whose column plus row is even.
    r.FillChecker({1, 1, 5, 3}, 2, 2, 0xE, 0xD);
    // Three cell columns (5 / 2 rounded up) and two rows; the last ones reach beyond.
    const char* expected[] = {
        "........",
        ".EEDDEE.",
        ".EEDDEE.",
        ".DDEEDD.",
        ".DDEEDD.",
        "........",
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const char c = expected[y][x];
            EXPECT_EQ(r.Pixel(x, y), c == '.' ? 0u : c == 'E' ? 0xEu : 0xDu) << x << "," << y;
        }
    r.FillChecker({0, 0, 7, 5}, 0, 2, 1, 2); // no cell size: nothing
    EXPECT_EQ(r.Pixel(0, 0), 0u);
}

TEST(GeometryTest, PointRoutines)
{
    EXPECT_TRUE(PointInsideRect({5, 5}, {0, 0, 10, 10}));
    // Points on any edge count as outside, unlike the inclusive rectangles of the raster routines.
    for (TPoint p : {TPoint{0, 5}, TPoint{10, 5}, TPoint{5, 0}, TPoint{5, 10}})
        EXPECT_FALSE(PointInsideRect(p, {0, 0, 10, 10}));
    EXPECT_EQ(ClampPoint({-4, 20}, {0, 0, 9, 9}), (TPoint{0, 9}));
    // Division truncates toward zero.
    EXPECT_EQ(PointDiv({7, -7}, 2), (TPoint{3, -3}));
    EXPECT_EQ(PointAdd({1, 2}, {3, 4}), (TPoint{4, 6}));
    EXPECT_EQ(PointSub({1, 2}, {3, 4}), (TPoint{-2, -2}));
    EXPECT_EQ(PointDistanceSquared({0, 0}, {3, 4}), 25);
    EXPECT_EQ(PointDistance({0, 0}, {3, 5}), 5); // sqrt(34) truncated
    // 100000 squared exceeds int32, so the result is 64-bit.
    EXPECT_EQ(PointDistanceSquared({-50000, 0}, {50000, 0}), 10000000000LL);

    const TPoint pts[] = {{10, 10}, {0, 0}, {4, 4}, {-4, -4}};
    EXPECT_EQ(NearestPointIndex({1, 1}, pts, 4), 1);
    // Both points are at squared distance 32 from the origin.
    EXPECT_EQ(NearestPointIndex({0, 0}, pts + 2, 2), 0); // a tie: the lower index
    EXPECT_EQ(NearestPointIndex({9, 9}, pts, 1), 0);
    // An empty list yields 0.
    EXPECT_EQ(NearestPointIndex({9, 9}, pts, 0), 0);
}

TEST(GeometryTest, DistanceToSegment)
{
    struct Case {
        TPoint a, b, p;
        int d;
    };
    for (const Case& c : {
             // The distance is measured to the nearest point of the segment and truncated.
             Case{{0, 0}, {0, 100}, {30, 50}, 30},     // vertical
             Case{{0, 0}, {100, 0}, {50, -20}, 20},    // horizontal
             Case{{0, 0}, {100, 0}, {130, 40}, 50},    // beyond the end: distance to B
             Case{{0, 0}, {100, 100}, {0, 100}, 70},   // foot (50, 50): sqrt(5000) = 70.7
             Case{{0, 0}, {100, 100}, {-30, -40}, 50}, // before A
         }) {
        EXPECT_EQ(DistanceToSegment(c.a, c.b, c.p), c.d) << c.p.X << "," << c.p.Y;
    }
}

TEST(GeometryTest, LerpRoundTruncates)
{
    // 10 × 0.27 = 2.7, which is truncated to 2.
    EXPECT_EQ(LerpRound(0, 10, 0.27f), 2);
    EXPECT_EQ(LerpRound(4, 1, 0.5f), 2);  // 2.5 toward zero
    EXPECT_EQ(LerpRound(0, -5, 0.5f), -2); // -2.5 toward zero
    EXPECT_EQ(LerpRound(7, 100, 0.0f), 7);
    // Ends at the limits of the range: the difference is taken without
    // overflow (-2^31 + 2^31, not a wrapped difference).
    EXPECT_EQ(LerpRound(INT32_MIN, 24, 1.0f), 0);
    // With t of 0 the first end comes back exactly, even when the other end is INT32_MIN.
    EXPECT_EQ(LerpRound(24, INT32_MIN, 0.0f), 24);
}

} // namespace
} // namespace nocteva
