/*
 * Holds one weight byte per pixel in frame memory and mixes two rasters through it with the shared
 * blend kernel. Fill and FillRect shape the weights first, and Blend only reads them.
 */
#include "core/graphics/AlphaChannel.h"

#include "core/graphics/Kernels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace nocteva {

TAlphaChannel::TAlphaChannel(std::int32_t AWidth, std::int32_t AHeight)
{
    if (AWidth <= 0 || AHeight <= 0 || AWidth == INT32_MAX || AHeight == INT32_MAX)
        return;
    // Rounds each side up to even as rasters do, e.g. 7 x 5 becomes 8 x 6, so the map matches a
    // raster made from the same size.
    FWidth = AWidth + (AWidth & 1);
    FHeight = AHeight + (AHeight & 1);
    FData.reset(static_cast<std::uint8_t*>(
        AllocateFrameMemory(static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight))));
    // Unlike a raster, a map whose memory cannot be had throws instead of staying empty.
    if (!FData)
        throw std::bad_alloc();
}

void TAlphaChannel::Fill(std::uint8_t Value)
{
    if (FData)
        std::memset(FData.get(), Value, static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight));
}

void TAlphaChannel::FillRect(TRect R, std::uint8_t Value)
{
    if (!FData)
        return;
    ClampRect(R, TRect{0, 0, FWidth - 1, FHeight - 1});
    if (RectEmpty(R))
        return;
    for (int y = R.Top; y <= R.Bottom; ++y)
        std::memset(FData.get() + static_cast<std::size_t>(y) * FWidth + R.Left, Value, RectWidth(R));
}

void TAlphaChannel::Blend(const TDIBRaster& A, const TDIBRaster& B, TDIBRaster& Dest) const
{
    // The smallest of the four pixel counts keeps the kernel inside every buffer; an empty map
    // gives 0 and nothing is done.
    const std::size_t count =
        std::min({static_cast<std::size_t>(FWidth) * static_cast<std::size_t>(FHeight), A.PixelCount(),
                  B.PixelCount(), Dest.PixelCount()});
    if (count == 0)
        return;
    GraphicsKernels.Blend(A.Bits(), B.Bits(), FData.get(), Dest.Bits(), count);
}

} // namespace nocteva
