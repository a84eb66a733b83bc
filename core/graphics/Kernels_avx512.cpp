// AVX-512 kernels (F, BW, VL, VBMI): the shared algorithms over the 512-bit
// vocabulary, plus the refraction, whose lookups and source fetches use this
// set's word and word-pair permutes, and the translation map, which follows
// its plan with masked loads, or a waved map's shifts from aligned source
// registers moved by one two-register permute. Gathers cost about a cycle a word here (a
// gather of a whole 1600 x 1200 frame at consecutive indices took 0.76 ms,
// five copies of the frame), so no kernel gathers in its common case.
#include "core/graphics/SimdAvx512.h"
#include "core/graphics/SimdKernels.inl"

#include <vector>

namespace nocteva {

namespace {

// Height differences in -Near..Near-1 are looked up in registers.
constexpr int Near = 32;

// The two tables of differences -32..31 as 16-bit words, each held in two
// registers and indexed by the low six bits of the difference: columns, and
// rows as multiples of the row length. Usable only when every entry fits and
// the row tables really are multiples of the row.
struct TNearTables {
    bool Usable = false;
    __m512i Columns0, Columns1, Rows0, Rows1;
};

TNearTables MakeNearTables(const TRefractionTables& tables, std::size_t row)
{
    TNearTables t;
    if (row == 0 || row > 32767)
        return t;
    alignas(64) std::int16_t columns[2 * Near], rows[2 * Near];
    const auto w = static_cast<std::int64_t>(row);
    for (int d = -Near; d < Near; ++d) {
        const std::int64_t c = tables.SignedColumns[d], r = tables.SignedRows[d];
        const std::int64_t q = r / w;
        if (c < INT16_MIN || c > INT16_MAX || q < INT16_MIN || q > INT16_MAX || q * w != r)
            return t;
        columns[d & (2 * Near - 1)] = static_cast<std::int16_t>(c);
        rows[d & (2 * Near - 1)] = static_cast<std::int16_t>(q);
    }
    t.Columns0 = _mm512_load_si512(columns);
    t.Columns1 = _mm512_load_si512(columns + Near);
    t.Rows0 = _mm512_load_si512(rows);
    t.Rows1 = _mm512_load_si512(rows + Near);
    t.Usable = true;
    return t;
}

// Sixteen differences widened to 32 bits and reduced keeping their sign, as
// the reference's d % 2048.
inline __m512i Reduce(__m512i d)
{
    const __m512i r = _mm512_and_si512(_mm512_abs_epi32(d), _mm512_set1_epi32(2047));
    return _mm512_mask_sub_epi32(r, _mm512_cmplt_epi32_mask(d, _mm512_setzero_si512()), _mm512_setzero_si512(), r);
}

inline __m512i Widen(const std::int16_t* p)
{
    return _mm512_cvtepi16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

// The source words at k + lane + offsets into dest's 16 words at k, which
// keep their value where the source lies outside the picture. Gathers cost
// about a cycle a word, so where the picture lies around k on both sides by
// more than a row, the words come from three windows of 32 instead: from
// k - 8 in this row and the rows above and below, picked by permutes. Only
// the lanes that none of them holds are gathered.
inline void Fetch(const std::uint32_t* src, std::uint32_t* dest, std::size_t k, __m512i offsets, std::size_t row,
                  std::size_t total, bool stream)
{
    const __m512i laneFrom8 = _mm512_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23);
    // The source's index less k - 8.
    const __m512i rel = _mm512_add_epi32(offsets, laneFrom8);
    __mmask16 rest = 0xFFFF;
    __m512i out = _mm512_setzero_si512();
    if (k >= row + 8 && k + row + 24 <= total) {
        const std::uint32_t* base = src + k - 8;
        const __m512i width = _mm512_set1_epi32(32);
        const __m512i rows = _mm512_set1_epi32(static_cast<int>(row));
        const __mmask16 here = _mm512_cmplt_epu32_mask(rel, width);
        out = _mm512_permutex2var_epi32(_mm512_loadu_si512(base), rel, _mm512_loadu_si512(base + 16));
        rest = static_cast<__mmask16>(~here);
        if (rest) {
            const __m512i relUp = _mm512_add_epi32(rel, rows), relDown = _mm512_sub_epi32(rel, rows);
            const __mmask16 up = _mm512_mask_cmplt_epu32_mask(rest, relUp, width);
            const __mmask16 down = _mm512_mask_cmplt_epu32_mask(rest, relDown, width);
            if (up)
                out = _mm512_mask_mov_epi32(out, up, _mm512_permutex2var_epi32(_mm512_loadu_si512(base - row), relUp,
                                                                              _mm512_loadu_si512(base - row + 16)));
            if (down)
                out = _mm512_mask_mov_epi32(out, down, _mm512_permutex2var_epi32(_mm512_loadu_si512(base + row), relDown,
                                                                                _mm512_loadu_si512(base + row + 16)));
            rest = static_cast<__mmask16>(rest & ~(up | down));
        }
    }
    if (rest) {
        const __m512i j = _mm512_add_epi32(rel, _mm512_set1_epi32(static_cast<int>(k - 8)));
        const __mmask16 inside = _mm512_mask_cmplt_epu32_mask(rest, j, _mm512_set1_epi32(static_cast<int>(total)));
        out = _mm512_mask_mov_epi32(out, static_cast<__mmask16>(rest & ~inside), _mm512_loadu_si512(dest + k));
        out = _mm512_mask_i32gather_epi32(out, inside, j, src, 4);
    }
    simd::Put<simd::Avx512>(dest + k, out, stream);
}

// Thirty-two pixels a step. Both height differences come from saturating
// 16-bit subtractions, so a difference beyond 16 bits cannot pass for a
// small one. When all 64 lie in -32..31 the displacements are word permutes
// of the near tables. The common case of calm water, no row displacement and
// columns within the window of each half, takes its 32 sources straight from
// the two windows; otherwise column and rows are paired and combined as
// column + rows * row by one multiply-add. Differences beyond the near range
// look their displacements up in the signed tables by gathers.
//
// The destination is written with streaming stores when it is cache-line
// aligned and larger than the caches would keep for its reader anyway.
void RefractAvx512(const std::uint32_t* src, std::uint32_t* dest, const std::int16_t* heights,
                   const TRefractionTables& tables, std::size_t begin, std::size_t end, std::size_t row,
                   std::size_t total)
{
    std::size_t i = begin;
    if (total < (std::size_t(1) << 30)) {
        const bool stream = simd::StreamDestination(dest + begin, total);
        const TNearTables near = MakeNearTables(tables, row);
        const __m512i bias = _mm512_set1_epi16(Near);
        const __m512i outside = _mm512_set1_epi16(static_cast<short>(~(2 * Near - 1)));
        // Word k of c and of q side by side: k, 32 + k for k = 0..15, then 16..31.
        alignas(64) static constexpr std::int16_t pairs[32] = {0, 32, 1, 33, 2, 34, 3, 35, 4, 36, 5, 37, 6, 38, 7, 39,
                                                              8, 40, 9, 41, 10, 42, 11, 43, 12, 44, 13, 45, 14, 46, 15, 47};
        const __m512i pairLo = _mm512_load_si512(pairs);
        const __m512i pairHi = _mm512_add_epi16(pairLo, _mm512_set1_epi16(16));
        // Each lane's place in the window of its half, which starts 8 before it.
        alignas(64) static constexpr std::int16_t places[32] = {8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                                                               19, 20, 21, 22, 23, 8,  9,  10, 11, 12, 13,
                                                               14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
        const __m512i windowPlace = _mm512_load_si512(places);
        const __m512i width16 = _mm512_set1_epi16(32);
        alignas(64) static constexpr std::int16_t eastIndices[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                             12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                             23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
        const __m512i nextWord = _mm512_load_si512(eastIndices);
        const __m512i oneAndRow = _mm512_set1_epi32(static_cast<int>((row << 16) | 1));
        // Heights are read up to i + 63, which must stay below total.
        for (; i + 32 <= end && i + 64 <= total; i += 32) {
            // The east neighbours from the next register rather than a load
            // across a cache line.
            const __m512i h = _mm512_loadu_si512(heights + i);
            const __m512i east = _mm512_permutex2var_epi16(h, nextWord, _mm512_loadu_si512(heights + i + 32));
            const __m512i dx = _mm512_subs_epi16(east, h);
            const __m512i dy = _mm512_subs_epi16(_mm512_loadu_si512(heights + i + row), h);
            __m512i offsets[2];
            const __m512i far = _mm512_or_si512(_mm512_add_epi16(dx, bias), _mm512_add_epi16(dy, bias));
            if (near.Usable && _mm512_test_epi16_mask(far, outside) == 0) {
                const __m512i c = _mm512_permutex2var_epi16(near.Columns0, dx, near.Columns1);
                const __m512i q = _mm512_permutex2var_epi16(near.Rows0, dy, near.Rows1);
                // No displacement at all: a plain copy.
                if (_mm512_test_epi16_mask(_mm512_or_si512(c, q), _mm512_or_si512(c, q)) == 0) {
                    simd::Put<simd::Avx512>(dest + i, _mm512_loadu_si512(src + i), stream);
                    simd::Put<simd::Avx512>(dest + i + 16, _mm512_loadu_si512(src + i + 16), stream);
                    continue;
                }
                const __m512i place = _mm512_add_epi16(c, windowPlace);
                if (i >= 16 && i + 48 <= total &&
                    _mm512_mask_cmplt_epu16_mask(_mm512_testn_epi16_mask(q, q), place, width16) == 0xFFFFFFFFu) {
                    // The windows from i - 8, i + 8 and i + 24, made of loads
                    // on 16-word boundaries (cache lines, for an aligned picture).
                    const __m512i a0 = _mm512_loadu_si512(src + i - 16), a1 = _mm512_loadu_si512(src + i);
                    const __m512i a2 = _mm512_loadu_si512(src + i + 16), a3 = _mm512_loadu_si512(src + i + 32);
                    const __m512i w0 = _mm512_alignr_epi32(a1, a0, 8), w1 = _mm512_alignr_epi32(a2, a1, 8);
                    const __m512i w2 = _mm512_alignr_epi32(a3, a2, 8);
                    const __m512i lo = _mm512_cvtepu16_epi32(_mm512_castsi512_si256(place));
                    const __m512i hi = _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(place, 1));
                    simd::Put<simd::Avx512>(dest + i, _mm512_permutex2var_epi32(w0, lo, w1), stream);
                    simd::Put<simd::Avx512>(dest + i + 16, _mm512_permutex2var_epi32(w1, hi, w2), stream);
                    continue;
                }
                offsets[0] = _mm512_madd_epi16(_mm512_permutex2var_epi16(c, pairLo, q), oneAndRow);
                offsets[1] = _mm512_madd_epi16(_mm512_permutex2var_epi16(c, pairHi, q), oneAndRow);
            } else {
                for (int half = 0; half < 2; ++half) {
                    const std::size_t k = i + 16 * static_cast<std::size_t>(half);
                    const __m512i hh = Widen(heights + k);
                    const __m512i ex = Reduce(_mm512_sub_epi32(Widen(heights + k + 1), hh));
                    const __m512i ey = Reduce(_mm512_sub_epi32(Widen(heights + k + row), hh));
                    offsets[half] = _mm512_add_epi32(_mm512_i32gather_epi32(ex, tables.SignedColumns, 4),
                                                     _mm512_i32gather_epi32(ey, tables.SignedRows, 4));
                }
            }
            Fetch(src, dest, i, offsets[0], row, total, stream);
            Fetch(src, dest, i + 16, offsets[1], row, total, stream);
        }
        if (stream)
            _mm_sfence();
    }
    const auto n = static_cast<std::int64_t>(total);
    for (; i < end; ++i) {
        const std::int32_t h = heights[i];
        const std::int64_t j = static_cast<std::int64_t>(i) + tables.SignedColumns[(heights[i + 1] - h) % 2048] +
                               tables.SignedRows[(heights[i + row] - h) % 2048];
        if (static_cast<std::uint64_t>(j) < static_cast<std::uint64_t>(n))
            dest[i] = src[j];
    }
}

// Sixteen pixels a step from the plan: each group of pixels with one
// displacement is a masked load from the source moved by it (lanes outside
// the mask are not read). Steps without groups follow the map.
void TranslateAvx512(const std::uint32_t* src, const std::int32_t* map, const TTranslationStep* plan,
                     std::uint32_t* dest, std::size_t count)
{
    if (!plan)
        return Translate_ref(src, map, nullptr, dest, count);
    const bool stream = simd::StreamDestination(dest, count);
    simd::FollowPlan(src, map, plan, dest, count, [&](std::size_t i, const TTranslationStep& s) {
        __m512i out = _mm512_maskz_loadu_epi32(s.Lanes[0], simd::PlannedSource(src, i, s.Shift[0]));
        out = _mm512_mask_loadu_epi32(out, s.Lanes[1], simd::PlannedSource(src, i, s.Shift[1]));
        out = _mm512_mask_loadu_epi32(out, s.Lanes[2], simd::PlannedSource(src, i, s.Shift[2]));
        simd::Put<simd::Avx512>(dest + i, out, stream);
    });
    if (stream)
        _mm_sfence();
}

// One aligned source register of a shifted map's row: its source rows
// overlaid lane by lane, one masked load per row the group uses.
inline __m512i ShiftedRegister(const std::uint32_t* src, std::int64_t width, std::int64_t y, std::int64_t j,
                               const TShiftGroup& s)
{
    const std::intptr_t from = reinterpret_cast<std::intptr_t>(src) + ((y + s.Low) * width + j * 16) * 4;
    __m512i out = _mm512_load_si512(reinterpret_cast<const void*>(from));
    for (int k = 1; k < s.Rows; ++k)
        out = _mm512_mask_load_epi32(out, static_cast<__mmask16>(s.Lanes[k]),
                                     reinterpret_cast<const void*>(from + k * width * 4));
    return out;
}

// Sixteen lane bits from memory straight into a mask register: through a
// general register the move would take the port the permutes and blends
// need.
inline __mmask16 LoadMask(const std::uint16_t* bits)
{
    __mmask16 k;
    asm("kmovw %1, %0" : "=k"(k) : "m"(*bits));
    return k;
}

// The same for a group of at most K rows, with exactly K whole loads (rows
// K - 1 below the group's first must lie in the picture) and their lanes
// blended in: no branch that changes from group to group, and a plain load
// with a blend costs less than a masked load. From is the register in the
// group's first row, rowBytes the length of a row in bytes.
template <int K>
inline __m512i ShiftedRegisterAt(const char* from, std::int64_t rowBytes, const TShiftGroup& s)
{
    __m512i out = _mm512_load_si512(from);
#pragma GCC unroll 8
    for (int k = 1; k < K; ++k)
        out = _mm512_mask_blend_epi32(LoadMask(&s.Lanes[k]), out, _mm512_load_si512(from + k * rowBytes));
    return out;
}

template <int K>
inline __m512i ShiftedRegisterOf(const std::uint32_t* src, std::int64_t width, std::int64_t y, std::int64_t j,
                                 const TShiftGroup& s)
{
    return ShiftedRegisterAt<K>(reinterpret_cast<const char*>(src + ((y + s.Low) * width + j * 16)), width * 4, s);
}

// A shifted map from aligned source registers: every register of source
// row y + row shift is read whole, on its own cache line, and the row's
// groups (those of its column shift) pick its lanes per source column;
// destination registers are then two neighbouring picked registers moved
// by the column shift, one permute, the second kept for the next. Loads
// that straddle two lines cost this set twice. Registers whose rows leave
// the picture and columns whose sources do (mirrored) follow the map.
// Inside the picture, groups of up to K rows (nearly all) take K loads each;
// the few deeper ones are read row by row.
// What a band of rows keeps of each row taken between the borders: its
// groups, where its registers start in the source, the permute of its
// column shift, its slot, the registers between the borders and the source
// register last picked.
struct TBandRow {
    const TShiftGroup* Row;
    const std::uint32_t* Fetch;
    std::int64_t Y, Q;
    __m512i Take, Low;
    std::uint32_t* Out;
    std::size_t First, End;
};

// The rows are made in bands of up to RingBand rows (no more than the ring
// holds), each band in strips of StripRegisters registers across all its
// rows before the next strip: a strip's source registers stay in the
// first-level cache for the rows below that read them again, where whole
// rows of a band would not. A band's rows are announced once it is done.
constexpr std::size_t RingBand = 8, StripRegisters = 16;

template <int K>
void TranslateShiftedRowsAvx512(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                                std::uint32_t* dest, std::size_t ringRows, TRowDone rowDone, void* context)
{
    const std::size_t w = shifted.Width, h = shifted.Height, groups = w / 16;
    const auto width = static_cast<std::int64_t>(w), height = static_cast<std::int64_t>(h);
    const auto lines = static_cast<std::int64_t>(groups);
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // The least row shift of any register, the greatest end of its rows and
    // of K rows from its first (0 included); over: some register spans more
    // rows than a group holds.
    std::int64_t minLow = 0, maxEnd = 0;
    bool over = false;
    for (std::size_t k = 0; k < shifted.Shifts * groups; ++k) {
        const TShiftGroup& s = shifted.Groups[k];
        over = over || s.Rows == 0;
        minLow = std::min<std::int64_t>(minLow, s.Low);
        maxEnd = std::max({maxEnd, std::int64_t(s.Low) + s.Rows, std::int64_t(s.Low) + K});
    }
    auto inside = [&](std::int64_t y) { return !over && y + minLow >= 0 && y + maxEnd <= height; };
    auto pick = [&](const TShiftGroup* row, std::int64_t sy, std::int64_t j) {
        const TShiftGroup& s = row[j];
        if (__builtin_expect(s.Rows > K, 0))
            return ShiftedRegister(src, width, sy, j, s);
        return ShiftedRegisterOf<K>(src, width, sy, j, s);
    };
    const std::size_t band = std::clamp<std::size_t>(ringRows, 1, RingBand);
    const std::int64_t rowBytes = width * 4;
    TBandRow rows[RingBand];
    for (std::size_t y0 = 0; y0 < h; y0 += band) {
        const std::size_t y1 = std::min(y0 + band, h);
        std::size_t taken = 0;
        for (std::size_t y = y0; y < y1; ++y) {
            const auto sy = static_cast<std::int64_t>(y);
            const std::uint32_t* fetch = simd::ShiftedFetchRow(src, shifted, y);
            const std::int64_t dx = shifted.ColumnShift[y];
            const TShiftGroup* row = shifted.Groups + static_cast<std::size_t>(dx - shifted.LeastShift) * groups;
            // Destination register g takes lanes m.. of source register g + q
            // and lanes ..m - 1 of the next.
            const std::int64_t q = dx >= 0 ? dx / 16 : -((15 - dx) / 16);
            const std::int64_t m = dx - 16 * q;
            const __m512i take = _mm512_add_epi32(iota, _mm512_set1_epi32(static_cast<int>(m)));
            std::uint32_t* out = dest + (y % ringRows) * w;
            // Rows all of whose registers lie in the picture take the
            // registers between the borders without a test each, in strips.
            if (inside(sy)) {
                const auto first = static_cast<std::size_t>(std::clamp<std::int64_t>(-q, 0, lines));
                const auto end = static_cast<std::size_t>(std::clamp<std::int64_t>(lines - 1 - q, 0, lines));
                if (first < end) {
                    const std::int32_t* rowMap = map + y * w;
                    const __m512i low = pick(row, sy, static_cast<std::int64_t>(first) + q);
                    // The register before the first takes its last lanes from
                    // source register 0 and the others, whose sources lie left
                    // of the picture, from the map; those before it all.
                    if (first > 0) {
                        const std::size_t g = first - 1;
                        simd::GatherFew<simd::Avx512>(src, rowMap, out, g * 16);
                        const auto outside = static_cast<__mmask16>((1u << (16 - m)) - 1);
                        _mm512_storeu_si512(out + g * 16, _mm512_mask_i32gather_epi32(
                                                              _mm512_permutex2var_epi32(low, take, low), outside,
                                                              _mm512_loadu_si512(rowMap + g * 16), src, 1));
                    }
                    // Likewise at the right end: the register at the end takes
                    // its first lanes from the last source register.
                    if (end < groups) {
                        const __m512i last = pick(row, sy, static_cast<std::int64_t>(end) + q);
                        const auto outside = static_cast<__mmask16>(0xFFFFu << (16 - m));
                        _mm512_storeu_si512(out + end * 16, _mm512_mask_i32gather_epi32(
                                                                _mm512_permutex2var_epi32(last, take, last), outside,
                                                                _mm512_loadu_si512(rowMap + end * 16), src, 1));
                        simd::GatherFew<simd::Avx512>(src, rowMap + (end + 1) * 16, out + (end + 1) * 16,
                                                      w - (end + 1) * 16);
                    }
                    rows[taken++] = {row, fetch, sy, q, take, low, out, first, end};
                    continue;
                }
            }
            auto whole = [&](std::int64_t j) {
                if (j < 0 || j >= lines)
                    return false;
                const TShiftGroup& s = row[j];
                return s.Rows != 0 && sy + s.Low >= 0 && sy + s.Low + s.Rows <= height;
            };
            std::int64_t held = -1;
            __m512i low = _mm512_setzero_si512();
            for (std::size_t g = 0; g < groups; ++g) {
                __builtin_prefetch(fetch + g * 16);
                const std::int64_t j = static_cast<std::int64_t>(g) + q;
                if (!whole(j) || !whole(j + 1)) {
                    simd::GatherFew<simd::Avx512>(src, map + y * w + g * 16, out + g * 16, 16);
                    continue;
                }
                if (held != j)
                    low = ShiftedRegister(src, width, sy, j, row[j]);
                const __m512i high = ShiftedRegister(src, width, sy, j + 1, row[j + 1]);
                _mm512_storeu_si512(out + g * 16, _mm512_permutex2var_epi32(low, take, high));
                low = high;
                held = j + 1;
            }
            Translate_ref(src, map + y * w + groups * 16, nullptr, out + groups * 16, w - groups * 16);
        }
        for (std::size_t from = 0; from < groups; from += StripRegisters) {
            const std::size_t to = std::min(from + StripRegisters, groups);
            for (std::size_t k = 0; k < taken; ++k) {
                TBandRow& r = rows[k];
                const std::size_t a = std::max(from, r.First), b = std::min(to, r.End);
                if (a >= b)
                    continue;
                // The source register after the first of each destination
                // register and its group, stepped along.
                const auto j = static_cast<std::int64_t>(a) + r.Q + 1;
                const TShiftGroup* group = r.Row + j;
                const char* source = reinterpret_cast<const char*>(src + (r.Y * width + j * 16));
                __m512i low = r.Low;
                const __m512i take = r.Take;
                for (std::size_t g = a; g < b; ++g, ++group, source += 64) {
                    __builtin_prefetch(r.Fetch + g * 16);
                    const __m512i high =
                        __builtin_expect(group->Rows > K, 0)
                            ? ShiftedRegister(src, width, r.Y, static_cast<std::int64_t>(g) + r.Q + 1, *group)
                            : ShiftedRegisterAt<K>(source + group->Low * rowBytes, rowBytes, *group);
                    _mm512_storeu_si512(r.Out + g * 16, _mm512_permutex2var_epi32(low, take, high));
                    low = high;
                }
                r.Low = low;
            }
        }
        if (rowDone)
            for (std::size_t y = y0; y < y1; ++y)
                rowDone(context, y);
    }
}

void TranslateShiftedRingAvx512(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                                std::uint32_t* dest, std::size_t ringRows, TRowDone rowDone, void* context)
{
    // Aligned registers need rows on cache lines.
    if (shifted.Width % 16 != 0 || reinterpret_cast<std::uintptr_t>(src) % 64 != 0)
        return simd::TranslateShiftedRing<simd::Avx512>(src, map, shifted, dest, ringRows, rowDone, context);
    // K over the source registers' groups of every column shift.
    const int rows = simd::RowsOfNearlyAll(shifted.Groups, shifted.Shifts * (shifted.Width / 16));
    // Plain stores: streaming measured no faster here.
    switch (rows) {
    case 1: TranslateShiftedRowsAvx512<1>(src, map, shifted, dest, ringRows, rowDone, context); break;
    case 2: TranslateShiftedRowsAvx512<2>(src, map, shifted, dest, ringRows, rowDone, context); break;
    case 3: TranslateShiftedRowsAvx512<3>(src, map, shifted, dest, ringRows, rowDone, context); break;
    case 4: TranslateShiftedRowsAvx512<4>(src, map, shifted, dest, ringRows, rowDone, context); break;
    case 5: TranslateShiftedRowsAvx512<5>(src, map, shifted, dest, ringRows, rowDone, context); break;
    case 6: TranslateShiftedRowsAvx512<6>(src, map, shifted, dest, ringRows, rowDone, context); break;
    case 7: TranslateShiftedRowsAvx512<7>(src, map, shifted, dest, ringRows, rowDone, context); break;
    default: TranslateShiftedRowsAvx512<8>(src, map, shifted, dest, ringRows, rowDone, context); break;
    }
}

void TranslateShiftedAvx512(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                            std::uint32_t* dest)
{
    TranslateShiftedRingAvx512(src, map, shifted, dest, std::max<std::size_t>(shifted.Height, 1), nullptr, nullptr);
}

// The plan of sixteen map entries a step: the displacement of the first
// pixel and its group by one comparison, then the same for the first pixel
// left over, three times.
std::size_t PlanTranslateAvx512(const std::int32_t* map, std::size_t count, TTranslationStep* plan)
{
    const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i three = _mm512_set1_epi32(3);
    std::size_t planned = 0;
    for (std::size_t step = 0; step < count / 16; ++step) {
        const std::size_t i = step * 16;
        const __m512i m = _mm512_loadu_si512(map + i);
        // The source index less the pixel's own, with the division of the
        // reference (toward zero) for the whole pixels it admits.
        const __m512i shift = _mm512_sub_epi32(_mm512_srai_epi32(m, 2),
                                               _mm512_add_epi32(iota, _mm512_set1_epi32(static_cast<int>(i))));
        TTranslationStep s{};
        __mmask16 rest = static_cast<__mmask16>(_mm512_testn_epi32_mask(m, three));
        const bool whole = rest == 0xFFFF;
        for (int g = 0; g < 3 && rest; ++g) {
            const __m512i first = _mm512_permutexvar_epi32(_mm512_set1_epi32(__builtin_ctz(rest)), shift);
            const __mmask16 group = _mm512_mask_cmpeq_epi32_mask(rest, shift, first);
            s.Shift[g] = _mm_cvtsi128_si32(_mm512_castsi512_si128(first));
            s.Lanes[g] = group;
            rest = static_cast<__mmask16>(rest & ~group);
        }
        const bool fits = whole && rest == 0;
        plan[step] = fits ? s : TTranslationStep{};
        planned += fits;
    }
    return planned;
}

// Each destination register of sixteen columns takes its sources from a
// window of 32 words of its source row by one two-register permute, when its
// columns span fewer than 32 (as a zoom to more than half makes them); the
// windows are found once per call and serve every row. Registers whose
// columns spread further gather.
// The window steps of PlanWindows, sixteen entries a step: each entry's
// source row from a multiply by the row length's reciprocal, corrected by
// one where its rounding shows, then the rows' and columns' extremes.
std::size_t PlanWindowsAvx512(const std::int32_t* map, std::size_t width, std::size_t count, TWindowStep* steps)
{
    if (width < 32 || count > std::size_t(INT32_MAX))
        return PlanWindows(map, width, count, steps);
    const auto w = static_cast<std::uint32_t>(width);
    const __m512i rowLength = _mm512_set1_epi32(static_cast<int>(w));
    const __m512i pixels = _mm512_set1_epi32(static_cast<int>(count));
    const __m512i one = _mm512_set1_epi32(1);
    const __m512d reciprocal = _mm512_set1_pd(1.0 / w);
    std::size_t planned = 0;
    for (std::size_t step = 0; step < count / 16; ++step) {
        TWindowStep s{};
        s.First = -1;
        const __m512i m = _mm512_loadu_si512(map + step * 16);
        const __m512i p = _mm512_srli_epi32(m, 2);
        const __mmask16 whole = _mm512_testn_epi32_mask(m, _mm512_set1_epi32(3)) &
                                _mm512_cmpge_epi32_mask(m, _mm512_setzero_si512()) & _mm512_cmplt_epu32_mask(p, pixels);
        if (whole == 0xFFFF) {
            const __m256i low = _mm512_cvttpd_epu32(_mm512_mul_pd(_mm512_cvtepu32_pd(_mm512_castsi512_si256(p)), reciprocal));
            const __m256i high = _mm512_cvttpd_epu32(_mm512_mul_pd(_mm512_cvtepu32_pd(_mm512_extracti64x4_epi64(p, 1)), reciprocal));
            __m512i row = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
            row = _mm512_mask_sub_epi32(row, _mm512_cmpgt_epu32_mask(_mm512_mullo_epi32(row, rowLength), p), row, one);
            const __m512i start = _mm512_mullo_epi32(row, rowLength);
            const __mmask16 below = _mm512_cmple_epu32_mask(_mm512_add_epi32(start, rowLength), p);
            row = _mm512_mask_add_epi32(row, below, row, one);
            const __m512i column = _mm512_sub_epi32(p, _mm512_mask_add_epi32(start, below, start, rowLength));
            const std::uint32_t top = _mm512_reduce_min_epu32(row), bottom = _mm512_reduce_max_epu32(row);
            const std::uint32_t left = _mm512_reduce_min_epu32(column), right = _mm512_reduce_max_epu32(column);
            if (bottom - top < 4 && right - left < 32) {
                const std::uint32_t first = left < w - 32 ? left : w - 32;
                s.First = static_cast<std::int32_t>(top * w + first);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(s.Column),
                                 _mm512_cvtepi32_epi8(_mm512_sub_epi32(column, _mm512_set1_epi32(static_cast<int>(first)))));
                for (std::uint32_t k = 0; k < 4; ++k)
                    s.Lanes[k] = _mm512_cmpeq_epi32_mask(row, _mm512_set1_epi32(static_cast<int>(top + k)));
                ++planned;
            }
        }
        steps[step] = s;
    }
    return planned;
}

// Each step's window rows, two registers each, permuted by the entries'
// columns, the lower rows over the upper lane by lane; steps without a
// window follow the map.
void TranslateWindowsAvx512(const std::uint32_t* src, const std::int32_t* map, const TWindowStep* steps,
                            std::size_t width, std::uint32_t* dest, std::size_t count)
{
    const bool stream = simd::StreamDestination(dest, count);
    simd::FollowPlan(src, map, steps, dest, count, [&](std::size_t i, const TWindowStep& s) {
        const __m512i order = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s.Column)));
        const std::uint32_t* from = src + s.First;
        __m512i out = _mm512_permutex2var_epi32(_mm512_loadu_si512(from), order, _mm512_loadu_si512(from + 16));
        for (int k = 1; k < 4; ++k) {
            from += width;
            if (s.Lanes[k])
                out = _mm512_mask_mov_epi32(
                    out, s.Lanes[k], _mm512_permutex2var_epi32(_mm512_loadu_si512(from), order, _mm512_loadu_si512(from + 16)));
        }
        simd::Put<simd::Avx512>(dest + i, out, stream);
    });
    if (stream)
        _mm_sfence();
}

// A register's window: where it starts in the row (-1: gathered) and the
// permute of its words (the columns themselves when gathered). Local to
// this file, as is the vector of them (see SimdKernels.inl).
struct TWindow16 {
    __m512i Order;
    std::int32_t Base;
};

void TranslateSeparableAvx512(const std::uint32_t* src, const TSeparableMap& separable, std::uint32_t* dest)
{
    const std::size_t w = separable.Width, groups = w / 16;
    // Made again every frame, in a vector kept between frames.
    thread_local std::vector<TWindow16> windows;
    windows.resize(groups);
    for (std::size_t g = 0; g < groups; ++g) {
        const __m512i columns = _mm512_loadu_si512(separable.Columns + 16 * g);
        const std::int32_t least = _mm512_reduce_min_epi32(columns), most = _mm512_reduce_max_epi32(columns);
        const bool window = w >= 32 && most - least < 32;
        const std::int32_t base = window ? (least < std::int32_t(w - 32) ? least : std::int32_t(w - 32)) : -1;
        windows[g] = {window ? _mm512_sub_epi32(columns, _mm512_set1_epi32(base)) : columns, base};
    }
    const bool stream = simd::StreamDestination(dest, w * separable.Height) && w % 16 == 0;
    for (std::size_t y = 0; y < separable.Height; ++y) {
        const std::uint32_t* from = src + static_cast<std::size_t>(separable.Rows[y]) * w;
        std::uint32_t* to = dest + y * w;
        for (std::size_t g = 0; g < groups; ++g) {
            const TWindow16& win = windows[g];
            const __m512i out = win.Base < 0 ? _mm512_i32gather_epi32(win.Order, from, 4)
                                             : _mm512_permutex2var_epi32(_mm512_loadu_si512(from + win.Base), win.Order,
                                                                         _mm512_loadu_si512(from + win.Base + 16));
            simd::Put<simd::Avx512>(to + 16 * g, out, stream);
        }
        for (std::size_t x = groups * 16; x < w; ++x)
            to[x] = from[separable.Columns[x]];
    }
    if (stream)
        _mm_sfence();
}

} // namespace

const TGraphicsKernels& KernelsAvx512()
{
    static const TGraphicsKernels table{
        .Fade = simd::Fade<simd::Avx512>,
        .Blend = simd::Blend<simd::Avx512>,
        .Smooth = simd::Smooth<simd::Avx512>,
        .SmoothFade = simd::SmoothFade<simd::Avx512>,
        .SmoothFadeRow = simd::SmoothFadeRow<simd::Avx512>,
        .Translate = TranslateAvx512,
        .Refract = RefractAvx512,
        .WaterStep = simd::WaterStep<simd::Avx512>,
        .PlanTranslate = PlanTranslateAvx512,
        .TranslateShifted = TranslateShiftedAvx512,
        .TranslateShiftedRing = TranslateShiftedRingAvx512,
        .ShiftedRingAhead = RingBand - 1,
        .TranslateSeparable = TranslateSeparableAvx512,
        .PlanWindows = PlanWindowsAvx512,
        .TranslateWindows = TranslateWindowsAvx512,
    };
    return table;
}

} // namespace nocteva
