// Reference implementations of the particle kernels and the table in use.
#include "core/particles/ParticleKernels.h"

#include "core/graphics/Kernels.h"

namespace nocteva {

// Add false overwrites out and Add true accumulates into it, so a caller sums harmonics by running
// the first with false and the rest with true; t and out must each hold n floats.
void WaveTerm_ref(const float* t, std::size_t n, float Frequency, float Phase, float Amplitude, float* out, bool Add)
{
    for (std::size_t k = 0; k < n; ++k) {
        const float term = SinSingle(Frequency * (Phase + t[k])) * Amplitude;
        out[k] = Add ? out[k] + term : term;
    }
}

void ColorChannel_ref(const float* t, std::size_t n, float Offset, float Frequency, float Amplitude, float Base,
                      int Shift, bool First, std::uint32_t* colors)
{
    for (std::size_t k = 0; k < n; ++k) {
        // The multiply comes first and the divide second; the fast paths do the same two
        // single-precision operations in the same order, so their rounded results match.
        const float along = t[k] * Frequency / DegreesPerRadian;
        const std::uint32_t c = ColorChannelValue(SinSingle(Offset + along) * Amplitude + Base) << Shift;
        // First overwrites the whole word and clears the previous colour; later calls OR in their
        // byte, so the shifts must keep the channels apart (16, 8, 0). A value of 300 clamps to
        // 255 and gives 0x00FF0000 at shift 16.
        colors[k] = First ? c : colors[k] | c;
    }
}

void Sin_ref(const float* x, float* out, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        out[k] = SinSingle(x[k]);
}

void TurnPoints_ref(const float* px, const float* py, const float* pz, std::size_t n, const float* Turn,
                    const float* Offset, float* tx, float* ty, float* tz)
{
    const float xc = Turn[0], xs = Turn[1], yc = Turn[2], ys = Turn[3], zc = Turn[4], zs = Turn[5];
    for (std::size_t i = 0; i < n; ++i) {
        // The point turns about x first, then about y using the new z, then about z; z2 is already
        // final because the z turn leaves z alone.
        const float y1 = py[i] * xc - pz[i] * xs;
        const float z1 = py[i] * xs + pz[i] * xc;
        const float x2 = px[i] * yc + z1 * ys;
        const float z2 = z1 * yc - px[i] * ys;
        const float x3 = x2 * zc - y1 * zs;
        const float y3 = x2 * zs + y1 * zc;
        tx[i] = x3 + Offset[0];
        ty[i] = y3 + Offset[1];
        tz[i] = z2 + Offset[2];
    }
}

void ProjectPoints_ref(const float* tx, const float* ty, const float* tz, std::size_t n, float Distance, float CenterX,
                       float CenterY, std::int32_t* sx, std::int32_t* sy)
{
    for (std::size_t i = 0; i < n; ++i) {
        // For tz = 0, e = D / -D = -1, so the point lands at CenterX + tx; a point at tz =
        // Distance divides by zero.
        const float e = Distance / (tz[i] - Distance);
        sx[i] = Round(CenterX - tx[i] * e);
        sy[i] = Round(CenterY - ty[i] * e);
    }
}

namespace {
constexpr TParticleKernels ReferenceTable{
    .WaveTerm = WaveTerm_ref,
    .ColorChannel = ColorChannel_ref,
    .Sin = Sin_ref,
    .TurnPoints = TurnPoints_ref,
    .ProjectPoints = ProjectPoints_ref,
};
} // namespace

const TParticleKernels& ParticleKernelsForLevel(TSimdLevel level)
{
#ifdef NOCTEVA_HAVE_X86_KERNELS
    // The best table the level and the processor allow (the SSE2 level runs
    // the reference code).
    TSimdLevel best = TSimdLevel::Reference;
    // Keeps the last listed level that does not exceed the one asked for; if no level qualifies,
    // the reference table stays.
    for (TSimdLevel l : AvailableSimdLevels())
        if (l <= level)
            best = l;
    if (best == TSimdLevel::AVX512)
        return ParticleKernelsAvx512();
    if (best == TSimdLevel::AVX2)
        return ParticleKernelsAvx2();
#else
    (void)level;
#endif
    return ReferenceTable;
}

const TParticleKernels& ParticleKernels()
{
    // Chosen again only when the raster kernels' table changed.
    static std::uint32_t generation = KernelTableGeneration() + 1;
    static const TParticleKernels* table = &ReferenceTable;
    if (generation != KernelTableGeneration()) {
        table = &ParticleKernelsForLevel(CurrentSimdLevel());
        generation = KernelTableGeneration();
    }
    return *table;
}

} // namespace nocteva
