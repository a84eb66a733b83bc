#include "core/graphics/TextMask.h"

#include <algorithm>

namespace nocteva {

namespace {

// One colour byte per shift, mixed by coverage c (0..255), rounded.
inline std::uint32_t Mix(std::uint32_t d, std::uint32_t p, std::uint32_t c)
{
    const std::uint32_t inv = 255 - c;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t v = ((d >> shift) & 0xFF) * inv + ((p >> shift) & 0xFF) * c;
        out |= ((v + 127) / 255) << shift;
    }
    return out;
}

} // namespace

void StampMask(TDIBRaster& Dest, const TAlphaChannel& Mask, std::int32_t X, std::int32_t Y, std::int32_t Width,
               std::int32_t Height, std::uint32_t Pixel, TRect Clip)
{
    const std::int32_t mw = Mask.Width(), mh = Mask.Height();
    if (!Dest.Bits() || !Mask.Data() || Width <= 0 || Height <= 0)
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
    const std::uint8_t* mask = Mask.Data();
    if (Width == mw && Height == mh) {
        for (std::int64_t y = top; y <= bottom; ++y) {
            const std::uint8_t* m = mask + (y - Y) * mw + (left - X);
            std::uint32_t* d = &Dest.Pixel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(y));
            for (std::int64_t n = right - left + 1; n > 0; --n, ++m, ++d)
                if (*m != 0)
                    *d = Mix(*d, Pixel, *m);
        }
        return;
    }
    // Bilinear: target pixel centres mapped onto the mask in 16.16 fixed
    // point; samples beyond the mask's edge count as uncovered.
    const std::int64_t stepX = (std::int64_t{mw} << 16) / Width;
    const std::int64_t stepY = (std::int64_t{mh} << 16) / Height;
    const auto at = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        return x < 0 || y < 0 || x >= mw || y >= mh ? 0u : mask[y * mw + x];
    };
    for (std::int64_t y = top; y <= bottom; ++y) {
        const std::int64_t sy = (y - Y) * stepY + stepY / 2 - 0x8000;
        const std::int64_t y0 = sy >> 16;
        const std::uint32_t fy = static_cast<std::uint32_t>(sy & 0xFFFF) >> 8;
        std::uint32_t* d = &Dest.Pixel(static_cast<std::int32_t>(left), static_cast<std::int32_t>(y));
        std::int64_t sx = (left - X) * stepX + stepX / 2 - 0x8000;
        for (std::int64_t x = left; x <= right; ++x, ++d, sx += stepX) {
            const std::int64_t x0 = sx >> 16;
            const std::uint32_t fx = static_cast<std::uint32_t>(sx & 0xFFFF) >> 8;
            const std::uint32_t a = at(x0, y0) * (256 - fx) + at(x0 + 1, y0) * fx;
            const std::uint32_t b = at(x0, y0 + 1) * (256 - fx) + at(x0 + 1, y0 + 1) * fx;
            const std::uint32_t c = (a * (256 - fy) + b * fy + 32768) >> 16;
            if (c != 0)
                *d = Mix(*d, Pixel, std::min(c, 255u));
        }
    }
}

} // namespace nocteva
