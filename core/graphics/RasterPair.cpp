/*
 * Owns the frame raster and, when double-buffered, a back raster of equal size; resizing or
 * toggling replaces both, and swapping exchanges owners.
 */
#include "core/graphics/RasterPair.h"

#include <utility>

namespace nocteva {

TRasterPair::TRasterPair() : FRaster(std::make_unique<TDIBRaster>(64, 64)) {}

void TRasterPair::SetRasterSize(std::int32_t AWidth, std::int32_t AHeight)
{
    FRaster = std::make_unique<TDIBRaster>(AWidth, AHeight);
    FBackRaster.reset();
    if (FDoubleBuffered)
        FBackRaster = std::make_unique<TDIBRaster>(AWidth, AHeight);
}

void TRasterPair::SetDoubleBuffered(bool Value)
{
    FDoubleBuffered = Value;
    // Reallocates at the current size, so toggling discards both rasters' contents.
    SetRasterSize(FRaster->Width(), FRaster->Height());
}

void TRasterPair::SwapRasters()
{
    if (FDoubleBuffered && FBackRaster)
        std::swap(FRaster, FBackRaster);
}

} // namespace nocteva
