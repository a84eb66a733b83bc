#pragma once
// The particle-wave effect: a closed chain of points whose positions are
// sums of sine waves that swell and drift over time, coloured by sine waves
// along the chain, turning in space, and leaving trails through fading,
// smoothing and a full-screen displacement map.
//
// TParticleWaves computes the points and colours of each frame.
// TParticleWaveEffect holds what one run of the effect works with (the
// world, the map, the smoothing, the configuration adapted to the screen)
// and composes a frame on the show's two rasters.

#include "core/graphics/Filters.h"
#include "core/particles/WaveConfig.h"
#include "core/particles/World3d.h"

#include <cstdint>
#include <memory>

namespace nocteva {

class TParticleWaves : public TParticleSystem {
public:
    TParticleWaves() = default;

    TWaveRecords Waves{};
    float Speed = 0.0f;
    float Pos = 0.0f; // the effect's time; advanced by Speed every frame
    float BaseRed = 0.0f, BaseGreen = 0.0f, BaseBlue = 0.0f;
    float AmpRed = 0.0f, AmpGreen = 0.0f, AmpBlue = 0.0f;
    float FreqRed = 0.0f, FreqGreen = 0.0f, FreqBlue = 0.0f;
    float ShiftRed = 0.0f, ShiftGreen = 0.0f, ShiftBlue = 0.0f;

    // Takes over the configuration: its count (all particles cleared), render
    // mode, waves, timing and colours, Rotation from its Angle and Spin from
    // its Rot. Velocity and Position stay.
    void LoadConfig(const TWaveConfig& Config);
    // The chain parameter of particle k in degrees: the sum of k steps of
    // 360 / Count.
    float ChainAngle(std::int32_t k) const { return FChain[static_cast<std::size_t>(k)]; }

    // The frame's points and colours, then Pos += Speed, then the inherited
    // step (Rotation += Spin, Position += Velocity).
    void Animate() override;

protected:
    void Allocate() override;
    void Release() override;

private:
    std::vector<float> FChain;
};

class TParticleWaveEffect {
public:
    // What a run of the effect needs for a frame raster of RasterWidth x
    // RasterHeight: the world (camera at rest, screen centre in the middle,
    // eye distance -((W + H) div 2)) with Waves in it, the displacement map
    // and the smoothing. Waves is not owned and must outlive the effect.
    TParticleWaveEffect(TParticleWaves& Waves, std::int32_t RasterWidth, std::int32_t RasterHeight);
    TParticleWaveEffect(const TParticleWaveEffect&) = delete;
    TParticleWaveEffect& operator=(const TParticleWaveEffect&) = delete;

    // The set-up of the first frame: the working copy of Config with its
    // wave amplitudes scaled from the configuration's design size to the
    // control's size (ControlWidth x ControlHeight, the shown size), loaded
    // into the particle waves, and the displacement map built by its style
    // for the raster size.
    void Setup(const TWaveConfig& Config, std::int32_t ControlWidth, std::int32_t ControlHeight);

    // One frame on the show's rasters: Rasters has Raster(), BackRaster()
    // (null when there is none) and SwapRasters(), like the show engine and
    // TRasterPair. Nothing is done while the particle waves hold no
    // particle. Allocates nothing.
    template <class TRasters>
    void DrawFrame(TRasters& Rasters)
    {
        if (FWaves.Count() < 1)
            return;
        // Smoothing alone reads the previous picture from the back raster.
        if (!FWorkCfg.TransMapFilter && FWorkCfg.SmoothFilter && Rasters.BackRaster())
            Rasters.SwapRasters();
        ComposeFrame(Rasters.Raster(), Rasters.BackRaster());
    }

    TWorld3d& World() { return FWorld; }
    TTranslationMap& WaveMap() { return FWaveMap; }
    const TWaveConfig& WorkConfig() const { return FWorkCfg; }
    TParticleWaves& Waves() { return FWaves; }

private:
    // The stages after the exchange of rasters, in order.
    void ComposeFrame(TDIBRaster& Raster, TDIBRaster* BackRaster);
    void DrawParticles(TDIBRaster& Raster);

    TParticleWaves& FWaves;
    std::int32_t FRasterWidth;
    std::int32_t FRasterHeight;
    TWorld3d FWorld;
    TTranslationMap FWaveMap;
    TFastSmooth FSmoother;
    TWaveConfig FWorkCfg;
};

} // namespace nocteva
