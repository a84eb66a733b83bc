#pragma once
// The complete description of one particle-wave effect: particle count,
// the sine waves of the positions and colours, how the particles are drawn
// and which full-screen filters run. Kept inside a project as the object
// "WaveCfg" of a particle-wave sequence, and shipped as wave files (.psw):
// a flat little-endian record whose first value is its version (1, 2 or 3).

#include "core/graphics/Filters.h"
#include "core/particles/World3d.h"
#include "core/persistence/ReflectionObjects.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nocteva {

// Stored in one byte each, in this order.
enum class TTransMapMode : std::uint8_t { tmmApplyBefore = 0, tmmApplyAfter = 1 };
enum class TTransMapStyle : std::uint8_t {
    tmsWaved = 0,
    tmsWavedZoom = 1,
    tmsWavedZoomOverlay = 2,
    tmsWavedZoomCombined = 3,
};

// One sine wave of one axis: its phase (degrees), and an amplitude and a
// frequency that each swing around a base value over time.
struct TWaveRecord {
    float Phase = 0.0f;
    float AmpBase = 0.0f, AmpSwing = 0.0f, AmpRate = 0.0f;
    float FreqBase = 0.0f, FreqSwing = 0.0f, FreqRate = 0.0f;
    bool operator==(const TWaveRecord&) const = default;
};

// Record index = harmonic * 3 + axis (harmonic 0..2; axis 0 x, 1 y, 2 z).
using TWaveRecords = std::array<TWaveRecord, 9>;

class TWaveConfig : public TReflectivePersistent {
    NOCTEVA_REFLECTIVE_CLASS(TWaveConfig)
public:
    TWaveConfig();

    // Byte sizes of the inner binary values.
    static constexpr std::int64_t WavesSize = 252;
    static constexpr std::int64_t VectorSize = 12;
    static constexpr std::int64_t ParamsSize = 64;
    // Byte sizes of wave files of versions 1, 2 and 3.
    static constexpr std::size_t WaveFileSize[4] = {0, 423, 435, 499};

    // ---- published
    std::string Name = "Empty";
    std::int32_t ParticleCount = 200;
    // Each frame keeps (1 - 2^-MotionBlur) of the previous picture.
    std::int32_t MotionBlur = 0;
    bool SmoothFilter = false;
    bool TransMapFilter = false;
    TRenderMode RenderMode = TRenderMode::rmDraw;
    TTransMapMode TransMapMode = TTransMapMode::tmmApplyBefore;
    TTransMapStyle TransMapStyle = TTransMapStyle::tmsWaved;
    // Zoom centre in percent of the raster's width and height.
    std::int32_t ZoomCenterX = 0;
    std::int32_t ZoomCenterY = 0;
    float Speed = 0.05f;
    float Pos = 0.0f;
    float BaseRed = 0.0f, BaseGreen = 0.0f, BaseBlue = 0.0f;
    float AmpRed = 0.0f, AmpGreen = 0.0f, AmpBlue = 0.0f;
    float FreqRed = 1.0f, FreqGreen = 1.0f, FreqBlue = 1.0f;
    float ShiftRed = 0.1f, ShiftGreen = 0.2f, ShiftBlue = 0.3f;
    // The size the wave amplitudes were designed for.
    std::int32_t Width = 256;
    std::int32_t Height = 256;

    // ---- inner
    TWaveRecords Waves;
    TVector3 Angle; // starting rotation (degrees)
    TVector3 Rot;   // rotation added every frame (degrees)
    TFilterParams SinMagicParams{};
    TFilterParams SinMagicParams2{};

    void AssignInnerProperties(const TReflectivePersistent& source) override;
    void ReadInnerProperties(TPropertyBag& bag) override;
    void WriteInnerProperties(TPropertyBag& bag) const override;

    // Reads a wave file; Name becomes the file name without its folder and
    // its last four characters. A file that cannot be opened raises
    // EFOpenError; damaged contents raise EPropertyBagError (below) and
    // leave the object unchanged.
    void LoadFromWaveFile(const std::string& FileName);
    // The same from bytes; Where names them in error texts. Name is kept.
    // Raises EPropertyBagError (code 0, the offset of the damage) for an
    // unknown version, a particle count outside 0..TParticleSystem::MaxCount,
    // a render mode, map mode or map style outside its list (of the integer
    // fields only the low byte counts) and data that ends before its
    // version's last field; bytes after it are ignored.
    void LoadFromWaveBytes(const std::uint8_t* Data, std::size_t Size, const std::string& Where);
    // Writes the newest form (version 3, 499 bytes).
    std::vector<std::uint8_t> SaveToWaveBytes() const;
    void SaveToWaveFile(const std::string& FileName) const;

    // With Width and Height already set to the new size: scales the x, y
    // and z amplitudes of every wave by the change of width, height and
    // their mean.
    void ScaleToSize(std::int32_t OldWidth, std::int32_t OldHeight);
    // The waved map's amplitudes are percent of the raster: makes them pixels.
    void ScaleMapAmplitudes(std::int32_t RasterWidth, std::int32_t RasterHeight);
};

// Registers TWaveConfig with the class registry.
void RegisterParticlesClasses();

} // namespace nocteva
