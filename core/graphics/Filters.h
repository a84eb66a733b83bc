#pragma once
// Whole-raster filters: one source raster in, one destination raster of the
// same size out, each a single pass over the linear pixel array with tables
// built beforehand. The particle waves use the displacement map and the
// smoothing every frame; the about boxes ripple their logo with the water.

#include "core/graphics/DIBRaster.h"
#include "core/graphics/FrameMemory.h"
#include "core/graphics/Kernels.h"

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace nocteva {

class TGfxFilter {
public:
    virtual ~TGfxFilter() = default;
    virtual void Apply() = 0;
};

// A filter with one source and one destination (not owned). Source and
// destination must be distinct rasters of the filter's size; Apply raises
// EGraphicException when a raster is missing or of another size instead of
// reading or writing beyond it.
class TMonadicFilter : public TGfxFilter {
public:
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    TDIBRaster* Source() const { return FSource; }
    TDIBRaster* Dest() const { return FDest; }
    // Stores the source and takes over its size.
    virtual void SetSource(TDIBRaster* Raster);
    virtual void SetDest(TDIBRaster* Raster);
    void Execute(TDIBRaster& ASource, TDIBRaster& ADest);

protected:
    TMonadicFilter(std::int32_t AWidth, std::int32_t AHeight) : FWidth(AWidth), FHeight(AHeight) {}
    // Raises unless source and destination exist and both are w x h.
    void CheckRasters(const char* routine, std::int32_t w, std::int32_t h) const;

    std::int32_t FWidth;
    std::int32_t FHeight;
    TDIBRaster* FSource = nullptr;
    TDIBRaster* FDest = nullptr;
};

// 16 single-precision values: [0..3] amplitudes and [4..7] frequencies of the
// column table (indexed by x), [8..11] amplitudes and [12..15] frequencies of
// the row table (indexed by y).
using TFilterParams = std::array<float, 16>;

// Each destination pixel copies one source pixel, named by its byte offset.
class TTranslationMap : public TMonadicFilter {
public:
    TTranslationMap(std::int32_t AWidth, std::int32_t AHeight);

    std::int32_t MapWidth() const { return FMapWidth; }
    std::int32_t MapHeight() const { return FMapHeight; }
    const std::vector<std::int32_t>& Map() const { return FMap; }

    // The identity.
    void Reset();
    // Destination (X, Y) copies source (SrcX, SrcY) mirrored back into the
    // picture at its edges. A destination outside the map is ignored.
    void SetEntry(std::int32_t X, std::int32_t Y, std::int32_t SrcX, std::int32_t SrcY);
    void BuildWaved(const TFilterParams& Params);
    void BuildZoom(const TFilterParams& Params, std::int32_t CenterX, std::int32_t CenterY, bool Overlay);
    void BuildCombined(const TFilterParams& Params, const TFilterParams& Params2, std::int32_t CenterX,
                       std::int32_t CenterY);
    void Apply() override;
    // The map from Raster, then the smoothing of its result faded by Shift
    // (TFastSmooth::ExecuteFaded), back into Raster: the same words. Where
    // every row reads its sources from a few rows above it at most (a waved
    // map), the rows go through a small ring of rows and each finished row
    // is written as soon as no later row reads it; otherwise the map's
    // result goes through Scratch, a raster of the map's size. What Scratch
    // holds afterwards is left open.
    void ExecuteSmoothFaded(TDIBRaster& Raster, TDIBRaster& Scratch, int Shift);

    // The tables the maps are built from (exposed for their tests).
    static std::vector<std::int32_t> WavedTable(const float* Amplitudes, const float* Frequencies, std::int32_t Size);
    static std::vector<float> ZoomTable(const float* Amplitudes, const float* Frequencies, std::int32_t Size);
    // v mirrored into lo..hi.
    static std::int32_t Reflect(std::int32_t v, std::int32_t lo, std::int32_t hi);

private:
    // How Apply follows the map: chosen when the map is first applied after
    // a change (and again on its second use, when the plan and windows that
    // only pay for maps applied more than once are made), not per Apply.
    enum class TPath {
        Undecided, // the map changed, or the kernel table did
        Shifted,   // from the shifts a waved map was built from
        Separable, // from the columns and rows a zoom was built from
        FirstUse,  // the map as it is, until it is applied a second time
        Windows,   // window steps
        Plan,      // the map with its plan
        Map,       // the map as it is
    };
    void MapChanged();
    void ChoosePath();
    // The entry of source (SrcX, SrcY) mirrored into the picture.
    std::int32_t EntryOf(std::int32_t SrcX, std::int32_t SrcY) const;

    std::int32_t FMapWidth = 0;
    std::int32_t FMapHeight = 0;
    std::vector<std::int32_t> FMap;
    // The map's plan and its window steps for the fast paths (Kernels.h),
    // made once the same map is applied a second time (ChoosePath).
    std::vector<TTranslationStep> FPlan;
    std::vector<TWindowStep> FWindows;
    TPath FPath = TPath::Undecided;
    std::uint32_t FPathGeneration = 0; // the kernel table the path was chosen for
    // What a waved map was built from (TShiftedMap): the column shift of
    // every row and the groups of every column shift; empty once the map
    // changes.
    std::vector<std::int32_t> FColumnShift;
    std::vector<TShiftGroup> FShiftGroups;
    std::int32_t FLeastShift = 0;
    std::int32_t FDeepest = 0;
    // What a zoom without overlay was built from (TSeparableMap): the source
    // column of every column and the source row of every row; empty once
    // the map changes.
    std::vector<std::int32_t> FSourceColumns;
    std::vector<std::int32_t> FSourceRows;
    // For ExecuteSmoothFaded: the most rows any row's sources lie above it
    // (-1: not known yet; found on its first use), and the ring of rows.
    std::int64_t FRingLead = -1;
    std::vector<std::uint32_t, TFrameAllocator<std::uint32_t>> FRing;
};

// Four-neighbour average; first and last rows black.
class TFastSmooth : public TMonadicFilter {
public:
    TFastSmooth() : TMonadicFilter(0, 0) {}
    void Apply() override;
    // The smoothing, then TDIBRaster::Fade(Shift) of the destination, in one
    // pass over it: the same words.
    void ExecuteFaded(TDIBRaster& ASource, TDIBRaster& ADest, int Shift);

private:
    // Smooths, and fades by Shift unless it is negative.
    void Run(int Shift);
};

// Refraction of the source through a field of 16-bit heights.
class TRefractionMap : public TMonadicFilter {
public:
    TRefractionMap(std::int32_t AWidth, std::int32_t AHeight);

    std::int32_t MapWidth() const { return FMapWidth; }
    std::int32_t MapHeight() const { return FMapHeight; }
    std::int16_t* Heights() { return FHeights.data(); }
    const std::int16_t* Heights() const { return FHeights.data(); }
    std::int16_t& Height(std::int32_t x, std::int32_t y) { return FHeights[static_cast<std::size_t>(y) * FMapWidth + x]; }
    float RefractionIndex() const { return FRefractionIndex; }
    // Offsets[d] for d in -2048..2047.
    std::int32_t Offset(std::int32_t d) const { return FOffsets[static_cast<std::size_t>(d + 2048)]; }

    void SetRefraction(float Index);
    void Apply() override;
    // The same for the destination rows FirstRow..EndRow - 1 only.
    void ApplyRows(std::int32_t FirstRow, std::int32_t EndRow);

private:
    std::int32_t FMapWidth = 0;
    std::int32_t FMapHeight = 0;
    std::vector<std::int16_t, TFrameAllocator<std::int16_t>> FHeights;
    float FRefractionIndex = 0.0f;
    std::array<std::int32_t, 4096> FOffsets{};
    // The offsets with their signs applied, rows in pixels: what the fast
    // paths look up.
    std::array<std::int32_t, 4096> FSignedColumns{};
    std::array<std::int32_t, 4096> FSignedRows{};
};

// Water ripples: refraction through one height field, then one step of the
// wave simulation into the same field (from the other, which holds the newer
// heights); the two alternate. Both run over bands of rows in turn, which
// gives the same words as two whole passes (a band's refraction reads only
// its rows and the next, which the step has not reached) and finds the
// band's heights still in the cache for the step.
class TWaterize : public TMonadicFilter {
public:
    TWaterize(std::int32_t AWidth, std::int32_t AHeight);

    // The height field outside code disturbs.
    TRefractionMap& Surface() { return *FPrevious; }
    TRefractionMap& Current() { return *FCurrent; }
    void Apply() override;

private:
    std::unique_ptr<TRefractionMap> FCurrent;
    std::unique_ptr<TRefractionMap> FPrevious;
};

// Adds Round(Amplitude * sin((x * 360 * Frequency + Phase) / (W * 57.29...)))
// to every inner height (vertical stripes).
void AddWave(TRefractionMap& Surface, float Amplitude, float Phase, float Frequency);
// Sets a block of heights; the part outside the surface is left out.
void SetHeightBlock(TRefractionMap& Surface, std::int32_t X, std::int32_t Y, std::int16_t Height,
                    std::int32_t BlockWidth, std::int32_t BlockHeight);

} // namespace nocteva
