#pragma once
// What the frame benchmarks share: random rasters, the reference of one
// frame's memcpy, and reading a result of the table reporter.

#include "core/graphics/DIBRaster.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

namespace nocteva::bench {

// The size of the frames the targets speak of.
inline constexpr int FrameWidth = 1600, FrameHeight = 1200;

inline void Randomize(TDIBRaster& r, unsigned seed)
{
    std::mt19937 g(seed);
    for (std::size_t i = 0; i < r.PixelCount(); ++i)
        r.Bits()[i] = g() & 0x00FFFFFF;
}

// The bound every frame is measured against: one memcpy of a frame.
inline void BM_MemcpyOfOneFrame(benchmark::State& state)
{
    TDIBRaster a(FrameWidth, FrameHeight), b(FrameWidth, FrameHeight);
    Randomize(a, 1);
    for (auto _ : state) {
        std::memcpy(b.Bits(), a.Bits(), a.PixelCount() * 4);
        benchmark::ClobberMemory();
    }
}

// A result of the table reporter; -1 when that benchmark did not run.
inline double ResultOf(const std::map<std::string, double>& times, const std::string& name)
{
    const auto it = times.find(name);
    return it == times.end() ? -1.0 : it->second;
}

} // namespace nocteva::bench
