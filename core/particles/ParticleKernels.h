#pragma once
// The per-particle arithmetic of the particle waves: the sine terms of the
// positions and the colour channels along the chain, and the turning and
// projection of a particle system's points. Each has a plain
// reference implementation (the `_ref` functions) and a fast path that gives
// the same single-precision results: every step but the sine is the same
// single-precision operation, and the sine is computed to double precision
// and rounded to single like the reference's.
//
// The table follows the level of the raster kernels (Kernels.h), so forcing
// a level there (tests, NOCTEVA_SIMD) reaches these too.

#include "core/graphics/Processor.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace nocteva {

// Degrees per radian (180 / pi) held as a single.
inline constexpr float DegreesPerRadian = 57.29578f;

// The sine and cosine of the particle formulas: exact to double precision,
// rounded to single (the value the processor stores into a single).
inline float SinSingle(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }
inline float CosSingle(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }

// A colour channel value truncated toward zero and clamped to 0..255
// (NaN gives 0).
inline std::uint32_t ColorChannelValue(float v)
{
    if (v >= 255.0f)
        return 255;
    if (!(v > 0.0f))
        return 0;
    return static_cast<std::uint32_t>(v);
}

struct TParticleKernels {
    // term = SinSingle(Frequency * (Phase + t[k])) * Amplitude;
    // out[k] = term, or out[k] + term when Add.
    void (*WaveTerm)(const float* t, std::size_t n, float Frequency, float Phase, float Amplitude, float* out,
                     bool Add) = nullptr;
    // c = ColorChannelValue(SinSingle(Offset + t[k] * Frequency / DegreesPerRadian) * Amplitude + Base);
    // colors[k] = c << Shift when First, else colors[k] | (c << Shift).
    void (*ColorChannel)(const float* t, std::size_t n, float Offset, float Frequency, float Amplitude, float Base,
                         int Shift, bool First, std::uint32_t* colors) = nullptr;
    // out[k] = SinSingle(x[k]) (for the tests of the fast sine).
    void (*Sin)(const float* x, float* out, std::size_t n) = nullptr;
    // The points turned about x, then y, then z and moved by Offset:
    // Turn = {cos x, sin x, cos y, sin y, cos z, sin z}, Offset = {x, y, z}.
    void (*TurnPoints)(const float* px, const float* py, const float* pz, std::size_t n, const float* Turn,
                       const float* Offset, float* tx, float* ty, float* tz) = nullptr;
    // e = Distance / (tz[k] - Distance); sx[k] = Round(CenterX - tx[k] * e),
    // sy[k] = Round(CenterY - ty[k] * e) (a point at z = Distance and one
    // outside the 32-bit range give -2^31).
    void (*ProjectPoints)(const float* tx, const float* ty, const float* tz, std::size_t n, float Distance,
                          float CenterX, float CenterY, std::int32_t* sx, std::int32_t* sy) = nullptr;
};

// The table of a level (the reference table for levels without a fast path).
const TParticleKernels& ParticleKernelsForLevel(TSimdLevel level);
// The table of the raster kernels' current level.
const TParticleKernels& ParticleKernels();

void WaveTerm_ref(const float* t, std::size_t n, float Frequency, float Phase, float Amplitude, float* out, bool Add);
void ColorChannel_ref(const float* t, std::size_t n, float Offset, float Frequency, float Amplitude, float Base,
                      int Shift, bool First, std::uint32_t* colors);
void Sin_ref(const float* x, float* out, std::size_t n);
void TurnPoints_ref(const float* px, const float* py, const float* pz, std::size_t n, const float* Turn,
                    const float* Offset, float* tx, float* ty, float* tz);
void ProjectPoints_ref(const float* tx, const float* ty, const float* tz, std::size_t n, float Distance, float CenterX,
                       float CenterY, std::int32_t* sx, std::int32_t* sy);

// The AVX2 and AVX-512 tables (x86-64 builds only).
const TParticleKernels& ParticleKernelsAvx2();
const TParticleKernels& ParticleKernelsAvx512();

} // namespace nocteva
