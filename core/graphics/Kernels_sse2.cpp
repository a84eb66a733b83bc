// SSE2 kernels: the shared algorithms over the 128-bit vocabulary, plus the
// refraction, which copies still pixels and takes the others one by one.
#include "core/graphics/SimdSse2.h"
#include "core/graphics/SimdKernels.inl"

namespace nocteva {

namespace {

// Eight pixels a step: where all their height differences (from saturating
// 16-bit subtractions) lie in the range the tables leave in place, the
// pixels are copied; otherwise the branch-free scalar formula takes them.
void RefractSse2(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                 const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                 std::size_t total)
{
    std::size_t i = begin;
    const int still = RefractionStillRange(tables);
    if (still >= 0) {
        const __m128i below = _mm_set1_epi16(static_cast<short>(-still - 1));
        const __m128i above = _mm_set1_epi16(static_cast<short>(still + 1));
        auto load = [&](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(heights + k)); };
        auto within = [&](__m128i d) { return _mm_and_si128(_mm_cmpgt_epi16(d, below), _mm_cmpgt_epi16(above, d)); };
        for (; i + 8 <= end; i += 8) {
            const __m128i h = load(i);
            const __m128i ok = _mm_and_si128(within(_mm_subs_epi16(load(i + 1), h)), within(_mm_subs_epi16(load(i + row), h)));
            if (_mm_movemask_epi8(ok) == 0xFFFF) {
                for (std::size_t k = i; k < i + 8; k += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + k),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k)));
            } else {
                Refract_scalar(src, dest, heights, tables, i, i + 8, row, total);
            }
        }
    }
    Refract_scalar(src, dest, heights, tables, i, end, row, total);
}

} // namespace

const TGraphicsKernels& KernelsSse2()
{
    // SSE2 follows maps as the reference does.
    static const TGraphicsKernels table{
        .Fade = simd::Fade<simd::Sse2>,
        .Blend = simd::Blend<simd::Sse2>,
        .Smooth = simd::Smooth<simd::Sse2>,
        .SmoothFade = simd::SmoothFade<simd::Sse2>,
        .SmoothFadeRow = simd::SmoothFadeRow<simd::Sse2>,
        .Translate = Translate_ref,
        .Refract = RefractSse2,
        .WaterStep = simd::WaterStep<simd::Sse2>,
        .TranslateSeparable = TranslateSeparable_ref,
    };
    return table;
}

} // namespace nocteva
