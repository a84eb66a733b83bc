// AVX2 kernels: the shared algorithms over the 256-bit vocabulary, plus the
// refraction, which copies still pixels and gathers the others' table
// entries and sources, and the translation map, which follows its plan
// (made by the plain builder) with masked loads; on the processors measured,
// a gather of eight words was slower than eight plain loads.
#include "core/graphics/SimdAvx2.h"
#include "core/graphics/SimdKernels.inl"

namespace nocteva {

namespace {

// Sixteen pixels a step. Where all their height differences (from saturating
// 16-bit subtractions, so that a difference beyond 16 bits cannot pass for a
// small one) lie within the still range, the pixels are copied. Otherwise
// eight at a time: the differences widened to 32 bits and reduced keeping
// their sign, both displacements gathered from the signed tables, and the
// source gathered only where it lies inside the picture (the other lanes
// keep the destination's word).
void RefractAvx2(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                 const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                 std::size_t total)
{
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low11 = _mm256_set1_epi32(2047);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(total));
    const int stillRange = RefractionStillRange(tables);
    const __m256i still = _mm256_set1_epi16(static_cast<short>(stillRange));
    auto load16 = [](const std::int16_t* p) {
        return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    };
    auto reduce = [&](__m256i d) { return _mm256_sign_epi32(_mm256_and_si256(_mm256_abs_epi32(d), low11), d); };
    auto eight = [&](std::size_t k) {
        const __m256i h = load16(heights + k);
        const __m256i dx = reduce(_mm256_sub_epi32(load16(heights + k + 1), h));
        const __m256i dy = reduce(_mm256_sub_epi32(load16(heights + k + row), h));
        const __m256i ox = _mm256_i32gather_epi32(tables.SignedColumns, dx, 4);
        const __m256i oy = _mm256_i32gather_epi32(tables.SignedRows, dy, 4);
        const __m256i j = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(k)), iota),
                                           _mm256_add_epi32(ox, oy));
        const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, j), _mm256_cmpgt_epi32(limit, j));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dest + k));
        const __m256i px = _mm256_mask_i32gather_epi32(old, reinterpret_cast<const int*>(src), j, inside, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + k), px);
    };
    std::size_t i = begin;
    if (stillRange >= 0) {
        for (; i + 16 <= end; i += 16) {
            auto load = [&](std::size_t k) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(heights + k)); };
            const __m256i h = load(i);
            const __m256i dx = _mm256_abs_epi16(_mm256_subs_epi16(load(i + 1), h));
            const __m256i dy = _mm256_abs_epi16(_mm256_subs_epi16(load(i + row), h));
            // Unsigned: the saturated -32768 stays 32768 after abs.
            const __m256i most = _mm256_max_epu16(_mm256_max_epu16(dx, dy), still);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(most, still)) == -1) {
                for (std::size_t k = i; k < i + 16; k += 8)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + k),
                                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + k)));
            } else {
                eight(i);
                eight(i + 8);
            }
        }
    }
    for (; i + 8 <= end; i += 8)
        eight(i);
    for (; i < end; ++i) {
        const std::int32_t h = heights[i];
        const std::int64_t j = static_cast<std::int64_t>(i) + tables.SignedColumns[(heights[i + 1] - h) % 2048] +
                               tables.SignedRows[(heights[i + row] - h) % 2048];
        if (j >= 0 && j < static_cast<std::int64_t>(total))
            dest[i] = src[j];
    }
}

// The plan's 16 pixels a step as two halves of eight: each group is a masked
// load from the source moved by its displacement (masked lanes are not
// read); the groups are disjoint, so their loads combine by or. Steps
// without groups follow the map.
void TranslateAvx2(const std::uint32_t* src, const std::int32_t* map, const TTranslationStep* plan,
                   std::uint32_t* dest, std::size_t count)
{
    if (!plan)
        return Translate_ref(src, map, nullptr, dest, count);
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    simd::FollowPlan(src, map, plan, dest, count, [&](std::size_t i, const TTranslationStep& s) {
        for (std::size_t half = 0; half < 2; ++half) {
            const std::size_t k = i + 8 * half;
            __m256i out = _mm256_setzero_si256();
            for (int g = 0; g < 3; ++g) {
                const __m256i lanes = _mm256_set1_epi32(s.Lanes[g] >> (8 * half) & 0xFF);
                const __m256i mask = _mm256_cmpeq_epi32(_mm256_and_si256(lanes, bits), bits);
                out = _mm256_or_si256(
                    out, _mm256_maskload_epi32(static_cast<const int*>(simd::PlannedSource(src, k, s.Shift[g])), mask));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + k), out);
        }
    });
}

} // namespace

const TGraphicsKernels& KernelsAvx2()
{
    static const TGraphicsKernels table{
        simd::Fade<simd::Avx2>, simd::Blend<simd::Avx2>, simd::Smooth<simd::Avx2>,
        TranslateAvx2,          RefractAvx2,             simd::WaterStep<simd::Avx2>, PlanTranslation,
        simd::TranslateShifted<simd::Avx2>,
    };
    return table;
}

} // namespace nocteva
