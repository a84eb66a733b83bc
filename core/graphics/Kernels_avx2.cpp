// AVX2 kernels: the shared algorithms over the 256-bit vocabulary, plus the
// two lookups that only a gather instruction makes worth vectorising.
#include "core/graphics/SimdAvx2.h"
#include "core/graphics/SimdKernels.inl"

namespace nocteva {

namespace {

void TranslateAvx2(const std::uint32_t* src, const std::int32_t* map, std::uint32_t* dest, std::size_t count)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(map + i));
        const __m256i px = _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), offsets, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i), px);
    }
    Translate_ref(src, map + i, dest + i, count - i);
}

} // namespace

const TGraphicsKernels& KernelsAvx2()
{
    static const TGraphicsKernels table{
        simd::Fade<simd::Avx2>, simd::Blend<simd::Avx2>, simd::Smooth<simd::Avx2>,
        TranslateAvx2,          Refract_ref,             simd::WaterStep<simd::Avx2>,
    };
    return table;
}

} // namespace nocteva
