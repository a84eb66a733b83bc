// SSE2 kernels: the shared algorithms over the 128-bit vocabulary. The
// smoothing stays with the reference, which the compiler vectorises for this
// set already and which measured faster than the shared algorithm at four
// pixels a step (0.77 against 1.0 ms at 1600 x 1200).
#include "core/graphics/SimdSse2.h"
#include "core/graphics/SimdKernels.inl"

namespace nocteva {

const TGraphicsKernels& KernelsSse2()
{
    static const TGraphicsKernels table{
        simd::Fade<simd::Sse2>,   simd::Blend<simd::Sse2>, Smooth_ref,
        Translate_ref,            Refract_scalar,             simd::WaterStep<simd::Sse2>,
    };
    return table;
}

} // namespace nocteva
