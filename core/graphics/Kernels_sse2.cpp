// SSE2 kernels: the shared algorithms over the 128-bit vocabulary.
#include "core/graphics/SimdSse2.h"
#include "core/graphics/SimdKernels.inl"

namespace nocteva {

const TGraphicsKernels& KernelsSse2()
{
    static const TGraphicsKernels table{
        simd::Fade<simd::Sse2>,   simd::Blend<simd::Sse2>, simd::Smooth<simd::Sse2>,
        Translate_ref,            Refract_scalar,             simd::WaterStep<simd::Sse2>,
    };
    return table;
}

} // namespace nocteva
