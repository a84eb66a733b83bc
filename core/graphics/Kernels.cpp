#include "core/graphics/Kernels.h"

namespace nocteva {

namespace {

// The reference level follows every map as it is: no plans, no windows.
constexpr TGraphicsKernels ReferenceKernels{
    .Fade = Fade_ref,
    .Blend = Blend_ref,
    .Smooth = Smooth_ref,
    .SmoothFade = SmoothFade_ref,
    .SmoothFadeRow = SmoothFadeRow_ref,
    .Translate = Translate_ref,
    .Refract = Refract_ref,
    .WaterStep = WaterStep_ref,
    .TranslateSeparable = TranslateSeparable_ref,
};

TSimdLevel GLevel = TSimdLevel::Reference;
std::uint32_t GGeneration = 0;

TSimdLevel BestAvailable(TSimdLevel wanted)
{
    TSimdLevel best = TSimdLevel::Reference;
    for (TSimdLevel l : AvailableSimdLevels())
        if (l <= wanted)
            best = l;
    return best;
}

} // namespace

// Constant-initialised to the reference table, so code that runs before the
// start-up selection below still gets correct results.
constinit TGraphicsKernels GraphicsKernels = ReferenceKernels;

const TGraphicsKernels& KernelsForLevel(TSimdLevel level)
{
#ifdef NOCTEVA_HAVE_X86_KERNELS
    switch (BestAvailable(level)) {
    case TSimdLevel::SSE2: return KernelsSse2();
    case TSimdLevel::AVX2: return KernelsAvx2();
    case TSimdLevel::AVX512: return KernelsAvx512();
    case TSimdLevel::Reference: break;
    }
#else
    (void)level;
    (void)BestAvailable;
#endif
    return ReferenceKernels;
}

void SetSimdLevel(TSimdLevel level)
{
    GLevel = BestAvailable(level);
    GraphicsKernels = KernelsForLevel(GLevel);
    ++GGeneration;
}

TSimdLevel CurrentSimdLevel() { return GLevel; }

std::uint32_t KernelTableGeneration() { return GGeneration; }

namespace {
// The processor is probed and the table filled once, at start-up.
const bool GSelected = (ProbeProcessor(), SetSimdLevel(DefaultSimdLevel()), true);
} // namespace

} // namespace nocteva
