#pragma once
// A per-pixel weight map the size of a raster: weight w (0..255) is the share
// of the first source in 256ths. Transitions and text effects shape a mask in
// it and mix two rasters through it.

#include "core/graphics/DIBRaster.h"
#include "core/graphics/FrameMemory.h"

#include <cstdint>
#include <memory>

namespace nocteva {

class TAlphaChannel {
public:
    // Sizes rounded up to even as for rasters; a size that is not positive
    // gives an empty map. Contents are undefined until filled.
    TAlphaChannel(std::int32_t AWidth, std::int32_t AHeight);
    TAlphaChannel(const TAlphaChannel&) = delete;
    TAlphaChannel& operator=(const TAlphaChannel&) = delete;

    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    std::uint8_t* Data() { return FData.get(); }
    const std::uint8_t* Data() const { return FData.get(); }

    void Fill(std::uint8_t Value);
    void FillRect(TRect R, std::uint8_t Value);
    // Per colour byte: b + (((a - b) * w) >> 8) with the shift flooring, so
    // w = 0 gives b and w = 255 gives a, or a - 1 where a > b; fourth byte 0.
    // Dest may be A or B. Works over the pixels all four share in linear
    // order (the whole map when the sizes agree, as they do in every use).
    void Blend(const TDIBRaster& A, const TDIBRaster& B, TDIBRaster& Dest) const;

private:
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    std::unique_ptr<std::uint8_t[], TFrameMemoryDeleter> FData;
};

} // namespace nocteva
