#include "core/graphics/TextMask.h"

#include <algorithm>
#include <cstring>

namespace nocteva {

namespace {

// Pixel p over d by coverage c (1..255), each colour byte
// (d x (255 - c) + p x c) / 255 rounded: red and blue side by side in one
// word, green in another (each product sum stays below 65536), divided by
// 255 with (x + (x >> 8)) >> 8 after adding 128, exact in that range.
inline std::uint32_t Cover(std::uint32_t d, std::uint32_t p, std::uint32_t c)
{
    const std::uint32_t inv = 255 - c;
    std::uint32_t rb = (d & 0x00FF00FF) * inv + (p & 0x00FF00FF) * c + 0x00800080;
    std::uint32_t g = (d & 0x0000FF00) * inv + (p & 0x0000FF00) * c + 0x00008000;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    g = ((g + ((g >> 8) & 0x0000FF00)) >> 8) & 0x0000FF00;
    return rb | g;
}

// The covered pixel t blended over d by Weight as the alpha channel blends:
// d + (((t - d) x w) >> 8) per colour byte, the shift flooring.
inline std::uint32_t Weigh(std::uint32_t d, std::uint32_t t, int w)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = static_cast<int>((t >> shift) & 0xFF), b = static_cast<int>((d >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(b + (((a - b) * w) >> 8)) << shift;
    }
    return out;
}

struct TStamp {
    std::uint32_t Pixel;
    int Weight;
    void Put(std::uint32_t& d, std::uint32_t c) const
    {
        const std::uint32_t t = c >= 255 ? Pixel : Cover(d, Pixel, c);
        d = Weight >= 255 ? t : Weigh(d, t, Weight);
    }
};

} // namespace

void StampMask(TDIBRaster& Dest, const TAlphaChannel& Mask, std::int32_t X, std::int32_t Y, std::int32_t Width,
               std::int32_t Height, std::uint32_t Pixel, TRect Clip, int Weight)
{
    const std::int32_t mw = Mask.Width(), mh = Mask.Height();
    if (!Dest.Bits() || !Mask.Data() || Width <= 0 || Height <= 0 || Weight <= 0)
        return;
    // The stamp's rectangle within the clip and the raster, in 64 bits: a
    // text far outside must not wrap around into view.
    const std::int64_t left = std::max<std::int64_t>({Clip.Left, 0, X});
    const std::int64_t top = std::max<std::int64_t>({Clip.Top, 0, Y});
    const std::int64_t right = std::min<std::int64_t>({Clip.Right, Dest.Width() - 1, std::int64_t{X} + Width - 1});
    const std::int64_t bottom =
        std::min<std::int64_t>({Clip.Bottom, Dest.Height() - 1, std::int64_t{Y} + Height - 1});
    if (left > right || top > bottom)
        return;
    const TStamp stamp{Pixel & 0x00FFFFFF, std::min(Weight, 255)};
    const std::uint8_t* mask = Mask.Data();
    if (Width == mw && Height == mh) {
        const std::int64_t n = right - left + 1;
        for (std::int64_t y = top; y <= bottom; ++y) {
            const std::uint8_t* m = mask + (y - Y) * mw + (left - X);
            std::uint32_t* d = &Dest.Pixel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(y));
            std::int64_t i = 0;
            while (i < n) {
                // Most of a text's box is empty: skip it eight bytes at a time.
                if (i + 8 <= n) {
                    std::uint64_t eight;
                    std::memcpy(&eight, m + i, 8);
                    if (eight == 0) {
                        i += 8;
                        continue;
                    }
                }
                if (m[i] != 0)
                    stamp.Put(d[i], m[i]);
                ++i;
            }
        }
        return;
    }
    // Bilinear: target pixel centres mapped onto the mask in 16.16 fixed
    // point; samples beyond the mask's edge count as uncovered.
    const std::int64_t stepX = (std::int64_t{mw} << 16) / Width;
    const std::int64_t stepY = (std::int64_t{mh} << 16) / Height;
    for (std::int64_t y = top; y <= bottom; ++y) {
        const std::int64_t sy = (y - Y) * stepY + stepY / 2 - 0x8000;
        const std::int64_t y0 = sy >> 16;
        const std::uint32_t fy = static_cast<std::uint32_t>(sy & 0xFFFF) >> 8;
        const std::uint8_t* r0 = y0 >= 0 && y0 < mh ? mask + y0 * mw : nullptr;
        const std::uint8_t* r1 = y0 + 1 >= 0 && y0 + 1 < mh ? mask + (y0 + 1) * mw : nullptr;
        if (!r0 && !r1)
            continue;
        std::uint32_t* d = &Dest.Pixel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(y));
        std::int64_t sx = (left - X) * stepX + stepX / 2 - 0x8000;
        for (std::int64_t x = left; x <= right; ++x, ++d, sx += stepX) {
            const std::int64_t x0 = sx >> 16;
            std::uint32_t a, b, c, e;
            if (x0 >= 0 && x0 + 1 < mw) {
                a = r0 ? r0[x0] : 0;
                b = r0 ? r0[x0 + 1] : 0;
                c = r1 ? r1[x0] : 0;
                e = r1 ? r1[x0 + 1] : 0;
            } else {
                const auto at = [&](const std::uint8_t* r, std::int64_t i) -> std::uint32_t {
                    return r && i >= 0 && i < mw ? r[i] : 0u;
                };
                a = at(r0, x0);
                b = at(r0, x0 + 1);
                c = at(r1, x0);
                e = at(r1, x0 + 1);
            }
            if ((a | b | c | e) == 0)
                continue;
            const std::uint32_t fx = static_cast<std::uint32_t>(sx & 0xFFFF) >> 8;
            const std::uint32_t top2 = a * (256 - fx) + b * fx;
            const std::uint32_t bottom2 = c * (256 - fx) + e * fx;
            const std::uint32_t cover = (top2 * (256 - fy) + bottom2 * fy + 32768) >> 16;
            if (cover != 0)
                stamp.Put(*d, std::min(cover, 255u));
        }
    }
}

} // namespace nocteva
