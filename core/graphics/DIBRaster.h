#pragma once
// The frame buffer of the whole system: a block of 32-bit pixels 0x00RRGGBB,
// top row first, rows without gaps, width and height always even; at the
// same time a drawing surface (Canvas) over the same memory. Beside it the
// free routines on rectangles, points and colours the effects and the
// editor share.
//
// The pixel work needs no toolkit (DIBRaster.cpp, library nocteva_raster).
// What draws through the toolkit - the canvas, the image over the pixels,
// painting to a window, pictures and text - is in DIBRasterDrawing.cpp
// (library nocteva_graphics_drawing); include DrawingSurface.h to use the
// canvas.
//
// Rectangles here are inclusive: Right and Bottom name the last column and
// row inside.

#include "core/graphics/Processor.h"
#include "core/platform/Exceptions.h"
#include "core/platform/Font.h"
#include "core/platform/Picture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class QImage;

namespace nocteva {

class TCanvas;

class EGraphicException : public Exception {
public:
    using Exception::Exception;
};

struct TPoint {
    std::int32_t X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect&) const = default;
};

// How StretchPaintTo scales: whole lines dropped or doubled, or smoothed.
enum class TStretchMode { smColorOnColor, smHalftone };

class TDIBRaster {
public:
    // Odd sizes are rounded up to even (a negative odd size one away from
    // zero). A raster whose size is not positive, or whose memory cannot be
    // had, has no pixels and no canvas: it reports 0 x 0 and every routine
    // leaves it alone.
    TDIBRaster(std::int32_t AWidth, std::int32_t AHeight);
    ~TDIBRaster();
    TDIBRaster(const TDIBRaster&) = delete;
    TDIBRaster& operator=(const TDIBRaster&) = delete;

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    std::size_t PixelCount() const { return static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight); }
    std::uint32_t* Bits() { return FBits; }
    const std::uint32_t* Bits() const { return FBits; }
    std::uint32_t& Pixel(std::int32_t x, std::int32_t y) { return FBits[static_cast<std::size_t>(y) * FWidth + x]; }
    const std::uint32_t& Pixel(std::int32_t x, std::int32_t y) const { return FBits[static_cast<std::size_t>(y) * FWidth + x]; }
    // Absent when the raster has no pixels. Made on first use.
    TCanvas* Canvas();
    TRect BoundsRect() const { return TRect{0, 0, FWidth - 1, FHeight - 1}; }
    TPoint MaxPoint() const { return TPoint{FWidth - 1, FHeight - 1}; }

    // ---- output to a window (the painter of its paint handler)
    void PaintTo(QPainter& target, int DestX, int DestY, int AWidth, int AHeight, int SrcX, int SrcY) const;
    void StretchPaintTo(QPainter& target, int DestX, int DestY, int DestWidth, int DestHeight, int SrcX,
                        int SrcY, int SrcWidth, int SrcHeight, TStretchMode StretchMode) const;
    // The same into an image; a Format_RGB32 or ARGB32 target without
    // smoothing takes the raster's own nearest-neighbour path.
    void StretchPaintTo(QImage& target, int DestX, int DestY, int DestWidth, int DestHeight, int SrcX,
                        int SrcY, int SrcWidth, int SrcHeight, TStretchMode StretchMode) const;

    // ---- raster to raster
    // Copies every pixel; with a destination of another size, the part both
    // share (top-left aligned).
    void CopyTo(TDIBRaster& Dest) const;
    // The rectangle (clamped into both rasters) to the same place in Dest.
    void CopyRectTo(TDIBRaster& Dest, TRect R) const;
    // Pixel (x, y) receives Source pixel (x + X, y + Y) where that exists.
    void GrabFrom(const TDIBRaster& Source, int X, int Y);
    // Dest pixel (x + X, y + Y) receives pixel (x, y) where that exists.
    void PasteTo(TDIBRaster& Dest, int X, int Y) const;

    // ---- filling and drawing
    void Clear(std::uint32_t Color);
    void FillRect(TRect R, std::uint32_t Color);
    void FillChecker(TRect R, int CellWidth, int CellHeight, std::uint32_t EvenColor, std::uint32_t OddColor);
    // Each colour byte v becomes ((v << Shift) - v) >> Shift; fourth byte 0.
    // Shifts above 8 act as 8 (one step darker, as the formula gives for all
    // larger shifts), negative ones as 0 (black).
    void Fade(int Shift);
    void PlotStar(int X, int Y, std::uint32_t Color);

    // The image over the pixels (null image when there are none).
    QImage& Image();

private:
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::uint32_t* FBits = nullptr;
    // The drawing part sets the canvas and how to destroy it, so the pixel
    // part links without it.
    std::unique_ptr<TCanvas, void (*)(TCanvas*)> FCanvas{nullptr, nullptr};
};

// ---- free routines
// The size a raster takes for a size: rounded up to even (a negative odd
// size one away from zero; INT32_MAX is no raster's size).
std::int32_t EvenSize(std::int32_t v);
inline std::int32_t RectWidth(const TRect& R) { return R.Right - R.Left + 1; }
inline std::int32_t RectHeight(const TRect& R) { return R.Bottom - R.Top + 1; }
inline bool RectEmpty(const TRect& R) { return R.Right < R.Left || R.Bottom < R.Top; }
// Each edge clamped into the bounds; a rectangle wholly outside collapses
// onto the nearest edge column or row, an inverted one stays inverted.
void ClampRect(TRect& R, const TRect& Bounds);
TPoint ClampPoint(TPoint P, const TRect& R);
// Strictly inside on all sides.
bool PointInsideRect(TPoint P, const TRect& R);
// The largest rectangle of R's aspect ratio inside Bounds, centred. A
// rectangle without area keeps its place (there is no ratio to keep).
void FitRect(TRect& R, const TRect& Bounds);

inline TPoint PointAdd(TPoint A, TPoint B) { return TPoint{A.X + B.X, A.Y + B.Y}; }
inline TPoint PointSub(TPoint A, TPoint B) { return TPoint{A.X - B.X, A.Y - B.Y}; }
TPoint PointDiv(TPoint P, std::int32_t N);
std::int64_t PointDistanceSquared(TPoint A, TPoint B);
std::int32_t PointDistance(TPoint A, TPoint B);
// Lowest index of the smallest squared distance; 0 for Count <= 1.
int NearestPointIndex(TPoint P, const TPoint* Points, int Count);
std::int32_t DistanceToSegment(TPoint A, TPoint B, TPoint P);

// Per colour byte: pixel + (colour >> Shift), saturating at 255; fourth byte 0.
std::uint32_t AddShiftedColor(std::uint32_t Pixel, std::uint32_t Color, int Shift);
// Platform colour 0x00BBGGRR to raster pixel 0x00RRGGBB.
constexpr std::uint32_t ColorToPixel(std::uint32_t C)
{
    return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
// Round(A + (B - A) * T) in single precision (Round truncates).
std::int32_t LerpRound(std::int32_t A, std::int32_t B, float T);

// ---- drawing part (nocteva_graphics_drawing)

// A new raster of the picture's size (rounded up to even) with the picture
// drawn at (0, 0).
std::unique_ptr<TDIBRaster> RasterFromGraphic(const TPicture& Graphic);

// The size of multi-line text, one more than its extent in each direction.
// Alignment is tfLeft, tfCenter or tfRight; FontHeight replaces the font's
// height unless it is 0.
TPoint MeasureText(const TFont& Font, const std::string& Text, std::uint32_t Alignment, std::int32_t FontHeight);

} // namespace nocteva
