/*
 * Owns a zero-filled block of 32-bit pixels in frame memory and works on it directly: copies
 * between rasters, fills, fades through the shared kernels and additive star plots, each leaving a
 * raster without pixels alone. The free routines below clamp and fit inclusive rectangles, measure
 * distances between points and segments, and add or interpolate colour values; the spline's
 * nearest-point and nearest-segment searches build on them.
 */
#include "core/graphics/DIBRaster.h"

#include "core/graphics/FrameMemory.h"
#include "core/graphics/Kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace nocteva {

std::int32_t EvenSize(std::int32_t v)
{
    if (v % 2 == 0)
        return v;
    // Rounds away from zero: 5 gives 6, -3 gives -4.
    return v > 0 ? v + 1 : v - 1;
}

namespace {

// Rasters above this many bytes are refused like any failed allocation.
constexpr std::size_t MaxRasterBytes = std::size_t(1) << 31;

} // namespace

TDIBRaster::TDIBRaster(std::int32_t AWidth, std::int32_t AHeight)
{
    // INT32_MAX is odd and cannot be rounded up.
    if (AWidth <= 0 || AHeight <= 0 || AWidth == INT32_MAX || AHeight == INT32_MAX)
        return;
    const std::int32_t w = EvenSize(AWidth), h = EvenSize(AHeight);
    // Computed in size_t so that sides near INT32_MAX do not overflow; 32768 x 16384 is exactly
    // 2^31 bytes and still passes the limit.
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (bytes > MaxRasterBytes)
        return;
    void* mem = AllocateFrameMemory(bytes);
    if (!mem)
        return;
    FBits = static_cast<std::uint32_t*>(mem);
    std::memset(FBits, 0, bytes);
    // Width and height are set only once the memory is in hand, so every early return leaves the 0
    // x 0 raster the other routines check for.
    FWidth = w;
    FHeight = h;
}

TDIBRaster::~TDIBRaster()
{
    FCanvas.reset(); // the canvas paints on the pixels: it goes first
    FreeFrameMemory(FBits);
}

// ---- raster to raster

void TDIBRaster::CopyTo(TDIBRaster& Dest) const
{
    if (!FBits || !Dest.FBits)
        return;
    if (Dest.FWidth == FWidth && Dest.FHeight == FHeight) {
        std::memcpy(Dest.FBits, FBits, PixelCount() * 4);
        return;
    }
    CopyRectTo(Dest, BoundsRect());
}

void TDIBRaster::CopyRectTo(TDIBRaster& Dest, TRect R) const
{
    if (!FBits || !Dest.FBits)
        return;
    ClampRect(R, BoundsRect());
    ClampRect(R, Dest.BoundsRect());
    if (RectEmpty(R))
        return;
    const std::size_t bytes = static_cast<std::size_t>(RectWidth(R)) * 4;
    // A full-width rectangle starts at column 0, so with equal widths its rows are one contiguous
    // run and a single copy does.
    if (RectWidth(R) == FWidth && Dest.FWidth == FWidth) {
        // Whole rows of rasters of one width lie in one block.
        std::memcpy(&Dest.Pixel(0, R.Top), &Pixel(0, R.Top), bytes * static_cast<std::size_t>(RectHeight(R)));
        return;
    }
    for (int y = R.Top; y <= R.Bottom; ++y)
        std::memcpy(&Dest.Pixel(R.Left, y), &Pixel(R.Left, y), bytes);
}

void TDIBRaster::GrabFrom(const TDIBRaster& Source, int X, int Y)
{
    if (!FBits || !Source.FBits)
        return;
    // Target columns x with 0 <= x < Width and 0 <= x + X < Source.Width.
    const int x0 = std::max(0, -X), x1 = std::min(FWidth, Source.FWidth - X);
    const int y0 = std::max(0, -Y), y1 = std::min(FHeight, Source.FHeight - Y);
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y)
        std::memmove(&Pixel(x0, y), &Source.Pixel(x0 + X, y + Y), bytes);
}

void TDIBRaster::PasteTo(TDIBRaster& Dest, int X, int Y) const
{
    if (!FBits || !Dest.FBits)
        return;
    const int x0 = std::max(0, -X), x1 = std::min(FWidth, Dest.FWidth - X);
    const int y0 = std::max(0, -Y), y1 = std::min(FHeight, Dest.FHeight - Y);
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 4;
    for (int y = y0; y < y1; ++y)
        std::memmove(&Dest.Pixel(x0 + X, y + Y), &Pixel(x0, y), bytes);
}

// ---- filling and drawing

void TDIBRaster::Clear(std::uint32_t Color)
{
    std::fill_n(FBits, PixelCount(), Color);
}

void TDIBRaster::FillRect(TRect R, std::uint32_t Color)
{
    if (!FBits)
        return;
    ClampRect(R, BoundsRect());
    if (RectEmpty(R))
        return;
    for (int y = R.Top; y <= R.Bottom; ++y)
        std::fill_n(&Pixel(R.Left, y), RectWidth(R), Color);
}

void TDIBRaster::FillChecker(TRect R, int CellWidth, int CellHeight, std::uint32_t EvenColor, std::uint32_t OddColor)
{
    if (!FBits || CellWidth <= 0 || CellHeight <= 0 || RectEmpty(R))
        return;
    // Rounds up so a partial cell at the right or bottom is drawn: 10 columns with cells of 4 give
    // 3 columns of cells.
    const int cols = (RectWidth(R) + CellWidth - 1) / CellWidth;
    const int rows = (RectHeight(R) + CellHeight - 1) / CellHeight;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int left = R.Left + c * CellWidth, top = R.Top + r * CellHeight;
            // Cell parity picks the colour, so the top-left cell has EvenColor; FillRect clamps
            // each cell to the raster.
            FillRect(TRect{left, top, left + CellWidth - 1, top + CellHeight - 1}, ((c + r) & 1) ? OddColor : EvenColor);
        }
    }
}

void TDIBRaster::Fade(int Shift)
{
    GraphicsKernels.Fade(FBits, PixelCount(), std::clamp(Shift, 0, 8));
}

void TDIBRaster::PlotStar(int X, int Y, std::uint32_t Color)
{
    // All four neighbours must exist, so the border rows and columns never take a star.
    if (!(0 < X && X < FWidth - 1 && 0 < Y && Y < FHeight - 1))
        return;
    // The centre takes half the colour and its four neighbours a quarter, each byte saturating.
    Pixel(X, Y) = AddShiftedColor(Pixel(X, Y), Color, 1);
    for (TPoint n : {TPoint{X - 1, Y}, TPoint{X + 1, Y}, TPoint{X, Y - 1}, TPoint{X, Y + 1}})
        Pixel(n.X, n.Y) = AddShiftedColor(Pixel(n.X, n.Y), Color, 2);
}

// ---- free routines

void ClampRect(TRect& R, const TRect& Bounds)
{
    // An inverted rectangle is empty and must stay so: clamping its edges one
    // by one could turn it into a line inside the bounds.
    if (RectEmpty(R))
        return;
    R.Left = std::clamp(R.Left, Bounds.Left, Bounds.Right);
    R.Right = std::clamp(R.Right, Bounds.Left, Bounds.Right);
    R.Top = std::clamp(R.Top, Bounds.Top, Bounds.Bottom);
    R.Bottom = std::clamp(R.Bottom, Bounds.Top, Bounds.Bottom);
}

TPoint ClampPoint(TPoint P, const TRect& R)
{
    return TPoint{std::clamp(P.X, R.Left, R.Right), std::clamp(P.Y, R.Top, R.Bottom)};
}

bool PointInsideRect(TPoint P, const TRect& R)
{
    return R.Left < P.X && P.X < R.Right && R.Top < P.Y && P.Y < R.Bottom;
}

void FitRect(TRect& R, const TRect& Bounds)
{
    const std::int64_t bw = RectWidth(Bounds), bh = RectHeight(Bounds);
    const std::int64_t rw = RectWidth(R), rh = RectHeight(R);
    if (rw <= 0 || rh <= 0 || bh <= 0)
        return;
    std::int64_t w, h;
    // Compares aspect ratios: a wider R fills the bounds' width, a taller one their height. R 200
    // x 100 into bounds 100 x 100 gives 100 x 50, its top 25 rows down.
    if (static_cast<float>(rw) / static_cast<float>(rh) > static_cast<float>(bw) / static_cast<float>(bh)) {
        w = bw;
        h = rh * bw / rw;
    } else {
        h = bh;
        w = rw * bh / rh;
    }
    R.Left = static_cast<std::int32_t>(Bounds.Left + (bw - w) / 2);
    R.Top = static_cast<std::int32_t>(Bounds.Top + (bh - h) / 2);
    R.Right = static_cast<std::int32_t>(R.Left + w - 1);
    R.Bottom = static_cast<std::int32_t>(R.Top + h - 1);
}

TPoint PointDiv(TPoint P, std::int32_t N)
{
    if (N == 0)
        return P; // nothing sensible to divide by; keep the point
    // Integer division truncates toward zero, so (-7, 7) / 2 is (-3, 3).
    return TPoint{P.X / N, P.Y / N};
}

std::int64_t PointDistanceSquared(TPoint A, TPoint B)
{
    // In 64 bits: the difference of two int32 values may need 33 bits and its square far more.
    const std::int64_t dx = std::int64_t(A.X) - B.X, dy = std::int64_t(A.Y) - B.Y;
    return dx * dx + dy * dy;
}

std::int32_t PointDistance(TPoint A, TPoint B)
{
    return Trunc(std::sqrt(static_cast<double>(PointDistanceSquared(A, B))));
}

int NearestPointIndex(TPoint P, const TPoint* Points, int Count)
{
    int best = 0;
    for (int i = 1; i < Count; ++i)
        if (PointDistanceSquared(P, Points[i]) < PointDistanceSquared(P, Points[best]))
            best = i;
    return best;
}

std::int32_t DistanceToSegment(TPoint A, TPoint B, TPoint P)
{
    TPoint F;
    // Vertical and horizontal segments give the foot of the perpendicular directly, where the
    // slope or its negative inverse would be infinite.
    if (A.X == B.X) {
        F = TPoint{A.X, P.Y};
    } else if (A.Y == B.Y) {
        F = TPoint{P.X, A.Y};
    } else {
        const float m = static_cast<float>(B.Y - A.Y) / static_cast<float>(B.X - A.X);
        const float f = -1.0f / m;
        // Intersects the line through A of slope m with the perpendicular through P of slope f:
        // for A (0, 0), B (2, 2), P (2, 0) the foot is (1, 1) and the distance 1 after truncation.
        const float fx = (-f * P.X + P.Y + m * A.X - A.Y) / (m - f);
        const float fy = P.Y + f * (fx - P.X);
        F = TPoint{Trunc(fx), Trunc(fy)};
    }
    const bool betweenX = std::min(A.X, B.X) <= F.X && F.X <= std::max(A.X, B.X);
    const bool betweenY = std::min(A.Y, B.Y) <= F.Y && F.Y <= std::max(A.Y, B.Y);
    // A foot outside the segment's bounding box means the nearest point is an endpoint.
    if (betweenX && betweenY)
        return PointDistance(F, P);
    return std::min(PointDistance(P, B), PointDistance(P, A));
}

std::uint32_t AddShiftedColor(std::uint32_t Pixel, std::uint32_t Color, int Shift)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        // Shifts outside 0..31 add nothing, since shifting a 32-bit value that far is undefined. A
        // byte 0xF0 plus 0x40 >> 1 gives 0x110, saturated to 0xFF.
        const std::uint32_t add = Shift >= 0 && Shift < 32 ? ((Color >> s) & 0xFF) >> Shift : 0;
        out |= std::min<std::uint32_t>(((Pixel >> s) & 0xFF) + add, 255) << s;
    }
    return out;
}

std::int32_t LerpRound(std::int32_t A, std::int32_t B, float T)
{
    const float a = static_cast<float>(A);
    // The difference in 64 bits: ends far apart (from damaged effect data)
    // must not overflow.
    const float d = static_cast<float>(std::int64_t(B) - A) * T;
    return Round(a + d);
}

} // namespace nocteva
