// The part of the raster that draws through the toolkit: the canvas over
// the pixels, painting to windows and images, pictures and text.

#include "core/graphics/DIBRaster.h"
#include "core/graphics/TextMask.h"
#include "core/platform/DrawingSurface.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace nocteva {

// Creates the canvas on first use, and only when the raster has pixels, so a raster without pixels
// keeps returning null here. Later calls reuse the same canvas over the same buffer.
TCanvas* TDIBRaster::Canvas()
{
    if (!FCanvas && FBits)
        FCanvas = {new TCanvas(FBits, FWidth, FHeight), [](TCanvas* canvas) { delete canvas; }};
    return FCanvas.get();
}

// Without a canvas, this returns one shared, function-local empty image, so callers always get a
// reference and never need to check for null.
QImage& TDIBRaster::Image()
{
    static QImage none;
    TCanvas* canvas = Canvas();
    return canvas ? canvas->Image() : none;
}

// ---- output

namespace {

// The pixels as an image to read from, without a canvas (painting to a
// window is const).
QImage ReadOnlyImage(const std::uint32_t* bits, int width, int height)
{
    // Rows are packed at width * 4 bytes with no padding. With RGB32, Qt treats the top byte of
    // each word as opaque, whatever is stored there.
    return QImage(reinterpret_cast<const uchar*>(bits), width, height, width * 4, QImage::Format_RGB32);
}

} // namespace

void TDIBRaster::PaintTo(QPainter& target, int DestX, int DestY, int AWidth, int AHeight, int SrcX, int SrcY) const
{
    // A raster without pixels draws nothing. Otherwise the rectangle is copied at 1:1 scale.
    if (!FBits)
        return;
    target.drawImage(QPoint(DestX, DestY), ReadOnlyImage(FBits, FWidth, FHeight), QRect(SrcX, SrcY, AWidth, AHeight));
}

void TDIBRaster::StretchPaintTo(QPainter& target, int DestX, int DestY, int DestWidth, int DestHeight, int SrcX,
                                int SrcY, int SrcWidth, int SrcHeight, TStretchMode StretchMode) const
{
    if (!FBits || DestWidth <= 0 || DestHeight <= 0 || SrcWidth <= 0 || SrcHeight <= 0)
        return;
    // Saving and restoring keeps the hint and composition mode from reaching the caller's painter.
    // Source mode replaces target pixels instead of blending them.
    target.save();
    target.setRenderHint(QPainter::SmoothPixmapTransform, StretchMode == TStretchMode::smHalftone);
    target.setCompositionMode(QPainter::CompositionMode_Source);
    target.drawImage(QRect(DestX, DestY, DestWidth, DestHeight), ReadOnlyImage(FBits, FWidth, FHeight),
                     QRect(SrcX, SrcY, SrcWidth, SrcHeight));
    target.restore();
}

void TDIBRaster::StretchPaintTo(QImage& target, int DestX, int DestY, int DestWidth, int DestHeight, int SrcX,
                                int SrcY, int SrcWidth, int SrcHeight, TStretchMode StretchMode) const
{
    if (!FBits || DestWidth <= 0 || DestHeight <= 0 || SrcWidth <= 0 || SrcHeight <= 0)
        return;
    // The hand-written copy is used only for colour-on-colour stretching into a 32-bit image whose
    // source rectangle lies fully inside the raster. Every other case goes through QPainter.
    const bool plain = StretchMode == TStretchMode::smColorOnColor &&
                       (target.format() == QImage::Format_RGB32 || target.format() == QImage::Format_ARGB32) &&
                       SrcX >= 0 && SrcY >= 0 && SrcX + SrcWidth <= FWidth && SrcY + SrcHeight <= FHeight;
    if (!plain) {
        QPainter p(&target);
        StretchPaintTo(p, DestX, DestY, DestWidth, DestHeight, SrcX, SrcY, SrcWidth, SrcHeight, StretchMode);
        return;
    }
    // Nearest neighbour, sampled at the centre of each target pixel, in
    // 32.32 fixed point. Consecutive target rows from the same source row
    // are copied from the row just made.
    const int x0 = std::max(DestX, 0), x1 = std::min(DestX + DestWidth, target.width());
    const int y0 = std::max(DestY, 0), y1 = std::min(DestY + DestHeight, target.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    // The step is the number of source pixels per target pixel, in 32.32 fixed point. For example,
    // SrcWidth 3 and DestWidth 6 give a step of 0.5 and sample points 0.25, 0.75, 1.25 and so on,
    // so the source columns are 0, 0, 1, 1, 2, 2.
    const std::uint64_t stepX = (static_cast<std::uint64_t>(SrcWidth) << 32) / static_cast<std::uint64_t>(DestWidth);
    const std::uint64_t stepY = (static_cast<std::uint64_t>(SrcHeight) << 32) / static_cast<std::uint64_t>(DestHeight);
    // Starting the sample positions at x0 - DestX steps keeps the sampling the same when the left
    // edge was clipped away.
    const std::uint64_t startX = stepX / 2 + stepX * static_cast<std::uint64_t>(x0 - DestX);
    std::uint64_t accY = stepY / 2 + stepY * static_cast<std::uint64_t>(y0 - DestY);
    const std::size_t rowBytes = static_cast<std::size_t>(x1 - x0) * 4;
    int lastSrcRow = -1;
    std::uint32_t* lastRow = nullptr;
    for (int y = y0; y < y1; ++y, accY += stepY) {
        // The largest sample point is (DestHeight - 1/2) steps, which stays below SrcHeight, so
        // the clamp only guards the row index.
        const int sy = SrcY + std::min(static_cast<int>(accY >> 32), SrcHeight - 1);
        auto* out = reinterpret_cast<std::uint32_t*>(target.scanLine(y)) + x0;
        // lastRow points into the target itself, at the row just written, so repeated source rows
        // cost one memcpy each.
        if (sy == lastSrcRow) {
            std::memcpy(out, lastRow, rowBytes);
            continue;
        }
        const std::uint32_t* in = FBits + static_cast<std::size_t>(sy) * FWidth + SrcX;
        std::uint64_t accX = startX;
        const int n = x1 - x0;
        for (int x = 0; x < n; ++x, accX += stepX)
            out[x] = in[static_cast<std::size_t>(accX >> 32)] | 0xFF000000u;
        lastSrcRow = sy;
        lastRow = out;
    }
}

std::unique_ptr<TDIBRaster> RasterFromGraphic(const TPicture& Graphic)
{
    auto raster = std::make_unique<TDIBRaster>(Graphic.Width, Graphic.Height);
    // The raster takes the picture's size. Without a canvas, the empty raster is returned.
    if (raster->Canvas())
        raster->Canvas()->Draw(0, 0, Graphic);
    return raster;
}

TPoint MeasureText(const TFont& Font, const std::string& Text, std::uint32_t Alignment, std::int32_t FontHeight)
{
    // The font is copied, so the caller's font is left unchanged. A FontHeight of 0 keeps the
    // font's own height.
    TFont f = Font;
    if (FontHeight != 0)
        f.Height = FontHeight;
    // Only the alignment bits of Alignment are passed on, and the text is measured without being
    // drawn. An extent of 40 by 12 returns (41, 13).
    const QSize e = MeasureTextExtent(f, Text, tfNoPrefix | tfNoClip | tfCalcRect | (Alignment & tfAlignMask));
    return TPoint{e.width() + 1, e.height() + 1};
}

void RenderTextMask(TAlphaChannel& Mask, const TFont& Font, const std::string& Text, std::uint32_t Flags,
                    std::int32_t LayoutWidth, TPoint Origin)
{
    // The mask is cleared first, so each early return leaves an empty mask.
    Mask.Fill(0);
    const int mw = Mask.Width(), mh = Mask.Height();
    if (mw == 0 || Text.empty())
        return;
    // White text on black, piece by piece; the coverage is the green byte
    // (grey edges have equal bytes, and green carries most of a coloured one).
    constexpr int kPieceWidth = 2048, kPieceHeight = 1024;
    // Masks larger than 2048 by 1024 are drawn in tiles, and each tile reuses this one raster.
    TDIBRaster piece(std::min(mw, kPieceWidth), std::min(mh, kPieceHeight));
    TCanvas* canvas = piece.Canvas();
    if (!canvas)
        return;
    canvas->Font = Font;
    canvas->Font.Color = 0x00FFFFFF;
    canvas->BrushStyle = TBrushStyle::bsClear;
    for (int y0 = 0; y0 < mh; y0 += piece.Height()) {
        for (int x0 = 0; x0 < mw; x0 += piece.Width()) {
            piece.Clear(0);
            // The layout rectangle is moved by the tile's origin, so every tile draws its own part
            // of the same layout. For example, with Origin.X 10 and x0 2048, the left edge is
            // -2038.
            TPlatformRect r{Origin.X - x0, Origin.Y - y0, Origin.X + LayoutWidth - x0, mh - y0};
            // tfCalcRect is removed so the text is drawn instead of only measured.
            canvas->DrawText(Text, r, Flags & ~tfCalcRect);
            const int w = std::min(piece.Width(), mw - x0), h = std::min(piece.Height(), mh - y0);
            for (int y = 0; y < h; ++y) {
                std::uint8_t* out = Mask.Data() + static_cast<std::size_t>(y0 + y) * mw + x0;
                const std::uint32_t* in = &piece.Pixel(0, y);
                for (int x = 0; x < w; ++x)
                    out[x] = static_cast<std::uint8_t>(in[x] >> 8);
            }
        }
    }
}

TTextInk RenderTextInk(const TFont& Font, const std::string& Text, std::uint32_t Flags, std::int32_t LayoutWidth,
                       TPoint Box)
{
    TTextInk ink;
    // A box with no area gives an ink with no mask.
    if (Box.X <= 0 || Box.Y <= 0)
        return ink;
    // Glyphs reach out of their box by less than a line's height; draw with
    // that margin all round, then keep the box and the ink only.
    const std::int32_t margin = std::max(MeasureText(Font, "Mj", tfLeft, 0).Y, 1);
    TAlphaChannel drawn(Box.X + 2 * margin, Box.Y + 2 * margin);
    RenderTextMask(drawn, Font, Text, Flags, LayoutWidth, TPoint{margin, margin});
    // Right and Bottom are inclusive. The rectangle starts as the box in drawn coordinates and
    // then grows to take in every row and column with nonzero coverage.
    TRect keep{margin, margin, margin + Box.X - 1, margin + Box.Y - 1};
    for (int y = 0; y < drawn.Height(); ++y) {
        const std::uint8_t* row = drawn.Data() + static_cast<std::size_t>(y) * drawn.Width();
        const std::uint8_t* end = row + drawn.Width();
        const std::uint8_t* first = std::find_if(row, end, [](std::uint8_t c) { return c != 0; });
        if (first == end)
            continue;
        // Searches each row from the end for its last nonzero byte. base() - 1 turns the reverse
        // iterator back into a pointer to that byte.
        const std::uint8_t* last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(row),
                                                [](std::uint8_t c) { return c != 0; })
                                       .base() -
                                   1;
        keep.Left = std::min(keep.Left, static_cast<std::int32_t>(first - row));
        keep.Right = std::max(keep.Right, static_cast<std::int32_t>(last - row));
        keep.Top = std::min(keep.Top, y);
        keep.Bottom = std::max(keep.Bottom, y);
    }
    // The mask may round its size up (to even numbers): what lies beyond
    // KEEP is empty.
    ink.Mask = std::make_unique<TAlphaChannel>(RectWidth(keep), RectHeight(keep));
    ink.Mask->Fill(0);
    for (int y = keep.Top; y <= keep.Bottom; ++y)
        std::memcpy(ink.Mask->Data() + static_cast<std::size_t>(y - keep.Top) * ink.Mask->Width(),
                    drawn.Data() + static_cast<std::size_t>(y) * drawn.Width() + keep.Left,
                    static_cast<std::size_t>(RectWidth(keep)));
    // Origin is where the box's top-left corner lies inside the ink mask. With a margin of 14 and
    // ink reaching column 10, keep.Left is 10 and Origin.X is 4.
    ink.Origin = TPoint{margin - keep.Left, margin - keep.Top};
    return ink;
}

} // namespace nocteva
