/*
 * Tests the raster control and the figure classes drawn onto it: scaling between client and raster
 * coordinates, double buffering with swapped rasters, painting the raster stretched over the
 * widget, hit-testing and drawing of figure lists, cloning through the reflection registry, and
 * how text and bevel figures size and draw themselves. Most tests build their objects fresh, but
 * cloning and class lookup need the reflection and graphics classes registered first, which the
 * clone test does before its first CloneAs.
 */
#include "core/graphics/GraphicObjects.h"

#include <QImage>

#include <gtest/gtest.h>

namespace nocteva {
namespace {

// ScaleCoordinate gives v * to / from truncated: 639 * 320 / 640 = 319.5 becomes 319, 1 * 320 /
// 640 = 0.5 becomes 0, and a from of 0 yields 0.
TEST(RasterControlTest, ClientAndRasterCoordinates)
{
    struct Case {
        int v, to, from, out;
    };
    for (const Case& c : {Case{100, 640, 320, 200}, Case{639, 320, 640, 319}, Case{1, 320, 640, 0},
                          Case{-3, 640, 320, -6}, Case{5, 640, 0, 0}}) {
        EXPECT_EQ(ScaleCoordinate(c.v, c.to, c.from), c.out);
    }
    // A 320 x 240 client over a 640 x 480 raster doubles client coordinates; RasterBounds names
    // the last pixel, so it is inclusive.
    TCustomGraphics control;
    control.resize(320, 240);
    control.SetRasterSize(640, 480);
    EXPECT_EQ(control.ClientToRaster({100, 50}), (TPoint{200, 100}));
    EXPECT_EQ(control.RasterToClient({639, 479}), (TPoint{319, 239}));
    EXPECT_EQ(control.RasterBounds(), (TRect{0, 0, 639, 479}));
}

TEST(RasterControlTest, DoubleBufferingAndSwapping)
{
    TCustomGraphics control;
    // A new control starts with a 64-pixel-wide raster and no back raster.
    EXPECT_EQ(control.Raster().Width(), 64);
    EXPECT_FALSE(control.DoubleBuffered());
    EXPECT_EQ(control.BackRaster(), nullptr);
    TDIBRaster* front = &control.Raster();
    control.SwapRasters();
    EXPECT_EQ(&control.Raster(), front); // not double-buffered: unchanged

    // A requested width of 31 comes out as 32 in both the front and the back raster.
    control.SetRasterSize(31, 20);
    control.SetDoubleBuffered(true);
    ASSERT_NE(control.BackRaster(), nullptr);
    EXPECT_EQ(control.BackRaster()->Width(), 32);
    EXPECT_EQ(control.Raster().Width(), 32);
    front = &control.Raster();
    TDIBRaster* back = control.BackRaster();
    control.SwapRasters();
    EXPECT_EQ(&control.Raster(), back);
    EXPECT_EQ(control.BackRaster(), front);
    control.SetDoubleBuffered(false);
    EXPECT_EQ(control.BackRaster(), nullptr);
}

// Each of the 4 x 2 raster pixels covers 10 x 10 client pixels, so (35, 15) lies in raster pixel
// (3, 1) and (29, 15) in (2, 1); the mask drops the alpha byte QImage reports.
TEST(RasterControlTest, PaintStretchesTheRasterOverTheClientArea)
{
    TCustomGraphics control;
    control.resize(40, 20);
    control.SetRasterSize(4, 2);
    control.Raster().Clear(0x00102030);
    control.Raster().Pixel(3, 1) = 0x00FF0000;
    const QImage shot = control.grab().toImage();
    ASSERT_EQ(shot.width(), 40);
    EXPECT_EQ(shot.pixel(0, 0) & 0xFFFFFF, 0x102030u);
    EXPECT_EQ(shot.pixel(35, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shot.pixel(29, 15) & 0xFFFFFF, 0x102030u);
}

// Builds a shape filled with one colour; the tests expect its picture to be one pixel larger than
// its size, 6 x 6 for 5 x 5.
std::unique_ptr<TDIBShape> Shape(TPoint at, TPoint size, std::uint32_t color)
{
    auto s = std::make_unique<TDIBShape>();
    s->SetPosition(at);
    s->SetSize(size);
    s->Picture().Clear(color);
    return s;
}

// Hit-testing excludes every edge: the lower figure spans columns 0 to 19, so 0 and 19 miss, and
// the later-added figure wins where both contain the point.
TEST(FigureTest, FigureAtFindsTheTopmostStrictlyInside)
{
    TFigureList list;
    TFigure* below = list.Items(list.Add(Shape({0, 0}, {20, 20}, 1)));
    TFigure* above = list.Items(list.Add(Shape({10, 10}, {10, 10}, 2)));
    EXPECT_EQ(list.FigureAt({15, 15}), above);
    EXPECT_EQ(list.FigureAt({10, 15}), below); // on the upper figure's left edge
    EXPECT_EQ(list.FigureAt({5, 5}), below);
    EXPECT_EQ(list.FigureAt({0, 5}), nullptr);
    EXPECT_EQ(list.FigureAt({19, 5}), nullptr); // the last column is a border too
}

TEST(FigureTest, ContainerDrawsInListOrderClipped)
{
    TFigureContainer container;
    container.SetRasterSize(8, 8);
    // Placed at -2 with a 6 x 6 picture, this shape covers columns and rows -2 to 3; drawing clips
    // the part outside the raster.
    container.Figures().Add(Shape({-2, -2}, {5, 5}, 0x11)); // picture 6 x 6
    container.Figures().Add(Shape({2, 2}, {4, 4}, 0x22));
    container.Figures().Add(Shape({6, 6}, {4, 4}, 0x33));
    container.DrawFigures();
    const TDIBRaster& r = container.Raster();
    EXPECT_EQ(r.Pixel(0, 0), 0x11u);
    EXPECT_EQ(r.Pixel(3, 1), 0x11u);
    EXPECT_EQ(r.Pixel(2, 2), 0x22u); // later figures cover earlier ones
    EXPECT_EQ(r.Pixel(7, 7), 0x33u);
    EXPECT_EQ(r.Pixel(7, 0), 0u);
}

TEST(FigureTest, ShapeCloneCopiesPlaceSizeAndPixels)
{
    // Both registrations must precede CloneAs and FindReflectiveClass.
    RegisterReflectionObjectsClasses();
    RegisterGraphicsClasses();
    auto shape = Shape({3, 4}, {5, 5}, 0x00ABCDEF);
    shape->Picture().Pixel(1, 1) = 7;
    auto copy = shape->CloneAs<TDIBShape>();
    EXPECT_EQ(copy->Left, 3);
    EXPECT_EQ(copy->Top, 4);
    EXPECT_EQ(copy->GetSize(), (TPoint{5, 5}));
    EXPECT_EQ(copy->Picture().Width(), 6);
    EXPECT_EQ(copy->Picture().Pixel(1, 1), 7u);
    // Pixel (5, 5) of the 6 x 6 picture shows the whole picture came across, not just the 5 x 5
    // size.
    EXPECT_EQ(copy->Picture().Pixel(5, 5), 0x00ABCDEFu);
    EXPECT_NE(FindReflectiveClass("TDIBShape"), nullptr);
    EXPECT_NE(FindReflectiveClass("TFigureList"), nullptr);
    EXPECT_NE(FindReflectiveClass("TBSpline"), nullptr);

    TFigureList list;
    list.Add(std::move(shape));
    auto listCopy = list.CloneAs<TFigureList>();
    ASSERT_EQ(listCopy->Count(), 1);
    EXPECT_EQ(static_cast<TDIBShape*>(listCopy->Items(0))->Picture().Pixel(1, 1), 7u);
}

TEST(FigureTest, TextFigureIsAsLargeAsItsText)
{
    TTextFigure text;
    text.Text = "Logo";
    text.Font.Height = -18;
    const TPoint size = text.GetSize();
    EXPECT_EQ(size, MeasureText(text.Font, "Logo", tfLeft, 0));
    // SetSize is ignored: the size stays what MeasureText gives for the font and text.
    text.SetSize({500, 500});
    EXPECT_EQ(text.GetSize(), size);

    TDIBRaster r(100, 60);
    text.Font.Color = 0x00FFFFFF;
    text.SetPosition({20, 10});
    text.Draw(r);
    // Counts lit pixels inside the measured box and any outside it; text must stay within its
    // measured size.
    int lit = 0, outside = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool in = x >= 20 && x < 20 + size.X && y >= 10 && y < 10 + size.Y;
            const bool set = (r.Pixel(x, y) & 0x00FFFFFF) != 0;
            lit += in && set;
            outside += !in && set;
        }
    EXPECT_GT(lit, 10);
    EXPECT_EQ(outside, 0);
}

TEST(FigureTest, BevelBoxLeavesItsLastColumnAndRow)
{
    TBevelBox box;
    box.Color = 0x00FF0000; // platform blue
    box.SetPosition({1, 1});
    // With Left 1 and Width 10 the box draws columns 1 to 9 and rows 1 to 8, edge included.
    box.SetSize({10, 9});
    TDIBRaster r(16, 16);
    box.Draw(r);
    EXPECT_EQ(r.Pixel(4, 4) & 0x00FFFFFF, 0x000000FFu); // face in the raster's byte order
    EXPECT_NE(r.Pixel(1, 1) & 0x00FFFFFF, 0u);          // the edge
    EXPECT_NE(r.Pixel(9, 8) & 0x00FFFFFF, 0u);
    EXPECT_EQ(r.Pixel(10, 4), 0u); // column Left + Width - 1 untouched
    EXPECT_EQ(r.Pixel(4, 9), 0u);  // row Top + Height - 1 untouched
}

} // namespace
} // namespace nocteva
