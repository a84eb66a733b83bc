#pragma once
// The frame raster and, when double-buffered, a back raster of the same size
// that feedback effects draw into before the two are swapped. Plain memory:
// the show engine owns the pair it computes frames in, and the raster control
// that shows them paints it.

#include "core/graphics/DIBRaster.h"

#include <cstdint>
#include <memory>

namespace nocteva {

class TRasterPair {
public:
    // A 64 x 64 frame raster, no back raster.
    TRasterPair();

    TDIBRaster& Raster() const { return *FRaster; }
    // Present only when double-buffered.
    TDIBRaster* BackRaster() const { return FBackRaster.get(); }
    bool DoubleBuffered() const { return FDoubleBuffered; }
    std::int32_t Width() const { return FRaster->Width(); }
    std::int32_t Height() const { return FRaster->Height(); }

    // New rasters of the size (contents not kept).
    void SetRasterSize(std::int32_t AWidth, std::int32_t AHeight);
    void SetDoubleBuffered(bool Value);
    // Exchanges Raster and BackRaster when double-buffered.
    void SwapRasters();

private:
    std::unique_ptr<TDIBRaster> FRaster;
    std::unique_ptr<TDIBRaster> FBackRaster;
    bool FDoubleBuffered = false;
};

} // namespace nocteva
