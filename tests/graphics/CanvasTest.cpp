/*
 * Checks drawing into rasters and onto Qt images: text drawn through a raster's canvas lands in
 * its own pixels with platform colours converted, text measurement adds one to the Qt extent each
 * way, graphics become rasters with sizes rounded up, and stretched and one-to-one painting copy
 * pixels without smoothing and clip at the target. CountNot serves the text test by counting
 * pixels in an inclusive rectangle whose colour differs from a given one.
 */
#include "core/graphics/DIBRaster.h"
#include "core/platform/DrawingSurface.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace nocteva {
namespace {

// Compares only the low 24 bits, so the fourth byte is ignored; Right and Bottom are included.
int CountNot(const TDIBRaster& r, std::uint32_t color, TRect area)
{
    int n = 0;
    for (int y = area.Top; y <= area.Bottom; ++y)
        for (int x = area.Left; x <= area.Right; ++x)
            n += (r.Pixel(x, y) & 0x00FFFFFF) != color;
    return n;
}

TEST(CanvasTest, TextLandsInTheRastersOwnPixels)
{
    TDIBRaster r(200, 60);
    TCanvas& canvas = *r.Canvas();
    canvas.Font.Height = -20;
    canvas.Font.Color = 0x000000FF; // platform red
    canvas.BrushStyle = TBrushStyle::bsClear;
    canvas.TextOut(10, 10, "Nocteva");
    // Over 20 pixels change near the text's origin while rows 45 and below stay untouched by a
    // 20-pixel font.
    EXPECT_GT(CountNot(r, 0, {10, 10, 120, 40}), 20);
    EXPECT_EQ(CountNot(r, 0, {0, 45, 199, 59}), 0);
    // Red in the platform's colour is red in the raster.
    bool sawRed = false;
    for (std::size_t i = 0; i < r.PixelCount(); ++i)
        sawRed |= (r.Bits()[i] & 0x00FFFFFF) == 0x00FF0000;
    EXPECT_TRUE(sawRed);
}

TEST(CanvasTest, MeasureTextIsOneMoreThanTheExtent)
{
    TFont font;
    font.Height = -16;
    const TPoint one = MeasureText(font, "Hello", tfLeft, 0);
    const QSize extent = MeasureTextExtent(font, "Hello", tfCalcRect);
    // An empty string still measures (1, 1) by the same plus one.
    EXPECT_EQ(one, (TPoint{extent.width() + 1, extent.height() + 1}));
    const TPoint two = MeasureText(font, "Hello\nHello, world", tfCenter, 0);
    EXPECT_GT(two.X, one.X);
    // Two lines must exceed one and a half times one line's height.
    EXPECT_GT(two.Y, one.Y + one.Y / 2); // two lines
    const TPoint bigger = MeasureText(font, "Hello", tfLeft, -32); // the height argument replaces the font's
    EXPECT_GT(bigger.Y, one.Y + one.Y / 2);
    EXPECT_EQ(MeasureText(font, "", tfLeft, 0), (TPoint{1, 1}));
}

TEST(CanvasTest, RasterFromGraphicRoundsUpAndDraws)
{
    const TPicture picture{5, 3, false, std::vector<std::uint32_t>(15, 0xFF123456)};
    auto r = RasterFromGraphic(picture);
    // A 5 x 3 picture becomes 6 x 4; the padding pixel (5, 3) stays zero while (4, 2) carries the
    // colour without its fourth byte.
    EXPECT_EQ(r->Width(), 6);
    EXPECT_EQ(r->Height(), 4);
    EXPECT_EQ(r->Pixel(4, 2) & 0x00FFFFFF, 0x00123456u);
    EXPECT_EQ(r->Pixel(5, 3), 0u);
}

TEST(CanvasTest, StretchPaintToDoublesLinesWithoutSmoothing)
{
    TDIBRaster r(2, 2);
    r.Pixel(0, 0) = 0x00FF0000;
    r.Pixel(1, 0) = 0x0000FF00;
    r.Pixel(0, 1) = 0x000000FF;
    r.Pixel(1, 1) = 0x00FFFFFF;
    // The raster's own path (an image target) and the painter's must agree.
    QImage own(6, 6, QImage::Format_RGB32), painted(6, 6, QImage::Format_RGB32);
    own.fill(Qt::black);
    painted.fill(Qt::black);
    // A 2 x 2 source stretched to 4 x 4 at (1, 1) covers two target pixels per source pixel each
    // way: target (4, 4) takes source (1, 1), white.
    r.StretchPaintTo(own, 1, 1, 4, 4, 0, 0, 2, 2, TStretchMode::smColorOnColor);
    {
        QPainter p(&painted);
        r.StretchPaintTo(p, 1, 1, 4, 4, 0, 0, 2, 2, TStretchMode::smColorOnColor);
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            QRgb want = 0xFF000000;
            if (x >= 1 && x <= 4 && y >= 1 && y <= 4)
                want = 0xFF000000 | r.Pixel((x - 1) / 2, (y - 1) / 2);
            EXPECT_EQ(own.pixel(x, y), want) << x << "," << y;
            EXPECT_EQ(painted.pixel(x, y), want) << x << "," << y;
        }
    // Clipped at the target's edges.
    QImage tiny(3, 3, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    // Starting at -2 and 8 wide, each source pixel spans four target columns and rows.
    r.StretchPaintTo(tiny, -2, -2, 8, 8, 0, 0, 2, 2, TStretchMode::smColorOnColor);
    // Target columns 0..2 are columns 2..4 of the 8-wide stretch: source 0, 0, 1.
    EXPECT_EQ(tiny.pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(tiny.pixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(tiny.pixel(2, 2), 0xFFFFFFFFu);
}

TEST(CanvasTest, PaintToCopiesOneToOne)
{
    TDIBRaster r(4, 4);
    r.Clear(0x00336699);
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        // Copies the 2 x 2 source block at (0, 0) to (2, 3), so (4, 4) lies outside it and stays
        // black.
        r.PaintTo(p, 2, 3, 2, 2, 0, 0);
    }
    EXPECT_EQ(target.pixel(2, 3), 0xFF336699u);
    EXPECT_EQ(target.pixel(3, 4), 0xFF336699u);
    EXPECT_EQ(target.pixel(4, 4), 0xFF000000u);
}

} // namespace
} // namespace nocteva
