// Stamping a coverage mask in a colour: the mix per coverage, the blend
// weight, clipping, and a mask stretched to another size.

#include "core/graphics/TextMask.h"

#include <gtest/gtest.h>

using namespace nocteva;

namespace {

constexpr std::uint32_t Ground = 0x204060, Ink = 0xFF8000;

// One colour byte covered by c: (d x (255 - c) + p x c) / 255 rounded.
std::uint32_t Covered(std::uint32_t d, std::uint32_t p, int c)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const int v = static_cast<int>((d >> s) & 0xFF) * (255 - c) + static_cast<int>((p >> s) & 0xFF) * c;
        out |= static_cast<std::uint32_t>((v + 127) / 255) << s;
    }
    return out;
}

std::uint32_t Weighed(std::uint32_t d, std::uint32_t t, int w)
{
    std::uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        const int a = (t >> s) & 0xFF, b = (d >> s) & 0xFF;
        out |= static_cast<std::uint32_t>(b + (((a - b) * w) >> 8)) << s;
    }
    return out;
}

} // namespace

TEST(TextMask, EveryCoverageMixesTheColourExactly)
{
    // One row of the mask holds every coverage 0 .. 255.
    TAlphaChannel mask(256, 2);
    mask.Fill(0);
    for (int c = 0; c < 256; ++c)
        mask.Data()[c] = static_cast<std::uint8_t>(c);
    for (const int weight : {255, 128, 1}) {
        TDIBRaster r(260, 4);
        r.Clear(Ground);
        StampMask(r, mask, 2, 1, 256, 2, Ink, r.BoundsRect(), weight);
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ(r.Pixel(2 + c, 1), weight == 255 ? Covered(Ground, Ink, c) : Weighed(Ground, Covered(Ground, Ink, c), weight))
                << "coverage " << c << " weight " << weight;
        EXPECT_EQ(r.Pixel(2 + 255, 1), weight == 255 ? Ink : Weighed(Ground, Ink, weight));
        EXPECT_EQ(r.Pixel(1, 1), Ground);
        EXPECT_EQ(r.Pixel(2 + 100, 2), Ground) << "the mask's empty row";
    }
}

TEST(TextMask, StampsOnlyInsideTheClipAndTheRaster)
{
    TAlphaChannel mask(4, 4);
    mask.Fill(255);
    struct Case {
        int x, y;
        TRect clip;
        int inked;
    };
    for (const Case c : {Case{0, 0, {0, 0, 9, 9}, 16}, Case{-2, -1, {0, 0, 9, 9}, 6}, Case{8, 8, {0, 0, 9, 9}, 4},
                         Case{2, 2, {3, 3, 4, 9}, 6}, Case{-2'000'000'000, 0, {0, 0, 9, 9}, 0},
                         Case{2'147'483'646, 0, {0, 0, 9, 9}, 0}}) {
        TDIBRaster r(10, 10);
        r.Clear(Ground);
        StampMask(r, mask, c.x, c.y, 4, 4, Ink, c.clip);
        int inked = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                inked += r.Pixel(x, y) == Ink;
        EXPECT_EQ(inked, c.inked) << c.x << ", " << c.y;
    }
}

TEST(TextMask, AStretchedMaskCoversItsNewSize)
{
    // A solid 8 x 8 square shrunk to 6 x 6 and grown to 12 x 12: full inside,
    // fading only at its edges, nothing outside.
    TAlphaChannel mask(8, 8);
    mask.Fill(255);
    for (const int size : {6, 12}) {
        TDIBRaster r(20, 20);
        r.Clear(Ground);
        StampMask(r, mask, 4, 4, size, size, Ink, r.BoundsRect());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 4 && y >= 4 && x < 4 + size && y < 4 + size;
                const bool inner = x > 4 && y > 4 && x < 3 + size && y < 3 + size;
                if (!inside) {
                    ASSERT_EQ(r.Pixel(x, y), Ground) << size << ": " << x << ", " << y;
                } else if (inner) {
                    ASSERT_EQ(r.Pixel(x, y), Ink) << size << ": " << x << ", " << y;
                }
            }
    }
}
