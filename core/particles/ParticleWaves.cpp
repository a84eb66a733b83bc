#include "core/particles/ParticleWaves.h"

#include <algorithm>
#include <limits>

namespace nocteva {

// ---- TParticleWaves

void TParticleWaves::Allocate()
{
    TParticleSystem::Allocate();
    // The chain parameter does not change from frame to frame: the running
    // sum of 360 / n, with the rounding it accumulates.
    FChain.assign(static_cast<std::size_t>(FCount), 0.0f);
    const float step = FCount > 0 ? 360.0f / static_cast<float>(FCount) : 0.0f;
    float t = 0.0f;
    for (float& c : FChain) {
        c = t;
        t = t + step;
    }
}

void TParticleWaves::Release()
{
    std::vector<float>().swap(FChain);
    TParticleSystem::Release();
}

void TParticleWaves::LoadConfig(const TWaveConfig& Config)
{
    SetCount(Config.ParticleCount);
    SetRenderMode(Config.RenderMode);
    Waves = Config.Waves;
    Speed = Config.Speed;
    Pos = Config.Pos;
    BaseRed = Config.BaseRed;
    BaseGreen = Config.BaseGreen;
    BaseBlue = Config.BaseBlue;
    AmpRed = Config.AmpRed;
    AmpGreen = Config.AmpGreen;
    AmpBlue = Config.AmpBlue;
    FreqRed = Config.FreqRed;
    FreqGreen = Config.FreqGreen;
    FreqBlue = Config.FreqBlue;
    ShiftRed = Config.ShiftRed;
    ShiftGreen = Config.ShiftGreen;
    ShiftBlue = Config.ShiftBlue;
    Rotation = Config.Angle;
    Spin = Config.Rot;
}

void TParticleWaves::Animate()
{
    const TParticleKernels& kernels = ParticleKernels();
    const float p = Pos;
    const std::size_t n = static_cast<std::size_t>(FCount);
    const float* t = FChain.data();

    // Every record's amplitude and frequency at this moment; the frequency
    // already turns degrees into radians.
    float amplitude[9], frequency[9];
    for (std::size_t r = 0; r < 9; ++r) {
        const TWaveRecord& w = Waves[r];
        amplitude[r] = w.AmpBase + w.AmpSwing * SinSingle(p * w.AmpRate / DegreesPerRadian);
        frequency[r] = (w.FreqBase + w.FreqSwing * SinSingle(p * w.FreqRate / DegreesPerRadian)) / DegreesPerRadian;
    }

    // Positions axis by axis; harmonics of amplitude 0 cost nothing.
    float* axes[3] = {FPointX.data(), FPointY.data(), FPointZ.data()};
    for (std::size_t a = 0; a < 3; ++a) {
        if (amplitude[a] != 0.0f)
            kernels.WaveTerm(t, n, frequency[a], Waves[a].Phase, amplitude[a], axes[a], false);
        else
            std::fill_n(axes[a], n, 0.0f);
        for (std::size_t h = 1; h < 3; ++h) {
            const std::size_t r = h * 3 + a;
            if (amplitude[r] != 0.0f)
                kernels.WaveTerm(t, n, frequency[r], Waves[r].Phase, amplitude[r], axes[a], true);
        }
    }

    // Colours: the phase speed P * Shift in radians, the place along the
    // chain in degrees.
    std::uint32_t* colors = FColors.data();
    kernels.ColorChannel(t, n, p * ShiftRed, FreqRed, AmpRed, BaseRed, 16, true, colors);
    kernels.ColorChannel(t, n, p * ShiftGreen, FreqGreen, AmpGreen, BaseGreen, 8, false, colors);
    kernels.ColorChannel(t, n, p * ShiftBlue, FreqBlue, AmpBlue, BaseBlue, 0, false, colors);

    Pos = Pos + Speed;
    TParticleSystem::Animate();
}

// ---- TParticleWaveEffect

TParticleWaveEffect::TParticleWaveEffect(TParticleWaves& Waves, std::int32_t RasterWidth, std::int32_t RasterHeight)
    : FWaves(Waves),
      FRasterWidth(RasterWidth),
      FRasterHeight(RasterHeight),
      FWorld(TVector3{}, TPoint{RasterWidth / 2, RasterHeight / 2}, TVector3{},
             -static_cast<float>((std::int64_t(RasterWidth) + RasterHeight) / 2)),
      FWaveMap(RasterWidth, RasterHeight)
{
    FWorld.Add(FWaves);
}

namespace {
// Size * Percent div 100, kept in 32 bits for percentages from damaged data.
std::int32_t PercentOf(std::int32_t Size, std::int32_t Percent)
{
    const std::int64_t v = std::int64_t(Size) * Percent / 100;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
} // namespace

void TParticleWaveEffect::Setup(const TWaveConfig& Config, std::int32_t ControlWidth, std::int32_t ControlHeight)
{
    FWorkCfg.Assign(Config);
    const std::int32_t oldWidth = FWorkCfg.Width, oldHeight = FWorkCfg.Height;
    FWorkCfg.Width = ControlWidth;
    FWorkCfg.Height = ControlHeight;
    FWorkCfg.ScaleToSize(oldWidth, oldHeight);
    FWaves.LoadConfig(FWorkCfg);

    const std::int32_t centerX = PercentOf(FRasterWidth, FWorkCfg.ZoomCenterX);
    const std::int32_t centerY = PercentOf(FRasterHeight, FWorkCfg.ZoomCenterY);
    switch (FWorkCfg.TransMapStyle) {
    case TTransMapStyle::tmsWaved:
        // Its amplitudes are percent of the raster size.
        FWorkCfg.ScaleMapAmplitudes(FRasterWidth, FRasterHeight);
        FWaveMap.BuildWaved(FWorkCfg.SinMagicParams);
        break;
    case TTransMapStyle::tmsWavedZoom:
    case TTransMapStyle::tmsWavedZoomOverlay:
        FWaveMap.BuildZoom(FWorkCfg.SinMagicParams, centerX, centerY,
                           FWorkCfg.TransMapStyle == TTransMapStyle::tmsWavedZoomOverlay);
        break;
    case TTransMapStyle::tmsWavedZoomCombined:
        FWaveMap.BuildCombined(FWorkCfg.SinMagicParams, FWorkCfg.SinMagicParams2, centerX, centerY);
        break;
    default:
        // A style this program does not know moves nothing.
        FWaveMap.Reset();
        break;
    }
}

void TParticleWaveEffect::DrawParticles(TDIBRaster& Raster)
{
    FWaves.Raster = &Raster;
    FWorld.Render();
}

void TParticleWaveEffect::ComposeFrame(TDIBRaster& Raster, TDIBRaster* BackRaster)
{
    const bool after = FWorkCfg.TransMapMode == TTransMapMode::tmmApplyAfter;
    const bool before = FWorkCfg.TransMapMode == TTransMapMode::tmmApplyBefore;
    if (FWorkCfg.TransMapFilter && BackRaster) {
        if (after)
            DrawParticles(Raster);
        // The map into the back raster, smoothed and faded back: in one pass
        // through a few rows where the map allows it (the back raster then
        // keeps what it held, which nothing reads).
        FWaveMap.ExecuteSmoothFaded(Raster, *BackRaster, FWorkCfg.MotionBlur);
        if (before)
            DrawParticles(Raster);
    } else if (FWorkCfg.SmoothFilter && BackRaster) {
        // The rasters were exchanged: the back one holds the previous picture.
        FSmoother.ExecuteFaded(*BackRaster, Raster, FWorkCfg.MotionBlur);
        DrawParticles(Raster);
    } else {
        // Also where the show has no back raster for the filters.
        Raster.Fade(FWorkCfg.MotionBlur);
        DrawParticles(Raster);
    }
}

} // namespace nocteva
