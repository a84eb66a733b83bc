/*
 * Turns a transition's elapsed time into progress values and tile geometry. Elapsed time and
 * duration become a step in a range, the opening tile with its fade weight, or a whole-page fade
 * weight, and grid coordinates become pixel rectangles. The shutter, line-by-line and spiral
 * functions split a grid into the tiles already finished and the one now opening, as a few
 * rectangular blocks.
 */
#include "core/playback/TransitionEffects.h"

#include <limits>

namespace nocteva {

namespace {

// Products such as Elapsed times N times 255 can pass 64 bits, so the progress arithmetic runs in
// 128 bits.
__extension__ using TWide = __int128;

// Elapsed x Range div Duration for Elapsed in 0 .. Duration-1: below Range.
TWide WideProgress(std::int32_t Elapsed, std::int32_t Duration, TWide Range)
{
    // A zero or negative duration, and any time at or past the end, count as the last step.
    if (Duration <= 0 || Elapsed >= Duration)
        return Range - 1;
    // A clock that went backwards counts as the start.
    return TWide{std::max(Elapsed, 0)} * Range / Duration;
}

} // namespace

std::int64_t ProgressOf(std::int32_t Elapsed, std::int32_t Duration, std::int64_t Range)
{
    // For a positive Range the result is below Range, so it fits back in 64 bits.
    return static_cast<std::int64_t>(WideProgress(Elapsed, Duration, Range));
}

TTileProgress TileProgress(std::int32_t Elapsed, std::int32_t Duration, std::int64_t N)
{
    // done is the tile now opening and steps the same progress in 255ths of a tile. With N 10,
    // Duration 1000 and Elapsed 150, done is 1 and steps 382, so the weight is 255 - 382 % 255 =
    // 128, half way through the tile.
    const TWide done = WideProgress(Elapsed, Duration, N);
    const TWide steps = WideProgress(Elapsed, Duration, TWide{N} * 255);
    return TTileProgress{static_cast<std::int64_t>(done), static_cast<std::int32_t>(255 - steps % 255)};
}

std::uint8_t SmoothWeight(std::int32_t Elapsed, std::int32_t Duration)
{
    if (Duration <= 0)
        return 0;
    // 64 bits: a transition longer than 2.3 hours would overflow 32.
    const std::int64_t e = std::clamp(Elapsed, 0, Duration);
    // The weight is 255 at the start and falls to 0 at the end; Duration 1000 and Elapsed 250 give
    // 255 - 63750 / 1000 = 192.
    return static_cast<std::uint8_t>(255 - e * 255 / Duration);
}

TRect TileRect(std::int32_t Col, std::int32_t Row, std::int32_t CountX, std::int32_t CountY, std::int32_t W,
               std::int32_t H)
{
    return TileBlockRect(TTileBlock{Col, Row, Col, Row}, CountX, CountY, W, H);
}

TRect TileBlockRect(const TTileBlock& Block, std::int32_t CountX, std::int32_t CountY, std::int32_t W,
                    std::int32_t H)
{
    // Edges sit at i x size / count, so the tiles cover the size without gaps and differ by at
    // most one pixel; 64 bits keep the product from overflowing.
    const auto at = [](std::int64_t i, std::int64_t size, std::int64_t count) {
        return static_cast<std::int32_t>(i * size / count);
    };
    // Right and bottom are inclusive, the next edge minus one: with W 100 and CountX 3, column 1
    // spans pixels 33 to 65.
    return TRect{at(Block.Col0, W, CountX), at(Block.Row0, H, CountY), at(std::int64_t{Block.Col1} + 1, W, CountX) - 1,
                 at(std::int64_t{Block.Row1} + 1, H, CountY) - 1};
}

std::int32_t PlayedTileCount(std::int32_t Count)
{
    // A count of zero or below still plays one tile.
    return std::max(Count, 1);
}

TTileGrid ShutterGrid(TEffectDirection Direction, std::int32_t Count)
{
    // Vertical directions stack the strips in one column; the others set them side by side in one
    // row.
    if (Direction == TEffectDirection::edTopToBottom || Direction == TEffectDirection::edBottomToTop)
        return TTileGrid{1, Count};
    return TTileGrid{Count, 1};
}

TPoint ShutterStrip(TEffectDirection Direction, std::int32_t Count, std::int32_t I)
{
    switch (Direction) {
    // Reversed directions count from the far end, so with Count 5 the first strip to open right to
    // left is column 4.
    case TEffectDirection::edRightToLeft: return TPoint{Count - I - 1, 0};
    case TEffectDirection::edTopToBottom: return TPoint{0, I};
    case TEffectDirection::edBottomToTop: return TPoint{0, Count - I - 1};
    case TEffectDirection::edLeftToRight:
    default: return TPoint{I, 0};
    }
}

TTilingBlocks ShutterBlocks(TEffectDirection Direction, std::int32_t Count, std::int64_t Done)
{
    // The strips of the opening order are neighbours, so a run of them is one
    // block between its first and last strip.
    const auto strips = [&](std::int64_t first, std::int64_t last) {
        // With Done 0 there is no finished run, and a default block is returned.
        if (last < first)
            return TTileBlock{};
        const TPoint a = ShutterStrip(Direction, Count, static_cast<std::int32_t>(first));
        const TPoint b = ShutterStrip(Direction, Count, static_cast<std::int32_t>(last));
        return TTileBlock{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    };
    TTilingBlocks blocks;
    blocks.Finished[0] = strips(0, Done - 1);
    blocks.Current = strips(Done, Done);
    return blocks;
}

namespace {

struct TSpan {
    std::int64_t First, Last;
};

// Count places from First on in 0 .. Size-1, or their mirror image.
TSpan Span(bool Reversed, std::int64_t First, std::int64_t Count, std::int64_t Size)
{
    // The mirror image of First .. First+Count-1: Size 10, First 2 and Count 3 give 5 .. 7. A
    // Count of 0 leaves Last below First, an empty span.
    if (Reversed)
        return TSpan{Size - First - Count, Size - 1 - First};
    return TSpan{First, First + Count - 1};
}

TTileBlock Block(TSpan Cols, TSpan Rows)
{
    return TTileBlock{static_cast<std::int32_t>(Cols.First), static_cast<std::int32_t>(Rows.First),
                      static_cast<std::int32_t>(Cols.Last), static_cast<std::int32_t>(Rows.Last)};
}

} // namespace

TTilingBlocks LineByLineBlocks(std::int32_t CountX, std::int32_t CountY, TEffectDirection Main,
                               TTilingDirection Tiling, std::int64_t Done)
{
    // Lines are columns for the first two main directions, rows for the
    // others. The line cursor only runs forward or backward; the cursor along
    // a line ping-pongs by the parity of the line.
    const bool columns = Main == TEffectDirection::edLeftToRight || Main == TEffectDirection::edRightToLeft;
    const bool linesBackward = Main == TEffectDirection::edRightToLeft || Main == TEffectDirection::edBottomToTop;
    const std::int64_t lines = columns ? CountX : CountY;
    const std::int64_t length = columns ? CountY : CountX;
    const std::int64_t line = Done / length, along = Done % length;
    const bool alongBackward = Tiling == TTilingDirection::tdUpperToLower ||
                               (Tiling == TTilingDirection::tdPingPong && line % 2 == 1);
    const auto block = [&](TSpan lineSpan, TSpan alongSpan) {
        return columns ? Block(lineSpan, alongSpan) : Block(alongSpan, lineSpan);
    };
    TTilingBlocks blocks;
    blocks.Finished[0] = block(Span(linesBackward, 0, line, lines), TSpan{0, length - 1});
    // The current line's tiles before the current tile; in the example column 2 row 0, while
    // Current is column 2 row 1.
    blocks.Finished[1] = block(Span(linesBackward, line, 1, lines), Span(alongBackward, 0, along, length));
    blocks.Current = block(Span(linesBackward, line, 1, lines), Span(alongBackward, along, 1, length));
    return blocks;
}

TTilingBlocks SpiralBlocks(std::int32_t CountX, std::int32_t CountY, TSpiralStart Start, std::int64_t Done)
{
    // The spiral runs ring by ring; the tiles before ring R are the grid
    // less its inner (CountX - 2R) x (CountY - 2R) tiles. Find the ring of
    // tile Done.
    const std::int64_t cx = CountX, cy = CountY;
    const auto before = [&](std::int64_t r) { return cx * cy - (cx - 2 * r) * (cy - 2 * r); };
    // Binary search for the largest ring whose preceding tiles number at most Done, no deeper than
    // the innermost ring.
    std::int64_t ring = 0, high = (std::min(cx, cy) - 1) / 2;
    while (ring < high) {
        const std::int64_t mid = (ring + high + 1) / 2;
        if (before(mid) <= Done)
            ring = mid;
        else
            high = mid - 1;
    }
    // t is Done's place in its ring: on a 5 x 4 grid with Done 15, before(1) = 20 - 3 x 2 = 14, so
    // ring 1 and t 1.
    const std::int64_t r = ring, t = Done - before(r);
    const std::int64_t x0 = r, y0 = r, x1 = cx - 1 - r, y1 = cy - 1 - r;
    const std::int64_t w = x1 - x0 + 1, h = y1 - y0 + 1;
    // The ring's legs: along the top, down the right, back along the bottom
    // and up the left; a ring of one row or one column has only the first
    // one or two.
    const std::int64_t top = w, right = h - 1, bottom = h > 1 ? w - 1 : 0, left = w > 1 && h > 1 ? h - 2 : 0;
    // The finished tiles of each leg, tile t excluded. The right leg starts below the top corner
    // and the left leg leaves out both corners, so no tile counts twice; the example ring of 3 x 2
    // has legs 3, 1, 2 and 0.
    const auto part = [&](std::int64_t start, std::int64_t length) { return std::clamp(t - start, std::int64_t{0}, length); };
    const std::int64_t nTop = part(0, top), nRight = part(top, right), nBottom = part(top + right, bottom),
                       nLeft = part(top + right + bottom, left);

    TTilingBlocks blocks;
    blocks.Finished = {
        // the rings before
        Block(TSpan{0, cx - 1}, TSpan{0, r - 1}),
        Block(TSpan{0, cx - 1}, TSpan{cy - r, cy - 1}),
        Block(TSpan{0, r - 1}, TSpan{r, cy - 1 - r}),
        Block(TSpan{cx - r, cx - 1}, TSpan{r, cy - 1 - r}),
        // this ring up to tile Done
        Block(TSpan{x0, x0 + nTop - 1}, TSpan{y0, y0}),
        Block(TSpan{x1, x1}, TSpan{y0 + 1, y0 + nRight}),
        Block(TSpan{x1 - nBottom, x1 - 1}, TSpan{y1, y1}),
        Block(TSpan{x0, x0}, TSpan{y1 - nLeft, y1 - 1}),
    };
    TPoint current;
    // Tile t lies on the first leg it has not run past; in the example it is column 2, row 1.
    if (t < top)
        current = TPoint{static_cast<std::int32_t>(x0 + t), static_cast<std::int32_t>(y0)};
    else if (t < top + right)
        current = TPoint{static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y0 + 1 + t - top)};
    else if (t < top + right + bottom)
        current = TPoint{static_cast<std::int32_t>(x1 - 1 - (t - top - right)), static_cast<std::int32_t>(y1)};
    else
        current = TPoint{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y1 - 1 - (t - top - right - bottom))};
    blocks.Current = TTileBlock{current.X, current.Y, current.X, current.Y};

    // The spiral is built from the top-left corner; other starts flip columns, rows or both,
    // swapping the ends so each block keeps its order and an empty one stays empty.
    const bool mirrorX = Start == TSpiralStart::ssRightTop || Start == TSpiralStart::ssRightBottom;
    const bool mirrorY = Start == TSpiralStart::ssLeftBottom || Start == TSpiralStart::ssRightBottom;
    const auto mirror = [&](TTileBlock& b) {
        if (mirrorX)
            b = TTileBlock{CountX - 1 - b.Col1, b.Row0, CountX - 1 - b.Col0, b.Row1};
        if (mirrorY)
            b = TTileBlock{b.Col0, CountY - 1 - b.Row1, b.Col1, CountY - 1 - b.Row0};
    };
    for (TTileBlock& b : blocks.Finished)
        mirror(b);
    mirror(blocks.Current);
    return blocks;
}

TPoint ScrollPosition(TEffectDirection Direction, std::int32_t Elapsed, std::int32_t Duration, std::int32_t W,
                      std::int32_t H)
{
    // The incoming page slides in from the side named first: left to right with W 800 at half the
    // duration gives x -400.
    const auto a = [&](std::int32_t size) { return static_cast<std::int32_t>(ProgressOf(Elapsed, Duration, size)); };
    switch (Direction) {
    case TEffectDirection::edRightToLeft: return TPoint{W - a(W), 0};
    case TEffectDirection::edTopToBottom: return TPoint{0, a(H) - H};
    case TEffectDirection::edBottomToTop: return TPoint{0, H - a(H)};
    case TEffectDirection::edLeftToRight:
    default: return TPoint{a(W) - W, 0};
    }
}

TTileStepper::TMode StepperMode(TTilingDirection Direction)
{
    switch (Direction) {
    case TTilingDirection::tdUpperToLower: return TTileStepper::smBackward;
    case TTilingDirection::tdPingPong: return TTileStepper::smPingPong;
    case TTilingDirection::tdLowerToUpper:
    default: return TTileStepper::smForward;
    }
}

} // namespace nocteva
