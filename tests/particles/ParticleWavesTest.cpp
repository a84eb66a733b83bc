/*
 * Tests the particle wave system, its vector kernels and the full-screen effect built on it. A
 * loaded configuration feeds TParticleWaves, whose Animate call fills per-particle points, chain
 * angles and colours. These are checked against the plain sine formulas. The fast kernels (sine,
 * turning, projection) and whole frames at each available SIMD level are compared bit for bit with
 * the reference level. The effect tests run a one-particle scene through the map, smoothing and
 * fade filters on double-buffered rasters. SetSimdLevel is process-wide state, so every helper
 * that changes it sets it back to DefaultSimdLevel before returning.
 */
#include "core/particles/ParticleWaves.h"

#include "core/graphics/Kernels.h"
#include "core/graphics/RasterPair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace nocteva {
namespace {

// Dividing degrees by g gives radians, so the expected values below take the form sin(degrees /
// g).
constexpr float g = DegreesPerRadian;

// The particle system loaded with a configuration, one frame computed.
std::unique_ptr<TParticleWaves> Animated(const TWaveConfig& config)
{
    // LoadConfig must come before Animate; the returned object holds exactly one computed frame.
    auto waves = std::make_unique<TParticleWaves>();
    waves->LoadConfig(config);
    waves->Animate();
    return waves;
}

// The default records make x a phase-90 harmonic and y a phase-0 harmonic, both with amplitude 128
// and frequency 1, and leave z flat, so the 200 particles trace a circle of radius 128.
TEST(ParticleWavesTest, DefaultConfigurationIsACircleInThePlane)
{
    TWaveConfig config;
    config.Rot = {1, 2, 3};
    TParticleWaves waves;
    waves.LoadConfig(config);
    waves.Animate();
    ASSERT_EQ(waves.Count(), 200);
    // Each particle sits 1.8 degrees further along the chain. t is built by repeated addition, so
    // the exact ASSERT_EQ holds only if ChainAngle accumulates the same way.
    const float step = 360.0f / 200.0f;
    float t = 0.0f;
    for (std::int32_t k = 0; k < 200; ++k, t = t + step) {
        ASSERT_EQ(waves.ChainAngle(k), t) << k;
        const float f = 1.0f / g;
        const TVector3 expected{SinSingle(f * (90.0f + t)) * 128.0f, SinSingle(f * (0.0f + t)) * 128.0f, 0.0f};
        ASSERT_EQ(waves.Point(k), expected) << k;
    }
    // Particle 0 is at angle 0: sin(90°)·128 = 128 for x and sin(0°) = 0 for y. Particle 50 is at
    // 90°, so x is sin(180°)·128, which is only near 0, and y is 128.
    EXPECT_EQ(waves.Point(0), (TVector3{128, 0, 0}));
    EXPECT_NEAR(waves.Point(50).Y, 128.0f, 1e-4);
    EXPECT_NEAR(waves.Point(50).X, 0.0f, 1e-4);
    // After one Animate, Pos has advanced by one step and Rotation holds one increment of Rot.
    EXPECT_EQ(waves.Pos, 0.05f);
    EXPECT_EQ(waves.Rotation, (TVector3{1, 2, 3}));
}

TEST(ParticleWavesTest, WavesSwellAndDriftWithTime)
{
    TWaveConfig config;
    config.ParticleCount = 8;
    config.Pos = 30.0f;
    // The record index is harmonic · 3 + axis. Its fields are phase 10, amplitude 40 swinging by
    // 20 at rate 2, and frequency 3 swinging by 0.5 at rate 4.
    config.Waves[2] = {10, 40, 20, 2, 3, 0.5f, 4}; // harmonic 0 of z
    const auto animated = Animated(config);
    const TParticleWaves& waves = *animated;
    // The frame uses Pos as loaded (30), not the advanced value.
    const float p = 30.0f;
    const float a = 40.0f + 20.0f * SinSingle(p * 2.0f / g);
    const float f = (3.0f + 0.5f * SinSingle(p * 4.0f / g)) / g;
    // Particle 3 of 8 lies at 135°, so its z is sin(f·(10 + 135)) · a, with the swung amplitude
    // and frequency above.
    EXPECT_EQ(waves.Point(3).Z, SinSingle(f * (10.0f + 135.0f)) * a);
}

TEST(ParticleWavesTest, AnAxisWithoutItsFirstHarmonicStillMoves)
{
    TWaveConfig config;
    config.ParticleCount = 8;
    config.Waves[0].AmpBase = 0.0f;
    // Harmonic 1 of x, with amplitude 50 and frequency 2, is the only x term left once harmonic
    // 0's amplitude is zero.
    config.Waves[3] = {0, 50, 0, 0, 2, 0, 0}; // harmonic 1 of x
    const auto animated = Animated(config);
    const TParticleWaves& waves = *animated;
    EXPECT_EQ(waves.Point(0).X, 0.0f);
    // Particle 1 of 8 sits at 45°; frequency 2 makes that 90°, so x = sin(90°)·50 ≈ 50. Particle 0
    // stays at 0.
    EXPECT_EQ(waves.Point(1).X, SinSingle(2.0f / g * 45.0f) * 50.0f);
    EXPECT_NEAR(waves.Point(1).X, 50.0f, 1e-4);
}

TEST(ParticleWavesTest, ColoursFollowTheChainAndSaturate)
{
    TWaveConfig config;
    // With 360 particles, particle k sits at k degrees.
    config.ParticleCount = 360;
    config.AmpRed = 300.0f;
    config.ShiftRed = 0.0f;
    config.BaseGreen = 100.5f;
    config.AmpBlue = 10.0f;
    config.BaseBlue = 20.0f;
    config.FreqBlue = 3.0f;
    config.Pos = 2.0f;
    const auto animated = Animated(config);
    const TParticleWaves& waves = *animated;
    // reds starts as {max, min} so that the loop records the smallest and largest red seen.
    std::uint32_t reds[2] = {255, 0};
    for (std::int32_t k = 0; k < 360; ++k) {
        const std::uint32_t c = waves.Colors()[k];
        reds[0] = std::min(reds[0], c >> 16);
        reds[1] = std::max(reds[1], c >> 16);
        // BaseGreen 100.5 gives green 100: the channel is truncated toward zero, not rounded.
        ASSERT_EQ((c >> 8) & 0xFF, 100u) << k; // truncated
        const float t = waves.ChainAngle(k);
        // The blue phase Pos · ShiftBlue (2 · 0.3 with the default shift) is added in radians,
        // while the chain term t · FreqBlue is converted from degrees.
        const float blue = SinSingle(2.0f * 0.3f + t * 3.0f / g) * 10.0f + 20.0f;
        ASSERT_EQ(c & 0xFF, static_cast<std::uint32_t>(blue)) << k;
        ASSERT_EQ(c >> 24, 0u);
    }
    // Red is sin(t)·300, which swings from -300 to 300. Reaching exactly 0 and exactly 255 shows
    // the channel is clamped at both ends.
    EXPECT_EQ(reds[0], 0u);
    EXPECT_EQ(reds[1], 255u);
    // Particle 10: sin(10°)·300 ≈ 52.1, truncated to 52, below the clamp.
    EXPECT_EQ(waves.Colors()[10] >> 16, static_cast<std::uint32_t>(SinSingle(10.0f / g) * 300.0f));
}

// ---- fast kernels against the plain formulas

std::vector<TSimdLevel> FastLevels()
{
    // Only levels whose kernel table differs from the reference table (compared by address) are
    // kept, so levels that fall back to the reference are not tested against themselves.
    std::vector<TSimdLevel> levels;
    for (TSimdLevel l : AvailableSimdLevels())
        if (&ParticleKernelsForLevel(l) != &ParticleKernelsForLevel(TSimdLevel::Reference))
            levels.push_back(l);
    return levels;
}

std::uint32_t UlpDistance(float a, float b)
{
    // Maps a float's bits to an unsigned key that grows with the float's value. Negatives are
    // reflected below 0x80000000 and positives placed above it, so the key difference counts the
    // floats between a and b. Both +0 and -0 map to 0x80000000, so their distance is 0. 1.0f and
    // the next float up are 1 apart.
    const auto key = [](float f) {
        const auto u = std::bit_cast<std::uint32_t>(f);
        return (u & 0x80000000u) ? 0x80000000u - (u & 0x7FFFFFFFu) : 0x80000000u + u;
    };
    const std::uint32_t x = key(a), y = key(b);
    return x > y ? x - y : y - x;
}

TEST(ParticleKernelsTest, FastSineStaysWithinTheRoundingOfThePlainOne)
{
    // Roughly 1.08 million inputs on a fine grid over ±2000.
    std::vector<float> x;
    for (float v = -2000.0f; v < 2000.0f; v += 0.00371f)
        x.push_back(v);
    std::mt19937 random(5);
    // 200,000 random inputs far outside the grid, where range reduction matters.
    std::uniform_real_distribution<float> wide(-300000.0f, 300000.0f);
    for (int i = 0; i < 200000; ++i)
        x.push_back(wide(random));
    for (int k = -4000; k <= 4000; ++k) {
        // Each multiple of π/2 is rounded to float, then its two float neighbours are added. These
        // are points where the sine is near 0 or ±1.
        const float near = static_cast<float>(k * 1.5707963267948966);
        for (float v : {near, std::nextafter(near, 1e9f), std::nextafter(near, -1e9f)})
            x.push_back(v);
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {0.0f, -0.0f, 1e-30f, -1e-38f, 262143.98f, 262144.0f, 1e7f, 3e38f, -3e38f, inf, -inf,
                    std::numeric_limits<float>::quiet_NaN()})
        x.insert(x.begin() + 3, v); // among the first vector's lanes
    // first keeps the first fast level's output so that every later level can be compared with it.
    std::vector<float> ref(x.size()), fast(x.size()), first;
    Sin_ref(x.data(), ref.data(), x.size());
    for (TSimdLevel level : FastLevels()) {
        SCOPED_TRACE(SimdLevelName(level));
        ParticleKernelsForLevel(level).Sin(x.data(), fast.data(), x.size());
        // The vector sines compute the same doubles: they agree bit for bit.
        if (first.empty())
            first = fast;
        else
            ASSERT_EQ(std::memcmp(first.data(), fast.data(), fast.size() * sizeof(float)), 0);
        std::size_t differ = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            // Infinite and NaN inputs give NaN in the reference, and the fast result must be NaN
            // too. Other values must be within one representable float.
            if (std::isnan(ref[i])) {
                ASSERT_TRUE(std::isnan(fast[i])) << x[i];
                continue;
            }
            ASSERT_LE(UlpDistance(fast[i], ref[i]), 1u) << x[i];
            differ += fast[i] != ref[i];
        }
        // Double precision rounded to single differs from the plain sine
        // only where the exact value lies next to a rounding boundary.
        EXPECT_LE(differ, x.size() / 100000) << differ << " of " << x.size();
    }
}

// Turning and projection, with points the frames never reach: at the eye
// (division by zero), projected beyond the 32-bit range, infinite and NaN;
// 37 of them, so every vector width ends on a partial step.
TEST(ParticleKernelsTest, FastTurnAndProjectionEqualTheReference)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float d = -700.0f;
    std::vector<float> px, py, pz;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-900.0f, 900.0f);
    for (int i = 0; i < 37; ++i) {
        px.push_back(u(random));
        py.push_back(u(random));
        pz.push_back(u(random));
    }
    // Each special point takes index i·4 + 1 (1, 5, …, 29). Index 1 has z equal to the eye
    // distance, 5 and 9 project beyond the 32-bit range, and the last is a negative zero depth.
    const float special[][3] = {{5, 5, d},     {3e9f, 0, 0},   {0, -3e9f, 0},      {1e38f, 1e38f, d / 2},
                                {inf, 1, 2},   {nan, 0, 0},    {2147483520.0f, -2147483648.0f, 0}, {0, 0, -0.0f}};
    for (std::size_t i = 0; i < std::size(special); ++i) {
        px[i * 4 + 1] = special[i][0];
        py[i * 4 + 1] = special[i][1];
        pz[i * 4 + 1] = special[i][2];
    }
    const std::size_t n = px.size();
    // Untouched and turned by 30, -50 and 170 degrees, moved.
    const float turns[][6] = {{1, 0, 1, 0, 1, 0},
                              {CosSingle(0.5236f), SinSingle(0.5236f), CosSingle(-0.8727f), SinSingle(-0.8727f),
                               CosSingle(2.967f), SinSingle(2.967f)}};
    const float offset[3] = {12.5f, -7.25f, 3.0f};
    // Comparing bit patterns makes NaN equal to NaN and keeps -0 distinct from +0, which a float
    // comparison would not do.
    const auto bits = [](const std::vector<float>& v) {
        std::vector<std::uint32_t> b;
        for (float f : v)
            b.push_back(std::bit_cast<std::uint32_t>(f));
        return b;
    };
    for (const float* turn : turns) {
        std::vector<float> rx(n), ry(n), rz(n);
        std::vector<std::int32_t> rsx(n), rsy(n);
        TurnPoints_ref(px.data(), py.data(), pz.data(), n, turn, offset, rx.data(), ry.data(), rz.data());
        // The untouched turn projects the special points themselves.
        const bool plain = turn == turns[0];
        const std::vector<float>& qx = plain ? px : rx;
        const std::vector<float>& qy = plain ? py : ry;
        const std::vector<float>& qz = plain ? pz : rz;
        ProjectPoints_ref(qx.data(), qy.data(), qz.data(), n, d, 400, 300, rsx.data(), rsy.data());
        if (plain) {
            // INT_MIN marks a coordinate the projection cannot give: point 1 divides by zero, and
            // points 5 and 9 lie outside the int range.
            EXPECT_EQ(rsx[1], INT_MIN); // at the eye
            EXPECT_EQ(rsx[5], INT_MIN); // beyond the range
            EXPECT_EQ(rsy[9], INT_MIN);
        }
        for (TSimdLevel level : FastLevels()) {
            SCOPED_TRACE(SimdLevelName(level));
            const TParticleKernels& k = ParticleKernelsForLevel(level);
            std::vector<float> fx(n), fy(n), fz(n);
            std::vector<std::int32_t> sx(n), sy(n);
            k.TurnPoints(px.data(), py.data(), pz.data(), n, turn, offset, fx.data(), fy.data(), fz.data());
            EXPECT_EQ(bits(fx), bits(rx));
            EXPECT_EQ(bits(fy), bits(ry));
            EXPECT_EQ(bits(fz), bits(rz));
            // The fast projection gets the same inputs as the reference, so the specials reach it
            // unchanged in the identity case.
            k.ProjectPoints(qx.data(), qy.data(), qz.data(), n, d, 400, 300, sx.data(), sy.data());
            EXPECT_EQ(sx, rsx);
            EXPECT_EQ(sy, rsy);
        }
    }
}

// Some configurations that use every wave and colour, and the frame of
// each at a level.
std::vector<TWaveConfig*> RichConfigs()
{
    // Built once, with seed 11, and kept static, so every call returns the same configurations at
    // the same addresses.
    static std::vector<std::unique_ptr<TWaveConfig>> configs;
    if (configs.empty()) {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> u(-3.0f, 3.0f);
        // Particle counts of one, a few, the default and many, so partial vector steps and long
        // runs are both covered.
        for (std::int32_t count : {1, 7, 200, 2003}) {
            auto c = std::make_unique<TWaveConfig>();
            c->ParticleCount = count;
            for (TWaveRecord& w : c->Waves)
                w = {u(random) * 60, u(random) * 50, u(random) * 20, u(random), u(random), u(random), u(random)};
            c->Pos = u(random) * 100;
            c->Angle = {u(random) * 30, u(random) * 30, u(random) * 30};
            c->Rot = {u(random), u(random), u(random)};
            for (float* f : {&c->AmpRed, &c->AmpGreen, &c->AmpBlue, &c->BaseRed, &c->BaseGreen, &c->BaseBlue})
                *f = u(random) * 100;
            configs.push_back(std::move(c));
        }
    }
    std::vector<TWaveConfig*> list;
    for (auto& c : configs)
        list.push_back(c.get());
    return list;
}

struct TFrameResult {
    std::vector<TVector3> Points;
    std::vector<TPoint> Screen;
    std::vector<std::uint32_t> Colors;
    // The defaulted comparison checks points, screen points and colours element by element.
    bool operator==(const TFrameResult&) const = default;
};

TFrameResult FramesAt(TSimdLevel level, const TWaveConfig& config)
{
    // Switches the process-wide kernel level; it is set back to the default before returning.
    SetSimdLevel(level);
    TParticleWaves waves;
    // The screen centre is (400, 300) and the eye distance -700, matching the direct projection
    // test.
    TWorld3d world({}, {400, 300}, {}, -700.0f);
    world.Add(waves);
    waves.LoadConfig(config);
    TFrameResult r;
    // Three rendered frames, so time advance and the accumulated rotation are compared as well as
    // a single frame.
    for (int frame = 0; frame < 3; ++frame) {
        world.Render();
        for (std::int32_t k = 0; k < waves.Count(); ++k) {
            r.Points.push_back(waves.Point(k));
            r.Screen.push_back(waves.ScreenPoint(k));
            r.Colors.push_back(waves.Colors()[k]);
        }
    }
    SetSimdLevel(DefaultSimdLevel());
    return r;
}

TEST(ParticleKernelsTest, FastFramesEqualTheReference)
{
    for (TWaveConfig* config : RichConfigs()) {
        const TFrameResult ref = FramesAt(TSimdLevel::Reference, *config);
        for (TSimdLevel level : FastLevels())
            EXPECT_TRUE(FramesAt(level, *config) == ref)
                << SimdLevelName(level) << ", " << config->ParticleCount << " particles";
    }
}

// ---- the frame

// Frames of the whole effect (waved map, smoothing, fade, stars; each map
// mode and smoothing alone) at every level give the reference's rasters.
TEST(ParticleWaveEffectTest, FramesAtEveryLevelEqualTheReference)
{
    // Screen size for every case; both rasters are filled with the same random picture before the
    // first frame.
    constexpr std::int32_t W = 322, H = 242;
    struct Case {
        bool map, smooth;
        TTransMapMode mode;
        std::int32_t blur;
    };
    // The four cases cover every combination of map and smoothing, with different map modes and
    // motion blur lengths.
    for (const Case& c : {Case{true, true, TTransMapMode::tmmApplyBefore, 3}, Case{true, false, TTransMapMode::tmmApplyAfter, 1},
                          Case{false, true, TTransMapMode::tmmApplyBefore, 2}, Case{false, false, TTransMapMode::tmmApplyBefore, 5}}) {
        auto frames = [&](TSimdLevel level) {
            SetSimdLevel(level);
            TWaveConfig config;
            // Configuration 2 of RichConfigs, with 200 particles.
            config.Assign(*RichConfigs()[2]);
            config.RenderMode = TRenderMode::rmDrawStars;
            config.TransMapFilter = c.map;
            config.SmoothFilter = c.smooth;
            config.TransMapMode = c.mode;
            config.MotionBlur = c.blur;
            config.TransMapStyle = TTransMapStyle::tmsWaved;
            config.SinMagicParams = {1.0f, 0.5f, 0, 0, 2, 5, 0, 0, 1.0f, 0.4f, 0, 0, 3, 7, 0, 0};
            TRasterPair rasters;
            rasters.SetRasterSize(W, H);
            rasters.SetDoubleBuffered(true);
            std::mt19937 random(5);
            for (TDIBRaster* r : {&rasters.Raster(), rasters.BackRaster()})
                for (std::size_t i = 0; i < r->PixelCount(); ++i)
                    r->Bits()[i] = random() & 0x00FFFFFF;
            TParticleWaves waves;
            TParticleWaveEffect effect(waves, W, H);
            waves.LoadConfig(config);
            effect.Setup(config, W, H);
            std::vector<std::uint32_t> pictures;
            for (int frame = 0; frame < 4; ++frame) {
                effect.DrawFrame(rasters);
                const TDIBRaster& r = rasters.Raster();
                pictures.insert(pictures.end(), r.Bits(), r.Bits() + r.PixelCount());
            }
            SetSimdLevel(DefaultSimdLevel());
            return pictures;
        };
        const auto ref = frames(TSimdLevel::Reference);
        // All levels are compared, the reference included, so the run must also repeat exactly at
        // the same level.
        for (TSimdLevel level : AvailableSimdLevels())
            EXPECT_TRUE(frames(level) == ref) << SimdLevelName(level) << ", map " << c.map << ", smoothing " << c.smooth;
    }
}

// A one-particle effect whose particle sits at (384, 192) of a 512 x 384
// raster, colour 0x00C8C8C8, on black rasters.
struct TEffectScene {
    TEffectScene()
    {
        // Both buffers start black, so any lit pixel comes from the particle or from filters
        // applied to it.
        Rasters.SetRasterSize(512, 384);
        Rasters.SetDoubleBuffered(true);
        Rasters.Raster().Clear(0);
        Rasters.BackRaster()->Clear(0);
        Config.ParticleCount = 1;
        Config.BaseRed = Config.BaseGreen = Config.BaseBlue = 200.0f;
        Config.MotionBlur = 8;
    }
    void Frame()
    {
        // The effect is built on the first frame, so a test can change Config beforehand. Setup is
        // given 256 × 256, the configuration's own size, so amplitudes keep their defaults and
        // particle 0 lands 128 right of the centre (256, 192).
        if (!Effect) {
            Effect = std::make_unique<TParticleWaveEffect>(Waves, 512, 384);
            Waves.LoadConfig(Config);
            Effect->Setup(Config, 256, 256);
        }
        Effect->DrawFrame(Rasters);
    }
    TRasterPair Rasters;
    TWaveConfig Config;
    TParticleWaves Waves;
    std::unique_ptr<TParticleWaveEffect> Effect;
};

// The colour each base of 200 produces.
constexpr std::uint32_t Particle = 0x00C8C8C8;

TEST(ParticleWaveEffectTest, SetsUpTheWorldTheWavesAndTheMap)
{
    TParticleWaves waves;
    TParticleWaveEffect effect(waves, 1024, 768);
    // The world is centred on the effect's size and holds only the waves it was built with.
    EXPECT_EQ(effect.World().Center, (TPoint{512, 384}));
    EXPECT_EQ(effect.World().EyeDistance, -896.0f);
    ASSERT_EQ(effect.World().Count(), 1);
    EXPECT_EQ(effect.World().Items(0), &waves);

    TWaveConfig config;
    config.TransMapStyle = TTransMapStyle::tmsWavedZoom;
    config.ZoomCenterX = 25;
    config.SinMagicParams[0] = 0.5f; // a zoom of the columns
    effect.Setup(config, 512, 384);
    EXPECT_EQ(effect.WorkConfig().Width, 512);
    // Setup scales amplitudes from 256 × 256 to the 512 × 384 it is given: 128 becomes 256 in x
    // and 192 in y. The configuration passed in keeps 128.
    EXPECT_EQ(effect.Waves().Waves[0].AmpBase, 256.0f);
    EXPECT_EQ(effect.Waves().Waves[1].AmpBase, 192.0f);
    EXPECT_EQ(config.Waves[0].AmpBase, 128.0f); // the configuration itself stays
    TTranslationMap expected(1024, 768);
    // The zoom map covers the effect's 1024 × 768. Column 256 corresponds to ZoomCenterX 25 as a
    // share of the 1024 columns.
    expected.BuildZoom(config.SinMagicParams, 256, 0, false);
    EXPECT_EQ(effect.WaveMap().Map(), expected.Map());

    config.TransMapStyle = TTransMapStyle::tmsWaved;
    config.SinMagicParams = {1, 0, 0, 0, 2, 0, 0, 0, 0.5f, 0, 0, 0, 1, 0, 0, 0};
    effect.Setup(config, 512, 384);
    TFilterParams pixels = config.SinMagicParams;
    // Waved map amplitudes are read as percentages of the map: 1% of 1024 is 10.24 and 0.5% of 768
    // is 3.84.
    pixels[0] = 10.24f;
    pixels[8] = 3.84f;
    expected.BuildWaved(pixels);
    EXPECT_EQ(effect.WaveMap().Map(), expected.Map());
}

TEST(ParticleWaveEffectTest, WithoutParticlesNothingChanges)
{
    TEffectScene scene;
    scene.Config.ParticleCount = 0;
    scene.Rasters.Raster().Clear(0x00808080);
    scene.Frame();
    // With no particles, the frame leaves the picture unchanged.
    EXPECT_EQ(scene.Rasters.Raster().Pixel(100, 100), 0x00808080u);
}

TEST(ParticleWaveEffectTest, MotionBlurZeroStartsEveryFrameFromBlack)
{
    TEffectScene scene;
    scene.Config.MotionBlur = 0;
    scene.Rasters.Raster().Clear(0x00808080);
    scene.Frame();
    const TDIBRaster& r = scene.Rasters.Raster();
    std::size_t lit = 0;
    for (std::size_t i = 0; i < r.PixelCount(); ++i)
        lit += r.Bits()[i] != 0;
    // MotionBlur 0 blacks out the whole picture, so only the particle's pixel is lit.
    EXPECT_EQ(lit, 1u);
    EXPECT_EQ(r.Pixel(384, 192), Particle);
}

TEST(ParticleWaveEffectTest, ParticlesGoThroughTheFiltersWhenDrawnFirst)
{
    for (TTransMapMode mode : {TTransMapMode::tmmApplyBefore, TTransMapMode::tmmApplyAfter}) {
        TEffectScene scene;
        scene.Config.TransMapFilter = true; // a waved map without amplitude moves nothing
        scene.Config.TransMapMode = mode;
        scene.Frame();
        const TDIBRaster& r = scene.Rasters.Raster();
        if (mode == TTransMapMode::tmmApplyBefore) {
            EXPECT_EQ(r.Pixel(384, 192), Particle);
            EXPECT_EQ(r.Pixel(385, 192), 0u);
        } else {
            // Smoothed (a quarter in each neighbour), then faded by 1/256.
            EXPECT_EQ(r.Pixel(384, 192), 0u);
            // 0xC8 is 200, a quarter of it is 50, and the fade takes 50 to 0x31, which is 49.
            EXPECT_EQ(r.Pixel(385, 192), 0x00313131u);
            EXPECT_EQ(r.Pixel(384, 191), 0x00313131u);
        }
    }
}

TEST(ParticleWaveEffectTest, SmoothingAloneReadsThePreviousPicture)
{
    TEffectScene scene;
    scene.Config.SmoothFilter = true;
    scene.Config.MotionBlur = 1;
    scene.Rasters.Raster().Clear(0x00808080);
    TDIBRaster* previous = &scene.Rasters.Raster();
    scene.Frame();
    const TDIBRaster& r = scene.Rasters.Raster();
    // The frame is drawn into the other buffer and the two are swapped, so the old picture becomes
    // the back raster and is not modified.
    EXPECT_NE(&r, previous);
    EXPECT_EQ(scene.Rasters.BackRaster(), previous);
    EXPECT_EQ(previous->Pixel(10, 0), 0x00808080u); // kept as it was
    // Grey 0x80 smoothed stays 0x80; MotionBlur 1 halves it to 0x40. The first row has no row
    // above it and comes out black.
    EXPECT_EQ(r.Pixel(10, 10), 0x00404040u);        // smoothed, halved
    EXPECT_EQ(r.Pixel(10, 0), 0u);                  // the first row is black
    EXPECT_EQ(r.Pixel(384, 192), Particle);
}

TEST(ParticleWaveEffectTest, TheEffectMovesOnePosStepPerFrame)
{
    TEffectScene scene;
    scene.Config.Pos = 1.0f;
    scene.Config.Speed = 0.25f;
    scene.Config.Rot = {0, 0, 10};
    scene.Frame();
    scene.Frame();
    // Each frame adds Speed to Pos (1 → 1.25 → 1.5) and Rot to Rotation (10, then 20).
    EXPECT_EQ(scene.Waves.Pos, 1.5f);
    EXPECT_EQ(scene.Waves.Rotation, (TVector3{0, 0, 20}));
    // Set-up again starts from the configuration's time.
    scene.Effect->Setup(scene.Config, 256, 256);
    EXPECT_EQ(scene.Waves.Pos, 1.0f);
}

} // namespace
} // namespace nocteva
