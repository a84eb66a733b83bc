// Reference implementations of the particle kernels and the table in use.
#include "core/particles/ParticleKernels.h"

#include "core/graphics/Kernels.h"

namespace nocteva {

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
        const float along = t[k] * Frequency / DegreesPerRadian;
        const std::uint32_t c = ColorChannelValue(SinSingle(Offset + along) * Amplitude + Base) << Shift;
        colors[k] = First ? c : colors[k] | c;
    }
}

void Sin_ref(const float* x, float* out, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k)
        out[k] = SinSingle(x[k]);
}

namespace {
constexpr TParticleKernels ReferenceTable{
    .WaveTerm = WaveTerm_ref,
    .ColorChannel = ColorChannel_ref,
    .Sin = Sin_ref,
};
} // namespace

const TParticleKernels& ParticleKernelsForLevel(TSimdLevel level)
{
#ifdef NOCTEVA_HAVE_X86_KERNELS
    // The AVX-512 level runs the AVX2 code: the sine is not what bounds a
    // frame.
    bool available = false;
    for (TSimdLevel l : AvailableSimdLevels())
        available = available || l == TSimdLevel::AVX2;
    if (available && level >= TSimdLevel::AVX2)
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
