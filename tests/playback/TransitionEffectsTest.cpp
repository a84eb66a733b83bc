// The transitions' arithmetic without a window: weights, tiles, strips,
// visit orders and scroll positions.

#include "core/graphics/AlphaChannel.h"
#include "core/playback/TransitionEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace nocteva;

namespace {

using Visits = std::vector<TPoint>;

// Collects the line-by-line visit as a list of column and row pairs. The last index passed is cx x
// cy - 1, so every tile of the grid is visited. The callback's first argument, the running index,
// is not needed here.
Visits LineByLine(int cx, int cy, TEffectDirection main, TTilingDirection tiling)
{
    Visits v;
    VisitLineByLine(cx, cy, main, tiling, cx * cy - 1, [&](int, int c, int r) { v.push_back({c, r}); });
    return v;
}

// Same as LineByLine, for the spiral order. For a 4 x 3 grid, tiles 0 to 11 are visited.
Visits Spiral(int cx, int cy, TSpiralStart start)
{
    Visits v;
    VisitSpiral(cx, cy, start, cx * cy - 1, [&](int, int c, int r) { v.push_back({c, r}); });
    return v;
}

using Weights = std::vector<std::uint8_t>;

// The weights over W x H after tile Done, set block by block as the frames do.
Weights FromBlocks(const TTilingBlocks& blocks, int cx, int cy, int w, int h, std::uint8_t weight)
{
    // 255 marks a pixel still showing the old picture, as SmoothWeight starts at 255 and falls to
    // 0. Finished blocks go to 0, and the current block is painted last with the given weight.
    TAlphaChannel a(w, h);
    a.Fill(255);
    for (const TTileBlock& b : blocks.Finished)
        a.FillRect(TileBlockRect(b, cx, cy, w, h), 0);
    a.FillRect(TileBlockRect(blocks.Current, cx, cy, w, h), weight);
    // Copies the first w x h bytes of the channel, which the tests compare as the whole raster.
    return Weights(a.Data(), a.Data() + w * h);
}

// The same set tile by tile along a visit, as the timing is designed.
template <class Visit>
Weights FromVisit(Visit&& visit, int cx, int cy, int w, int h, int done, std::uint8_t weight)
{
    TAlphaChannel a(w, h);
    a.Fill(255);
    // The visit runs up to and including tile `done`. With done = 2, tiles 0 and 1 get 0 and tile
    // 2 gets the weight, matching what FromBlocks builds from Finished and Current.
    visit(done, [&](int k, int c, int r) { a.FillRect(TileRect(c, r, cx, cy, w, h), k < done ? 0 : weight); });
    return Weights(a.Data(), a.Data() + w * h);
}

} // namespace

// Half of 255 comes out as 128. A duration of zero or below counts as already over and gives 0,
// whatever the elapsed time.
TEST(TransitionEffects, SmoothWeightFallsLinearlyToTheNewPicture)
{
    struct Case {
        int elapsed, duration, weight;
    };
    for (const Case c : {Case{0, 2000, 255}, Case{1000, 2000, 128}, Case{2000, 2000, 0}, Case{5, 0, 0},
                         Case{0, -3, 0},
                         // long enough that Elapsed x 255 leaves 32 bits
                         Case{10'000'000, 20'000'000, 128}})
        EXPECT_EQ(SmoothWeight(c.elapsed, c.duration), c.weight) << c.elapsed << " of " << c.duration;
}

TEST(TransitionEffects, TileProgressCountsFinishedTilesAndTheWeightOfTheOpeningOne)
{
    // TileProgress(elapsed, duration, count) yields the number of finished tiles and the old
    // picture's weight on the tile now opening. The weight is 255 minus the remainder in the
    // comment below.
    EXPECT_EQ(TileProgress(0, 2000, 4), (TTileProgress{0, 255}));
    // 600 of 2000 over 4 tiles: 1 done; 600 x 1020 div 2000 = 306, 306 mod 255 = 51.
    EXPECT_EQ(TileProgress(600, 2000, 4), (TTileProgress{1, 204}));
    // At the very end the expected result is tile 3 with weight 1, not tile 4 with 0. This matches
    // 4 x 255 - 1 = 1019, which gives 3 finished tiles, remainder 254, and 255 - 254 = 1.
    EXPECT_EQ(TileProgress(2000, 2000, 4), (TTileProgress{3, 1}));
    // 1990 x 1020 div 2000 = 1014, 1014 mod 255 = 249.
    EXPECT_EQ(TileProgress(1990, 2000, 4), (TTileProgress{3, 6}));
    // A grid of 4096 x 4096 tiles: N x 255 does not fit 32 bits.
    EXPECT_EQ(TileProgress(2000, 2000, 4096 * 4096), (TTileProgress{4096 * 4096 - 1, 1}));
    // 4096 x 4096 is 16,777,216 tiles; at half the duration, half of them are done.
    EXPECT_EQ(TileProgress(1000, 2000, 4096 * 4096).Done, 4096 * 4096 / 2);
}

TEST(TransitionEffects, TilesMeetExactlyAndCoverTheRaster)
{
    // Rectangles are inclusive of both edges, so 640 / 8 = 80 gives columns 0 to 79 for tile 0.
    EXPECT_EQ(TileRect(0, 0, 8, 8, 640, 480), (TRect{0, 0, 79, 59}));
    EXPECT_EQ(TileRect(7, 7, 8, 8, 640, 480), (TRect{560, 420, 639, 479}));
    // Shutter strips: 12 over 640 pixels.
    EXPECT_EQ(TileRect(0, 0, 12, 1, 640, 480), (TRect{0, 0, 52, 479}));
    EXPECT_EQ(TileRect(1, 0, 12, 1, 640, 480), (TRect{53, 0, 105, 479}));
    EXPECT_EQ(TileRect(11, 0, 12, 1, 640, 480).Right, 639);
    // Sizes that are no multiple of the count.
    for (int count : {1, 3, 7, 13}) {
        // The left edge the next tile must start at. No gap or overlap may occur between
        // neighbours.
        int next = 0;
        for (int i = 0; i < count; ++i) {
            const TRect r = TileRect(i, i, count, count, 50, 38);
            EXPECT_EQ(r.Left, next);
            EXPECT_LE(r.Left, r.Right);
            next = r.Right + 1;
        }
        // After the last column the edges have reached the raster's width of 50, so the columns
        // cover it exactly. The bottom edge of the last row must likewise be 37, one less than the
        // height.
        EXPECT_EQ(next, 50) << count;
        EXPECT_EQ(TileRect(count - 1, count - 1, count, count, 50, 38).Bottom, 37);
    }
}

TEST(TransitionEffects, PlayedTileCountsAreAtLeastOneAndOtherwiseAsSet)
{
    // Zero and negative counts become one tile. Larger counts pass through unchanged, even beyond
    // the pixel count.
    EXPECT_EQ(PlayedTileCount(0), 1);
    EXPECT_EQ(PlayedTileCount(-5), 1);
    EXPECT_EQ(PlayedTileCount(8), 8);
    // More tiles than pixels: the empty ones still take their time.
    EXPECT_EQ(PlayedTileCount(1000), 1000);
}

TEST(TransitionEffects, TileBlocksSetTheWeightsOfTheTileByTileVisit)
{
    // Rasters smaller than many of the grids, so that tiles come out empty;
    // every tile of every grid, order and start.
    constexpr std::uint8_t weight = 77;
    // The weights built from a few blocks must equal those painted tile by tile, for every grid,
    // step and order. On rasters of 5 x 4 and 13 x 9, grids up to 8 x 7 leave tiles that cover no
    // pixel.
    for (const auto& [w, h] : {std::pair{5, 4}, std::pair{13, 9}})
        for (int cx = 1; cx <= 8; ++cx)
            for (int cy = 1; cy <= 7; ++cy)
                for (int done = 0; done < cx * cy; ++done) {
                    for (int s = 0; s < 4; ++s) {
                        // The casts walk the first four spiral starts; below, the first four
                        // directions and three tilings.
                        const TSpiralStart start = TSpiralStart(s);
                        EXPECT_EQ(FromBlocks(SpiralBlocks(cx, cy, start, done), cx, cy, w, h, weight),
                                  FromVisit([&](int last, auto f) { VisitSpiral(cx, cy, start, last, f); }, cx, cy,
                                            w, h, done, weight))
                            << "spiral " << cx << "x" << cy << " start " << s << " done " << done << " on " << w;
                    }
                    for (int d = 0; d < 4; ++d)
                        for (int t = 0; t < 3; ++t) {
                            const TEffectDirection main = TEffectDirection(d);
                            const TTilingDirection tiling = TTilingDirection(t);
                            EXPECT_EQ(FromBlocks(LineByLineBlocks(cx, cy, main, tiling, done), cx, cy, w, h, weight),
                                      FromVisit([&](int last,
                                                    auto f) { VisitLineByLine(cx, cy, main, tiling, last, f); },
                                                cx, cy, w, h, done, weight))
                                << "lines " << cx << "x" << cy << " direction " << d << " tiling " << t << " done "
                                << done << " on " << w;
                        }
                }
    for (int count = 1; count <= 12; ++count)
        for (int done = 0; done < count; ++done)
            for (int d = 0; d < 4; ++d) {
                const TEffectDirection direction = TEffectDirection(d);
                const TTileGrid grid = ShutterGrid(direction, count);
                // Stands in for a visit over shutter strips. Strip i is placed at the grid
                // position ShutterStrip gives it.
                const auto strips = [&](int last, auto f) {
                    for (int i = 0; i <= last; ++i) {
                        const TPoint p = ShutterStrip(direction, count, i);
                        f(i, p.X, p.Y);
                    }
                };
                EXPECT_EQ(FromBlocks(ShutterBlocks(direction, count, done), grid.CountX, grid.CountY, 5, 4, weight),
                          FromVisit(strips, grid.CountX, grid.CountY, 5, 4, done, weight))
                    << "shutter " << count << " direction " << d << " done " << done;
            }
}

TEST(TransitionEffects, HugeTileCountsNeedNoVisitOfEveryTile)
{
    // 2e9 squared is 4e18 tiles, which still fits a signed 64-bit count. Such a grid can only be
    // handled by computing blocks, never by visiting each tile.
    constexpr std::int32_t n = 2'000'000'000;
    constexpr std::int64_t tiles = std::int64_t{n} * n;
    EXPECT_EQ(TileProgress(2000, 2000, tiles), (TTileProgress{tiles - 1, 1}));
    EXPECT_EQ(TileProgress(1000, 2000, tiles).Done, tiles / 2);
    // The last tile of an even square spiral lies left below the centre; the
    // tiles before it are all the others.
    const TTilingBlocks last = SpiralBlocks(n, n, TSpiralStart::ssLeftTop, tiles - 1);
    // Blocks read as left column, top row, right column, bottom row. The last tile is column n/2 -
    // 1, row n/2.
    EXPECT_EQ(last.Current, (TTileBlock{n / 2 - 1, n / 2, n / 2 - 1, n / 2}));
    // On a 6 x 4 raster the opening tile covers no pixel, so the finished blocks leave every
    // weight at 0.
    EXPECT_EQ(FromBlocks(last, n, n, 6, 4, 9), Weights(24, 0));
    // Half-way through columns of tiles: the left half of the raster is done.
    const TTilingBlocks half = LineByLineBlocks(n, n, TEffectDirection::edLeftToRight,
                                                TTilingDirection::tdPingPong, tiles / 2);
    // Column n/2 is even, and even columns of a ping-pong run downwards. So after n/2 full
    // columns, the opening tile is that column's top one.
    EXPECT_EQ(half.Finished[0], (TTileBlock{0, 0, n / 2 - 1, n - 1}));
    EXPECT_EQ(half.Current, (TTileBlock{n / 2, 0, n / 2, 0}));
    // From the right, strips n-1 down to 1 are finished, and strip 0, the leftmost, opens last.
    const TTilingBlocks shutter = ShutterBlocks(TEffectDirection::edRightToLeft, n, n - 1);
    EXPECT_EQ(shutter.Finished[0], (TTileBlock{1, 0, n - 1, 0}));
    EXPECT_EQ(shutter.Current, (TTileBlock{0, 0, 0, 0}));
}

TEST(TransitionEffects, ShutterStripsOpenFromTheirDirectionsEdge)
{
    using D = TEffectDirection;
    // Horizontal directions cut the raster into columns, vertical ones into rows.
    EXPECT_EQ(ShutterGrid(D::edLeftToRight, 12), (TTileGrid{12, 1}));
    EXPECT_EQ(ShutterGrid(D::edRightToLeft, 12), (TTileGrid{12, 1}));
    EXPECT_EQ(ShutterGrid(D::edTopToBottom, 12), (TTileGrid{1, 12}));
    EXPECT_EQ(ShutterGrid(D::edBottomToTop, 12), (TTileGrid{1, 12}));
    EXPECT_EQ(ShutterStrip(D::edLeftToRight, 12, 0), (TPoint{0, 0}));
    EXPECT_EQ(ShutterStrip(D::edRightToLeft, 12, 0), (TPoint{11, 0}));
    // From the right, strip index 3 lies at column 11 - 3 = 8.
    EXPECT_EQ(ShutterStrip(D::edRightToLeft, 12, 3), (TPoint{8, 0}));
    EXPECT_EQ(ShutterStrip(D::edTopToBottom, 12, 3), (TPoint{0, 3}));
    EXPECT_EQ(ShutterStrip(D::edBottomToTop, 12, 0), (TPoint{0, 11}));
}

TEST(TransitionEffects, LineByLineVisitOrders)
{
    using D = TEffectDirection;
    using T = TTilingDirection;
    // Ping-pong alternates: column 0 runs down, column 1 up, column 2 down.
    EXPECT_EQ(LineByLine(3, 2, D::edLeftToRight, T::tdPingPong),
              (Visits{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {2, 0}, {2, 1}}));
    EXPECT_EQ(LineByLine(3, 2, D::edTopToBottom, T::tdLowerToUpper),
              (Visits{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    // Columns from the right, each run from the bottom row up.
    EXPECT_EQ(LineByLine(3, 2, D::edRightToLeft, T::tdUpperToLower),
              (Visits{{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}));
    // Rows from the bottom, alternating right-going and left-going.
    EXPECT_EQ(LineByLine(2, 3, D::edBottomToTop, T::tdPingPong),
              (Visits{{0, 2}, {1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}));
}

TEST(TransitionEffects, SpiralVisitsInwardClockwiseMirroredByItsStart)
{
    // The outer ring of ten tiles runs clockwise from the top left corner, then the inner row of
    // two follows.
    EXPECT_EQ(Spiral(4, 3, TSpiralStart::ssLeftTop), (Visits{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2},
                                                             {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}, {2, 1}}));
    const Visits fromRightBottom = Spiral(4, 3, TSpiralStart::ssRightBottom);
    // Starting at the bottom right, the spiral first runs left along the bottom row, mirroring the
    // top-left start.
    EXPECT_EQ(Visits(fromRightBottom.begin(), fromRightBottom.begin() + 3), (Visits{{3, 2}, {2, 2}, {1, 2}}));
    // A single column runs straight down instead of leaving the grid.
    EXPECT_EQ(Spiral(1, 3, TSpiralStart::ssLeftTop), (Visits{{0, 0}, {0, 1}, {0, 2}}));
}

TEST(TransitionEffects, EveryVisitOrderCoversEachTileOnce)
{
    // Fails on any position outside the grid. Counting into a vector of cx x cy also catches tiles
    // seen twice or never.
    const auto coversOnce = [](const Visits& v, int cx, int cy) {
        std::vector<int> seen(cx * cy, 0);
        for (const TPoint& p : v) {
            if (p.X < 0 || p.X >= cx || p.Y < 0 || p.Y >= cy)
                return false;
            // Row-major index, so every tile has its own counter.
            ++seen[p.Y * cx + p.X];
        }
        return std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; });
    };
    for (int cx = 1; cx <= 6; ++cx)
        for (int cy = 1; cy <= 6; ++cy) {
            for (int s = 0; s < 4; ++s)
                EXPECT_TRUE(coversOnce(Spiral(cx, cy, TSpiralStart(s)), cx, cy))
                    << "spiral " << cx << "x" << cy << " start " << s;
            for (int d = 0; d < 4; ++d)
                for (int t = 0; t < 3; ++t)
                    EXPECT_TRUE(coversOnce(LineByLine(cx, cy, TEffectDirection(d), TTilingDirection(t)), cx, cy))
                        << "lines " << cx << "x" << cy << " direction " << d << " tiling " << t;
        }
}

TEST(TransitionEffects, ScrollPositionsBringTheNewPictureInFromItsEdge)
{
    using D = TEffectDirection;
    struct Case {
        D direction;
        int elapsed;
        TPoint at;
    };
    // The new picture enters from the edge opposite its direction's name: right-to-left starts at
    // x = 640 and moves left. At the full duration it is still one pixel short of 0. A quarter of
    // the way through, vertically, 480 - 120 = 360 pixels remain, negative when coming down from
    // the top.
    for (const Case c : {Case{D::edRightToLeft, 0, {640, 0}}, Case{D::edRightToLeft, 1000, {320, 0}},
                         Case{D::edRightToLeft, 2000, {1, 0}}, Case{D::edLeftToRight, 0, {-640, 0}},
                         Case{D::edLeftToRight, 1000, {-320, 0}}, Case{D::edLeftToRight, 2000, {-1, 0}},
                         Case{D::edTopToBottom, 500, {0, -360}}, Case{D::edBottomToTop, 500, {0, 360}}})
        EXPECT_EQ(ScrollPosition(c.direction, c.elapsed, 2000, 640, 480), c.at)
            << int(c.direction) << " at " << c.elapsed;
}
