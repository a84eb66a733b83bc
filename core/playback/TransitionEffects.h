#pragma once
// The arithmetic of the transitions, apart from any window: how far a
// transition has come, which rectangle a tile covers, which strip of a
// shutter opens when, in which order the tiles are visited and where a
// scrolling picture lies. All of it is integer arithmetic; the visits call
// back per tile, so a frame allocates nothing.

#include "core/graphics/DIBRaster.h"
#include "core/playback/TransitionSequences.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace nocteva {

// Elapsed mapped onto 0 .. Range-1 as a sequence's Progress does (Range-1
// once the time is over). The product is formed wider than 64 bits: a grid
// of two huge tile counts times 255 does not fit 64.
std::int64_t ProgressOf(std::int32_t Elapsed, std::int32_t Duration, std::int64_t Range);

// Done: tiles fully replaced (0 .. N-1); Weight: the old picture's weight in
// the tile being replaced now (255 .. 1).
struct TTileProgress {
    std::int64_t Done = 0;
    std::int32_t Weight = 255;
    bool operator==(const TTileProgress&) const = default;
};
TTileProgress TileProgress(std::int32_t Elapsed, std::int32_t Duration, std::int64_t N);

// The old picture's weight in a smooth transition: 255 at the start, 0 at
// the end (and for a transition without duration).
std::uint8_t SmoothWeight(std::int32_t Elapsed, std::int32_t Duration);

// Tile (Col, Row) of a CountX x CountY grid over W x H; neighbours meet
// exactly and together cover the raster.
TRect TileRect(std::int32_t Col, std::int32_t Row, std::int32_t CountX, std::int32_t CountY, std::int32_t W,
               std::int32_t H);

// A tile count as played: at least 1 (no division by zero from damaged
// data). More tiles than the raster has pixels are played as they are: the
// tiles that come out empty still take their share of the time.
std::int32_t PlayedTileCount(std::int32_t Count);

// The tiles Col0 .. Col1 by Row0 .. Row1 (inclusive); empty when either
// range is.
struct TTileBlock {
    std::int32_t Col0 = 0, Row0 = 0, Col1 = -1, Row1 = -1;
    bool operator==(const TTileBlock&) const = default;
};
// The pixels of a block: the union of its tiles' rectangles, since
// neighbouring tiles meet exactly. Empty when the block is or when all its
// tiles come out empty.
TRect TileBlockRect(const TTileBlock& Block, std::int32_t CountX, std::int32_t CountY, std::int32_t W,
                    std::int32_t H);

// The weights of a tiled transition as a few blocks: the finished tiles
// (weight 0) and the one being replaced now. The frames set these instead of
// visiting tile by tile, so that a frame's work does not grow with the
// number of tiles, most of which are empty when there are more tiles than
// pixels; the result equals the tile-by-tile visits below.
struct TTilingBlocks {
    std::array<TTileBlock, 8> Finished{};
    TTileBlock Current;
};

// Strips side by side for the horizontal directions, stacked otherwise.
TTileGrid ShutterGrid(TEffectDirection Direction, std::int32_t Count);
// The tile of the I-th strip to open.
TPoint ShutterStrip(TEffectDirection Direction, std::int32_t Count, std::int32_t I);
// Strips 0 .. Done-1 opened, strip Done opening.
TTilingBlocks ShutterBlocks(TEffectDirection Direction, std::int32_t Count, std::int64_t Done);
// Tiles 0 .. Done-1 of the line-by-line and spiral visits finished, tile Done
// being replaced.
TTilingBlocks LineByLineBlocks(std::int32_t CountX, std::int32_t CountY, TEffectDirection Main,
                               TTilingDirection Tiling, std::int64_t Done);
TTilingBlocks SpiralBlocks(std::int32_t CountX, std::int32_t CountY, TSpiralStart Start, std::int64_t Done);

// Top-left corner of the incoming picture (W x H) while it scrolls in.
TPoint ScrollPosition(TEffectDirection Direction, std::int32_t Elapsed, std::int32_t Duration, std::int32_t W,
                      std::int32_t H);

// One coordinate of the line-by-line cursor.
class TTileStepper {
public:
    enum TMode { smForward, smBackward, smPingPong };
    TTileStepper(TMode Mode, std::int32_t Max) : FMode(Mode), FMax(Max) {}
    std::int32_t Position() const { return FPosition; }
    void Advance()
    {
        FPosition += FStep;
        if (FPosition >= 0 && FPosition <= FMax)
            return;
        switch (FMode) {
        case smForward: FPosition = 0; FStep = 1; break;
        case smBackward: FPosition = FMax; FStep = -1; break;
        case smPingPong:
            if (FPosition > FMax) {
                FPosition = FMax;
                FStep = -1;
            } else {
                FPosition = 0;
                FStep = 1;
            }
            break;
        }
    }

private:
    TMode FMode;
    std::int32_t FMax;
    std::int32_t FPosition = -1;
    std::int32_t FStep = 0;
};

TTileStepper::TMode StepperMode(TTilingDirection Direction);

// Calls Visit(k, Col, Row) for the tiles k = 0 .. Last of a line-by-line
// tiling: the plain reference of LineByLineBlocks.
template <class F>
void VisitLineByLine(std::int32_t CountX, std::int32_t CountY, TEffectDirection Main, TTilingDirection Tiling,
                     std::int32_t Last, F&& Visit)
{
    using M = TTileStepper;
    const bool columns = Main == TEffectDirection::edLeftToRight || Main == TEffectDirection::edRightToLeft;
    const M::TMode colMode = Main == TEffectDirection::edLeftToRight   ? M::smForward
                             : Main == TEffectDirection::edRightToLeft ? M::smBackward
                                                                       : StepperMode(Tiling);
    const M::TMode rowMode = Main == TEffectDirection::edTopToBottom   ? M::smForward
                             : Main == TEffectDirection::edBottomToTop ? M::smBackward
                                                                       : StepperMode(Tiling);
    M col(colMode, CountX - 1), row(rowMode, CountY - 1);
    col.Advance();
    row.Advance();
    for (std::int32_t k = 0; k <= Last;) {
        Visit(k, col.Position(), row.Position());
        ++k;
        if (columns) {
            if (k % CountY == 0)
                col.Advance();
            row.Advance();
        } else {
            col.Advance();
            if (k % CountX == 0)
                row.Advance();
        }
    }
}

// Calls Visit(k, Col, Row) for the tiles k = 0 .. Last of the inward spiral,
// clockwise from the top-left and mirrored by Start: the plain reference of
// SpiralBlocks.
template <class F>
void VisitSpiral(std::int32_t CountX, std::int32_t CountY, TSpiralStart Start, std::int32_t Last, F&& Visit)
{
    const bool mirrorX = Start == TSpiralStart::ssRightTop || Start == TSpiralStart::ssRightBottom;
    const bool mirrorY = Start == TSpiralStart::ssLeftBottom || Start == TSpiralStart::ssRightBottom;
    std::int32_t x = 0, y = 0, leg = 0, count = 0;
    std::int32_t limit[2] = {CountX - 1, CountY - 1}; // legs 0 and 2 use X, 1 and 3 use Y
    bool firstLeg = true;
    for (std::int32_t k = 0; k <= Last; ++k) {
        Visit(k, mirrorX ? CountX - x - 1 : x, mirrorY ? CountY - y - 1 : y);
        // A single column has no first leg to the right: go down at once
        // instead of stepping out of the grid.
        if (firstLeg && limit[0] <= 0) {
            leg = 1;
            firstLeg = false;
        }
        std::int32_t& lim = limit[leg % 2];
        ++count;
        (leg % 2 == 0 ? x : y) += leg < 2 ? 1 : -1;
        if (count >= lim) {
            if (!firstLeg)
                --lim;
            ++leg;
            firstLeg = false;
            count = 0;
            if (leg > 3)
                leg = 0;
        }
    }
}

} // namespace nocteva
