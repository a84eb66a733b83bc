// One frame of the particle-wave effect at 1600 x 1200 (waved displacement
// map, smoothing, fade, 2,000 particles drawn as stars) beside a memcpy of
// one frame (the memory-bandwidth bound), its stages alone, and the
// particle computation alone (points, colours, rotation, projection) at the
// best kernel level and at the reference level. A counting allocator checks
// that a frame allocates nothing once the effect is running. Ends with a
// table of ratios.
#include "core/graphics/Kernels.h"
#include "core/graphics/RasterPair.h"
#include "core/particles/ParticleWaves.h"

#include "bench/FrameBench.h"
#include "bench/TableReporter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <random>
#include <string>

namespace {
std::atomic<std::size_t> GAllocations{0};
} // namespace

// Every allocation of the program is counted.
void* operator new(std::size_t size)
{
    GAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Released out of line: the compiler, seeing free() inlined into a delete
// operator, would take the matching new for its own and warn.
[[gnu::noinline]] void ReleaseCounted(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept { ReleaseCounted(p); }
void operator delete[](void* p) noexcept { ReleaseCounted(p); }
void operator delete(void* p, std::size_t) noexcept { ReleaseCounted(p); }
void operator delete[](void* p, std::size_t) noexcept { ReleaseCounted(p); }

using namespace nocteva;

namespace {

constexpr int W = 1600, H = 1200;
constexpr std::int32_t Particles = 2000;

using bench::Randomize;

// A rich effect: two harmonics on every axis, coloured, turning, with a
// waved map of a few percent.
void SetBenchConfig(TWaveConfig& c)
{
    c.ParticleCount = Particles;
    c.RenderMode = TRenderMode::rmDrawStars;
    c.TransMapFilter = true;
    c.SmoothFilter = true;
    c.MotionBlur = 3;
    c.TransMapStyle = TTransMapStyle::tmsWaved;
    c.SinMagicParams = {1.0f, 0.5f, 0, 0, 2, 5, 0, 0, 1.0f, 0.4f, 0, 0, 3, 7, 0, 0};
    const TWaveRecord records[9] = {
        {90, 100, 20, 1.5f, 1, 0.2f, 0.7f}, {0, 100, 30, 1.1f, 1, 0.1f, 0.9f}, {0, 60, 10, 0.8f, 2, 0.3f, 0.4f},
        {10, 30, 10, 2.1f, 5, 1, 0.3f},     {20, 25, 5, 1.7f, 7, 1, 0.2f},     {30, 20, 5, 1.3f, 3, 1, 0.6f},
        {}, {}, {},
    };
    std::copy(std::begin(records), std::end(records), c.Waves.begin());
    c.AmpRed = c.AmpGreen = c.AmpBlue = 120;
    c.BaseRed = c.BaseGreen = c.BaseBlue = 128;
    c.FreqGreen = 2;
    c.FreqBlue = 3;
    c.Rot = {0.5f, 1.0f, 1.5f};
}

// The effect set up on 1600 x 1200 rasters of random pixels, a few frames in
// (the map makes its plan on its second use).
struct TEffectBench {
    TEffectBench() : Effect(Waves, W, H)
    {
        SetBenchConfig(Config);
        Rasters.SetRasterSize(W, H);
        Rasters.SetDoubleBuffered(true);
        Randomize(Rasters.Raster(), 1);
        Randomize(*Rasters.BackRaster(), 2);
        Waves.LoadConfig(Config);
        Effect.Setup(Config, W, H);
        for (int i = 0; i < 3; ++i)
            Effect.DrawFrame(Rasters);
    }
    TWaveConfig Config;
    TParticleWaves Waves;
    TParticleWaveEffect Effect;
    TRasterPair Rasters;
};


void BM_Frame(benchmark::State& state)
{
    TEffectBench bench;
    const std::size_t before = GAllocations.load();
    for (auto _ : state) {
        bench.Effect.DrawFrame(bench.Rasters);
        benchmark::ClobberMemory();
    }
    const std::size_t allocations = GAllocations.load() - before;
    state.counters["allocs"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("a frame allocates");
}

// The stages of a frame alone, on the same rasters.
void BM_Map(benchmark::State& state)
{
    TEffectBench bench;
    for (auto _ : state) {
        bench.Effect.WaveMap().Execute(bench.Rasters.Raster(), *bench.Rasters.BackRaster());
        benchmark::ClobberMemory();
    }
}

void BM_Smooth(benchmark::State& state)
{
    TEffectBench bench;
    TFastSmooth smooth;
    for (auto _ : state) {
        smooth.Execute(*bench.Rasters.BackRaster(), bench.Rasters.Raster());
        benchmark::ClobberMemory();
    }
}

// What the frame runs: both in one pass.
void BM_SmoothFade(benchmark::State& state)
{
    TEffectBench bench;
    TFastSmooth smooth;
    for (auto _ : state) {
        smooth.ExecuteFaded(*bench.Rasters.BackRaster(), bench.Rasters.Raster(), 3);
        benchmark::ClobberMemory();
    }
}

void BM_Fade(benchmark::State& state)
{
    TEffectBench bench;
    for (auto _ : state) {
        bench.Rasters.Raster().Fade(3);
        benchmark::ClobberMemory();
    }
}

// Points, colours, rotation and projection of 2,000 particles; with Draw,
// also their stars.
void BM_Particles(benchmark::State& state, TSimdLevel level, bool draw)
{
    SetSimdLevel(level);
    TEffectBench bench;
    bench.Waves.Raster = &bench.Rasters.Raster();
    const std::size_t before = GAllocations.load();
    for (auto _ : state) {
        bench.Waves.Animate();
        bench.Waves.Transform();
        bench.Waves.Project();
        if (draw)
            bench.Waves.Render();
        benchmark::ClobberMemory();
    }
    if (GAllocations.load() != before)
        state.SkipWithError("the particles allocate");
    SetSimdLevel(DefaultSimdLevel());
}

void PrintTable(const std::map<std::string, double>& t)
{
    const auto get = [&](const std::string& name) { return bench::ResultOf(t, name); };
    const double mem = get("memcpy");
    std::printf("\n%-44s %10s %10s  %s\n", "particle waves, 1600x1200", "ms", "/memcpy", "target");
    const auto row = [&](const std::string& label, const std::string& name, const char* target) {
        const double v = get(name);
        if (v < 0)
            return;
        std::printf("%-44s %10.4f %10.2f  %s\n", label.c_str(), v / 1e6, mem > 0 ? v / mem : 0.0, target);
    };
    row("memcpy of one frame (bound)", "memcpy", "");
    row("frame: map, smoothing, fade, 2,000 stars", "frame", "<= 4 x memcpy");
    row("  displacement map", "stage/map", "");
    row("  smoothing", "stage/smooth", "");
    row("  fade", "stage/fade", "");
    row("  smoothing and fade in one pass", "stage/smooth-fade", "");
    row("particles: 2,000 computed (best level)", "particles/compute", "<= 0.05 ms");
    row("particles: 2,000 computed (reference)", "particles/compute-ref", "");
    row("particles: 2,000 computed and drawn as stars", "particles/draw", "");
    std::printf("\nLevel: %s. A frame allocates nothing (counted; the frame row is an error otherwise).\n",
                SimdLevelName(DefaultSimdLevel()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("memcpy", bench::BM_MemcpyOfOneFrame);
    benchmark::RegisterBenchmark("frame", BM_Frame);
    benchmark::RegisterBenchmark("stage/map", BM_Map);
    benchmark::RegisterBenchmark("stage/smooth", BM_Smooth);
    benchmark::RegisterBenchmark("stage/fade", BM_Fade);
    benchmark::RegisterBenchmark("stage/smooth-fade", BM_SmoothFade);
    benchmark::RegisterBenchmark("particles/compute", BM_Particles, DefaultSimdLevel(), false);
    benchmark::RegisterBenchmark("particles/compute-ref", BM_Particles, TSimdLevel::Reference, false);
    benchmark::RegisterBenchmark("particles/draw", BM_Particles, DefaultSimdLevel(), true);

    benchmark::Initialize(&argc, argv);
    nocteva::bench::TTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintTable(reporter.Times);
    benchmark::Shutdown();
    return 0;
}
