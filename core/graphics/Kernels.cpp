#include "core/graphics/Kernels.h"

namespace nocteva {

namespace {

constexpr TGraphicsKernels ReferenceKernels{Fade_ref,    Blend_ref,     Smooth_ref, Translate_ref,
                                            Refract_ref, WaterStep_ref, nullptr,   nullptr,
                                            TranslateSeparable_ref, nullptr, nullptr};

TSimdLevel GLevel = TSimdLevel::Reference;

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
}

TSimdLevel CurrentSimdLevel() { return GLevel; }

namespace {
// The processor is probed and the table filled once, at start-up.
const bool GSelected = (ProbeProcessor(), SetSimdLevel(DefaultSimdLevel()), true);
} // namespace

} // namespace nocteva
