#include "core/graphics/AlphaChannel.h"

#include <gtest/gtest.h>

namespace nocteva {
namespace {

std::uint32_t BlendOne(std::uint32_t a, std::uint32_t b, std::uint8_t w)
{
    TAlphaChannel alpha(2, 2);
    alpha.Fill(w);
    TDIBRaster ra(2, 2), rb(2, 2), dest(2, 2);
    ra.Clear(a);
    rb.Clear(b);
    alpha.Blend(ra, rb, dest);
    return dest.Pixel(1, 1);
}

TEST(AlphaChannelTest, BlendFollowsTheFlooredFormula)
{
    struct Case {
        std::uint32_t a, b;
        std::uint8_t w;
        std::uint32_t out;
    };
    for (const Case& c : {
             Case{0x00FFFFFF, 0x00000000, 255, 0x00FEFEFE}, // a > b at 255: a - 1
             Case{0x00000000, 0x00FFFFFF, 255, 0x00000000}, // a < b at 255: a
             Case{0x00C864FF, 0x0064C800, 128, 0x0096967F}, // 200/100 and 100/200 both give 150
             Case{0xFF123456, 0x00ABCDEF, 0, 0x00ABCDEF},   // weight 0: b, fourth byte cleared
             Case{0x00010000, 0x00000001, 1, 0x00000000},   // (1 * 1) >> 8 = 0, (-1 * 1) >> 8 = -1
         }) {
        EXPECT_EQ(BlendOne(c.a, c.b, c.w), c.out) << std::hex << c.a << " " << c.b << " " << int(c.w);
    }
}

TEST(AlphaChannelTest, FillRectSetsOnlyTheInsidePartAndBlendMixesPerPixel)
{
    TAlphaChannel alpha(3, 3); // rounded up to 4 x 4
    EXPECT_EQ(alpha.Width(), 4);
    EXPECT_EQ(alpha.Height(), 4);
    alpha.Fill(0);
    alpha.FillRect({2, -5, 9, 1}, 255);
    alpha.FillRect({3, 3, 2, 3}, 255); // inverted: nothing
    alpha.FillRect({6, 2, 5, 3}, 255); // inverted beyond the right edge: nothing, not the last column
    alpha.FillRect({0, -2, 1, -4}, 255); // inverted above: nothing, not the first row
    TDIBRaster a(4, 4), b(4, 4);
    a.Clear(0x00000000);
    b.Clear(0x00202020);
    alpha.Blend(a, b, b); // the destination may be a source
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.Pixel(x, y), (x >= 2 && y <= 1) ? 0x00000000u : 0x00202020u) << x << "," << y;
}

TEST(AlphaChannelTest, BlendStaysWithinTheSmallestRaster)
{
    TAlphaChannel alpha(4, 4);
    alpha.Fill(255);
    TDIBRaster a(4, 4), b(4, 4), small(2, 2);
    a.Clear(0);
    b.Clear(0x00FFFFFF);
    alpha.Blend(a, b, small); // four pixels, not sixteen
    EXPECT_EQ(small.Pixel(1, 1), 0u);
    TAlphaChannel none(0, 4);
    none.Fill(1);
    none.Blend(a, b, a);
    EXPECT_EQ(a.Pixel(0, 0), 0u);
}

} // namespace
} // namespace nocteva
