// AVX2 kernels: the shared algorithms over the 256-bit vocabulary, plus the
// refraction, which finds small differences' displacements by byte
// shuffles, copies pixels that do not move and gathers the others' sources,
// and the translation map, which follows its plan
// (made by the plain builder) with masked loads; on the processors measured,
// a gather of eight words was slower than eight plain loads.
#include "core/graphics/SimdAvx2.h"
#include "core/graphics/SimdKernels.inl"

#include <vector>

namespace nocteva {

namespace {

// Height differences in -32..31 find their displacements in registers: the
// tables' sizes for those differences, one byte each, in four 16-byte
// tables indexed by the difference's low six bits. Usable when both tables
// are these sizes signed as their difference (0 for a difference of 0), rows
// in multiples of the row, as every refraction index makes them.
struct TNearSizes {
    bool Usable = false;
    __m256i Part[4];
};

TNearSizes MakeNearSizes(const TRefractionTables& tables, std::size_t row)
{
    TNearSizes t;
    if (row == 0 || row > 32767)
        return t;
    alignas(16) std::uint8_t sizes[64];
    const auto w = static_cast<std::int64_t>(row);
    for (int d = -32; d < 32; ++d) {
        const std::int64_t c = tables.SignedColumns[d];
        const std::int64_t size = d < 0 ? -c : c;
        if (size < 0 || size > 255 || (d == 0 && c != 0) || tables.SignedRows[d] != c * w)
            return t;
        sizes[d & 63] = static_cast<std::uint8_t>(size);
    }
    for (int k = 0; k < 4; ++k)
        t.Part[k] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(sizes + 16 * k)));
    t.Usable = true;
    return t;
}

// The sizes for 32 byte indices 0..63: a byte shuffle of each table, the
// right one picked by the index's bits 4 and 5 (moved to each byte's top).
inline __m256i LookUpSizes(const TNearSizes& t, __m256i index)
{
    const __m256i bit4 = _mm256_slli_epi16(index, 3), bit5 = _mm256_slli_epi16(index, 2);
    const __m256i low = _mm256_blendv_epi8(_mm256_shuffle_epi8(t.Part[0], index), _mm256_shuffle_epi8(t.Part[1], index), bit4);
    const __m256i high = _mm256_blendv_epi8(_mm256_shuffle_epi8(t.Part[2], index), _mm256_shuffle_epi8(t.Part[3], index), bit4);
    return _mm256_blendv_epi8(low, high, bit5);
}

// Sixteen pixels a step. Both height differences come from saturating 16-bit
// subtractions, so that a difference beyond 16 bits cannot pass for a small
// one. Pixels whose differences all lie in the still range are copied. When
// all 32 lie in -32..31 (and the tables allow), their displacements come from
// the near sizes, signed by the differences: pixels that move only along
// their row, by at most 8, take their sources from four registers around
// them; the others' column and row displacements are combined as column +
// rows * row by one multiply-add. Otherwise eight at a time: the differences
// widened to 32 bits and reduced keeping their sign, both displacements
// gathered from the signed tables. Sources are gathered only where they lie
// inside the picture (the other lanes keep the destination's word).
void RefractAvx2(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                 const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                 std::size_t total)
{
    const __m256i iota = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i low11 = _mm256_set1_epi32(2047);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(total));
    auto load16 = [](const std::int16_t* p) {
        return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    };
    auto load = [](const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); };
    auto store = [](std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); };
    auto reduce = [&](__m256i d) { return _mm256_sign_epi32(_mm256_and_si256(_mm256_abs_epi32(d), low11), d); };
    auto fetch = [&](std::size_t k, __m256i offsets) {
        const __m256i j = _mm256_add_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(k)), iota), offsets);
        const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, j), _mm256_cmpgt_epi32(limit, j));
        store(dest + k, _mm256_mask_i32gather_epi32(load(dest + k), reinterpret_cast<const int*>(src), j, inside, 4));
    };
    auto eight = [&](std::size_t k) {
        const __m256i h = load16(heights + k);
        const __m256i dx = reduce(_mm256_sub_epi32(load16(heights + k + 1), h));
        const __m256i dy = reduce(_mm256_sub_epi32(load16(heights + k + row), h));
        fetch(k, _mm256_add_epi32(_mm256_i32gather_epi32(tables.SignedColumns, dx, 4),
                                  _mm256_i32gather_epi32(tables.SignedRows, dy, 4)));
    };
    auto copy16 = [&](std::size_t k) {
        store(dest + k, load(src + k));
        store(dest + k + 8, load(src + k + 8));
    };
    std::size_t i = begin;
    const TNearSizes near = total < (std::size_t(1) << 30) ? MakeNearSizes(tables, row) : TNearSizes{};
    const int stillRange = RefractionStillRange(tables);
    const __m256i bias = _mm256_set1_epi16(32), outside = _mm256_set1_epi16(~63), low6 = _mm256_set1_epi16(63);
    const __m256i oneAndRow = _mm256_set1_epi32(static_cast<int>((row << 16) | 1));
    const __m256i still = _mm256_set1_epi16(static_cast<short>(stillRange));
    const __m256i eight16 = _mm256_set1_epi16(8), sixteen16 = _mm256_set1_epi16(16);
    const __m256i seven = _mm256_set1_epi32(7), fifteen = _mm256_set1_epi32(15);
    // Lane k of the 24 words a, b, c for each lane's place plus k.
    auto pick = [&](__m256i a, __m256i b, __m256i c, __m256i place) {
        const __m256i at = _mm256_add_epi32(place, iota);
        const __m256i ab = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(a, at), _mm256_permutevar8x32_epi32(b, at),
                                              _mm256_cmpgt_epi32(at, seven));
        return _mm256_blendv_epi8(ab, _mm256_permutevar8x32_epi32(c, at), _mm256_cmpgt_epi32(at, fifteen));
    };
    for (; i + 16 <= end; i += 16) {
        const __m256i h = load(heights + i);
        const __m256i dx = _mm256_subs_epi16(load(heights + i + 1), h);
        const __m256i dy = _mm256_subs_epi16(load(heights + i + row), h);
        if (stillRange >= 0) {
            // Unsigned: the saturated -32768 stays 32768 after abs.
            const __m256i most = _mm256_max_epu16(_mm256_max_epu16(_mm256_abs_epi16(dx), _mm256_abs_epi16(dy)), still);
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(most, still)) == -1) {
                copy16(i);
                continue;
            }
        }
        const __m256i far = _mm256_or_si256(_mm256_add_epi16(dx, bias), _mm256_add_epi16(dy, bias));
        if (!near.Usable || !_mm256_testz_si256(far, outside)) {
            eight(i);
            eight(i + 8);
            continue;
        }
        // Per 128-bit half: its eight column indices, then its eight row indices.
        const __m256i sizes = LookUpSizes(near, _mm256_packus_epi16(_mm256_and_si256(dx, low6), _mm256_and_si256(dy, low6)));
        const __m256i c = _mm256_sign_epi16(_mm256_unpacklo_epi8(sizes, zero), dx);
        const __m256i q = _mm256_sign_epi16(_mm256_unpackhi_epi8(sizes, zero), dy);
        const __m256i moves = _mm256_or_si256(c, q);
        if (_mm256_testz_si256(moves, moves)) {
            copy16(i);
            continue;
        }
        // No row moves and every column move within -8..8: the sources from
        // registers at i - 8, i, i + 8 and i + 16, each half's lanes picked
        // from the three around it.
        const __m256i place = _mm256_add_epi16(c, eight16);
        if (i >= 8 && i + 24 <= total && _mm256_testz_si256(q, q) &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_max_epu16(place, sixteen16), sixteen16)) == -1) {
            const __m256i r0 = load(src + i - 8), r1 = load(src + i), r2 = load(src + i + 8), r3 = load(src + i + 16);
            store(dest + i, pick(r0, r1, r2, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(place))));
            store(dest + i + 8, pick(r1, r2, r3, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(place, 1))));
            continue;
        }
        // Pixels 0-3 and 8-11, then 4-7 and 12-15.
        const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(c, q), oneAndRow);
        const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(c, q), oneAndRow);
        fetch(i, _mm256_permute2x128_si256(lo, hi, 0x20));
        fetch(i + 8, _mm256_permute2x128_si256(lo, hi, 0x31));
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

// As at AVX-512, eight destination columns a register, from a window of 16
// words of their source row picked by two permutes and a blend when their
// columns span fewer than 16; the others gather.
// Window steps (PlanWindows) eight entries at a time: each row of the
// window is four registers, from which the entries' words are picked by
// four permutes and three selects on their columns' bits 3 and 4; the lower
// rows are laid over the upper lane by lane.
void TranslateWindowsAvx2(const std::uint32_t* src, const std::int32_t* map, const TWindowStep* steps,
                          std::size_t width, std::uint32_t* dest, std::size_t count)
{
    const __m256i bits = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    auto pick = [](const std::uint32_t* from, __m256i column, __m256 bit3, __m256 bit4) {
        auto part = [&](int k) {
            return _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 8 * k)), column));
        };
        const __m256 low = _mm256_blendv_ps(part(0), part(1), bit3), high = _mm256_blendv_ps(part(2), part(3), bit3);
        return _mm256_castps_si256(_mm256_blendv_ps(low, high, bit4));
    };
    simd::FollowPlan(src, map, steps, dest, count, [&](std::size_t i, const TWindowStep& s) {
        for (std::size_t half = 0; half < 2; ++half) {
            const __m256i column = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.Column + 8 * half)));
            const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(column, 28));
            const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(column, 27));
            const std::uint32_t* from = src + s.First;
            __m256i out = pick(from, column, bit3, bit4);
            for (int k = 1; k < 4; ++k) {
                from += width;
                const unsigned lanes = s.Lanes[k] >> (8 * half) & 0xFF;
                if (lanes) {
                    const __m256i take = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(lanes)), bits), bits);
                    out = _mm256_blendv_epi8(out, pick(from, column, bit3, bit4), take);
                }
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest + i + 8 * half), out);
        }
    });
}

struct TWindow8 {
    __m256i Order, Upper;
    std::int32_t Base;
};

void TranslateSeparableAvx2(const std::uint32_t* src, const TSeparableMap& separable, std::uint32_t* dest)
{
    const std::size_t w = separable.Width, groups = w / 8;
    // Made again every frame, in a vector kept between frames.
    thread_local std::vector<TWindow8> windows;
    windows.resize(groups);
    const __m256i seven = _mm256_set1_epi32(7);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::int32_t* c = separable.Columns + 8 * g;
        std::int32_t least = c[0], most = c[0];
        for (int k = 1; k < 8; ++k) {
            least = c[k] < least ? c[k] : least;
            most = c[k] > most ? c[k] : most;
        }
        const bool window = w >= 16 && most - least < 16;
        const std::int32_t base = window ? (least < std::int32_t(w - 16) ? least : std::int32_t(w - 16)) : -1;
        const __m256i order = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)),
                                               _mm256_set1_epi32(window ? base : 0));
        windows[g] = {order, _mm256_cmpgt_epi32(order, seven), base};
    }
    for (std::size_t y = 0; y < separable.Height; ++y) {
        const std::uint32_t* from = src + static_cast<std::size_t>(separable.Rows[y]) * w;
        std::uint32_t* to = dest + y * w;
        for (std::size_t g = 0; g < groups; ++g) {
            const TWindow8& win = windows[g];
            __m256i out;
            if (win.Base < 0) {
                out = _mm256_i32gather_epi32(reinterpret_cast<const int*>(from), win.Order, 4);
            } else {
                const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + win.Base));
                const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + win.Base + 8));
                out = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, win.Order),
                                         _mm256_permutevar8x32_epi32(high, win.Order), win.Upper);
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8 * g), out);
        }
        for (std::size_t x = groups * 8; x < w; ++x)
            to[x] = from[separable.Columns[x]];
    }
}

} // namespace

const TGraphicsKernels& KernelsAvx2()
{
    static const TGraphicsKernels table{
        .Fade = simd::Fade<simd::Avx2>,
        .Blend = simd::Blend<simd::Avx2>,
        .Smooth = simd::Smooth<simd::Avx2>,
        .SmoothFade = simd::SmoothFade<simd::Avx2>,
        .SmoothFadeRow = simd::SmoothFadeRow<simd::Avx2>,
        .Translate = TranslateAvx2,
        .Refract = RefractAvx2,
        .WaterStep = simd::WaterStep<simd::Avx2>,
        .PlanTranslate = PlanTranslation,
        .TranslateShifted = simd::TranslateShifted<simd::Avx2>,
        .TranslateShiftedRing = simd::TranslateShiftedRing<simd::Avx2>,
        .TranslateSeparable = TranslateSeparableAvx2,
        .PlanWindows = PlanWindows,
        .TranslateWindows = TranslateWindowsAvx2,
    };
    return table;
}

} // namespace nocteva
