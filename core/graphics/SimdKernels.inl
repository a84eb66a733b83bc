// The fast pixel kernels, written once over a small vector vocabulary `V`
// (SimdSse2.h, SimdAvx2.h). Each instruction-set file includes its vocabulary
// and this file and builds its kernel table, with its own compiler flags.
// Everything here is a template over V, so the two sets never share a symbol.
//
// All kernels give the reference words exactly, fourth byte (0) included;
// the remainder that does not fill a register goes to the reference code.

#include "core/graphics/Kernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace nocteva::simd {

// Frames of at least this many pixels (4 MB) are written with streaming
// stores: a kernel's sources and destination then fill most of the last-level
// cache, so the destination would not stay there for its reader anyway, and
// plain stores would first read every line they overwrite.
constexpr std::size_t StreamPixels = std::size_t(1) << 20;

// Local to each instruction-set file (as everything here that is not a
// template over V): a shared inline copy could be taken from a file built
// for a wider set than the processor running it has.
namespace {
inline bool StreamDestination(const void* dest, std::size_t pixels)
{
    return pixels >= StreamPixels && reinterpret_cast<std::uintptr_t>(dest) % 64 == 0;
}

// The reference translation of a few pixels, inline: a call in a loop would
// make the compiler keep the loop's registers in memory around it.
inline void TranslateFew(const std::uint32_t* src, const std::int32_t* map, std::uint32_t* dest, std::size_t count)
{
    const auto* base = reinterpret_cast<const unsigned char*>(src);
    for (std::size_t i = 0; i < count; ++i)
        __builtin_memcpy(dest + i, base + map[i], 4);
}

// The words at src + i + shift, by address arithmetic: for a masked group of
// a plan the full register may lie partly outside the picture.
inline const void* PlannedSource(const std::uint32_t* src, std::size_t i, std::int32_t shift)
{
    return reinterpret_cast<const void*>(reinterpret_cast<std::intptr_t>(src) +
                                         (static_cast<std::intptr_t>(i) + shift) * 4);
}

// Whether a plan's step holds its sixteen pixels.
inline bool Planned(const TTranslationStep& s) { return (s.Lanes[0] | s.Lanes[1] | s.Lanes[2]) != 0; }
inline bool Planned(const TWindowStep& s) { return s.First >= 0; }

// Sixteen pixels a step from a plan (translation steps or window steps):
// step(i, s) writes those from i by the plan's step s; steps that hold
// nothing, and the pixels after the last whole sixteen, follow the map.
template <class TPlanStep, class TStep>
inline void FollowPlan(const std::uint32_t* src, const std::int32_t* map, const TPlanStep* plan,
                       std::uint32_t* dest, std::size_t count, TStep step)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const TPlanStep& s = plan[i / 16];
        if (!Planned(s))
            TranslateFew(src, map + i, dest + i, 16);
        else
            step(i, s);
    }
    TranslateFew(src, map + i, dest + i, count - i);
}

// The fewest rows a group reads from that take all but about one in a
// hundred of the groups (one spanning more than eight rows counts as none):
// the few deeper ones are then read row by row.
inline int RowsOfNearlyAll(const TShiftGroup* groups, std::size_t count)
{
    std::size_t deeper[9] = {};
    for (std::size_t k = 0; k < count; ++k)
        ++deeper[std::clamp(groups[k].Rows, 0, 8)];
    int rows = 8;
    std::size_t beyond = 0;
    while (rows > 1 && (beyond + deeper[rows]) * 100 <= count) {
        beyond += deeper[rows];
        --rows;
    }
    return rows;
}
} // namespace

// The map's pixels of whole registers gathered, the rest one by one.
template <class V>
inline void GatherFew(const std::uint32_t* src, const std::int32_t* map, std::uint32_t* dest, std::size_t count)
{
    std::size_t i = 0;
    for (; i + V::Pixels <= count; i += V::Pixels)
        V::Store(dest + i, V::Gather(src, map + i));
    TranslateFew(src, map + i, dest + i, count - i);
}

// A whole register to an address on its own boundary, streamed or not.
template <class V>
inline void Put(void* p, typename V::Reg v, bool stream)
{
    if (stream)
        V::Stream(p, v);
    else
        V::Store(p, v);
}

// Each colour byte v of a register becomes ((v << shift) - v) >> shift, the
// fourth byte 0 (in 16-bit lanes: 255 << 8 still fits).
template <class V>
inline typename V::Reg FadeRegister(typename V::Reg p, decltype(V::Count(0)) s)
{
    using R = typename V::Reg;
    const R zero = V::Zero();
    R lo = V::UnpackLo8(p, zero), hi = V::UnpackHi8(p, zero);
    lo = V::Srl16(V::Sub16(V::Sll16(lo, s), lo), s);
    hi = V::Srl16(V::Sub16(V::Sll16(hi, s), hi), s);
    return V::And(V::PackUS16(lo, hi), V::Set32(0x00FFFFFF));
}

template <class V>
void Fade(std::uint32_t* pixels, std::size_t count, int shift)
{
    const auto s = V::Count(shift);
    std::size_t i = 0;
    for (; i + V::Pixels <= count; i += V::Pixels)
        V::Store(pixels + i, FadeRegister<V>(V::Load(pixels + i), s));
    Fade_ref(pixels + i, count - i, shift);
}

// One colour byte per 16-bit lane (its low byte): a * w + b * (256 - w),
// which is 256 b + (a - b) * w and at most 255 * 256, so it fits an unsigned
// 16-bit lane; its high byte is b + floor((a - b) * w / 256) exactly.
template <class V>
inline typename V::Reg MixLanes(typename V::Reg a, typename V::Reg b, typename V::Reg wa, typename V::Reg wb)
{
    return V::Add16(V::Mullo16(a, wa), V::Mullo16(b, wb));
}

// Each pixel word seen as two 16-bit lanes: blue and red are their low bytes,
// green and the fourth byte their high bytes. Both halves are mixed in place,
// without unpacking to wider registers and packing back: the mixed blue and
// red moved down a byte, the mixed green where it stands.
template <class V>
void Blend(const std::uint32_t* a, const std::uint32_t* b, const std::uint8_t* weights,
           std::uint32_t* dest, std::size_t count)
{
    using R = typename V::Reg;
    const R lowBytes = V::Set16(0x00FF);
    const R green = V::Set32(0x0000FF00);
    const R whole = V::Set16(256);
    const bool stream = StreamDestination(dest, count);
    std::size_t i = 0;
#pragma GCC unroll 2
    for (; i + V::Pixels <= count; i += V::Pixels) {
        const R pa = V::Load(a + i), pb = V::Load(b + i);
        const R wa = V::PixelWeights(weights + i);
        const R wb = V::Sub16(whole, wa);
        const R blueRed = MixLanes<V>(V::And(pa, lowBytes), V::And(pb, lowBytes), wa, wb);
        const R greenHigh = MixLanes<V>(V::template Srli16<8>(pa), V::template Srli16<8>(pb), wa, wb);
        Put<V>(dest + i, V::OrMasked(V::template Srli16<8>(blueRed), greenHigh, green), stream);
    }
    if (stream)
        V::Fence();
    Blend_ref(a + i, b + i, weights + i, dest + i, count - i);
}

// floor((u + d + l + r) / 4) byte by byte, the fourth byte of every pixel
// 0, from rounding-up byte averages and an exact correction of their lost
// low bits. With A = ceil((u + d) / 2), B = ceil((l + r) / 2) and S = A + B,
// the sum is 2S - e1 - e2 (e1, e2 the low bits of u ^ d and l ^ r); its
// quarter is floor(S / 2) when both are 0, and ceil(S / 2) - 1 otherwise.
// Either way that is ceil(S / 2) less one where e1, e2 or the low bit of
// A ^ B is set (S odd). Checked against the sum for all 2^32 inputs.
template <class V>
inline typename V::Reg QuarterSum8(typename V::Reg u, typename V::Reg d, typename V::Reg l, typename V::Reg r,
                                   typename V::Reg ones)
{
    const auto a = V::AvgUp8(u, d), b = V::AvgUp8(l, r);
    const auto odd = V::OrXor(V::OrXor(V::Xor(u, d), l, r), a, b);
    return V::SubRgb8(V::AvgUp8(a, b), V::And(odd, ones));
}

// The middle row is read once, aligned, and its left and right neighbours
// are the same registers moved by one pixel where loads that straddle cache
// lines cost more than the moves (V::LoadsNeighbours false); otherwise the
// neighbours are loaded. With Faded, each result is faded by shift before
// it is stored, with plain stores.
template <class V, bool Faded>
inline void SmoothRun(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                      std::size_t row, int shift)
{
    using R = typename V::Reg;
    constexpr std::size_t P = V::Pixels;
    auto reference = [&](std::size_t from, std::size_t to) {
        if constexpr (Faded)
            SmoothFade_ref(src, dest, from, to, row, shift);
        else
            Smooth_ref(src, dest, from, to, row);
    };
    std::size_t i = begin;
    // Rows narrower than a register would read outside the picture.
    if (row >= P && end >= begin + 2 * P) {
        const std::size_t misaligned = (reinterpret_cast<std::uintptr_t>(src + i) / 4) % P;
        i += (P - misaligned) % P;
        reference(begin, i);
        const R ones = V::Set32(0x01010101);
        [[maybe_unused]] const auto s = V::Count(shift);
        // src and dest share their alignment in practice (rasters start on
        // cache lines); streaming needs dest + i on a register boundary. A
        // frame's smoothed and faded picture is read again at once (stars,
        // the next frame's map) and stays in the cache with plain stores:
        // the frame measured 15-25 % faster at 1600 x 1200.
        const bool stream = !Faded && StreamDestination(dest + i, end - begin);
        R prev = V::Load(src + i - P), cur = V::Load(src + i);
#pragma GCC unroll 2
        for (; i + P <= end; i += P) {
            const R next = V::Load(src + i + P);
            const R u = V::Load(src + i - row), d = V::Load(src + i + row);
            R l, r;
            if constexpr (V::LoadsNeighbours) {
                l = V::Load(src + i - 1);
                r = V::Load(src + i + 1);
            } else {
                l = V::PrevPixels(prev, cur);
                r = V::NextPixels(cur, next);
            }
            const R smoothed = QuarterSum8<V>(u, d, l, r, ones);
            if constexpr (Faded)
                Put<V>(dest + i, FadeRegister<V>(smoothed, s), stream);
            else
                Put<V>(dest + i, smoothed, stream);
            prev = cur;
            cur = next;
        }
        if (stream)
            V::Fence();
    }
    reference(i, end);
}

template <class V>
void Smooth(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
            std::size_t row)
{
    SmoothRun<V, false>(src, dest, begin, end, row, 0);
}

template <class V>
void SmoothFade(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
                std::size_t row, int shift)
{
    SmoothRun<V, true>(src, dest, begin, end, row, shift);
}

// The fade of the colour bytes by a shift known at compile time, in bytes:
// ((v << S) - v) >> S is v - ceil(v / 2^S), and ceil(v / 2^S) is S halvings
// rounding up (averages with 0). The fourth byte of v must be 0.
template <class V, int S>
inline typename V::Reg FadeBytes(typename V::Reg v)
{
    if constexpr (S == 0)
        return V::Zero();
    auto c = V::AvgUp8(v, V::Zero());
    for (int k = 1; k < S; ++k)
        c = V::AvgUp8(c, V::Zero());
    return V::Sub8(v, c);
}

// The row form: the middle row read once, aligned to the destination, its
// left neighbours moved by one pixel from it and its right ones likewise or
// loaded, as in SmoothRun. The first and last registers (unaligned, possibly
// overlapping the others with the same words) spare the ends word by word.
template <class V, int S>
void SmoothFadeRowOf(const std::uint32_t* up, const std::uint32_t* mid, const std::uint32_t* down, std::uint32_t* dest,
                     std::size_t count)
{
    using R = typename V::Reg;
    constexpr std::size_t P = V::Pixels;
    if (count < 2 * P)
        return SmoothFadeRow_ref(up, mid, down, dest, count, S);
    const R ones = V::Set32(0x01010101);
    auto put = [&](std::size_t x, R l, R r) {
        V::Store(dest + x, FadeBytes<V, S>(QuarterSum8<V>(V::Load(up + x), V::Load(down + x), l, r, ones)));
    };
    put(0, V::Load(mid - 1), V::Load(mid + 1));
    std::size_t x = (P - (reinterpret_cast<std::uintptr_t>(dest) / 4) % P) % P;
    if (x == 0)
        x = P;
    R l = V::Load(mid + x - 1), cur = V::Load(mid + x);
    for (; x + 2 * P <= count + 1; x += P) {
        const R next = V::Load(mid + x + P);
        if constexpr (V::LoadsNeighbours) {
            put(x, V::Load(mid + x - 1), V::Load(mid + x + 1));
        } else {
            put(x, l, V::NextPixels(cur, next));
            l = V::PrevPixels(cur, next);
        }
        cur = next;
    }
    if (x + P <= count)
        put(x, V::Load(mid + x - 1), V::Load(mid + x + 1));
    put(count - P, V::Load(mid + count - P - 1), V::Load(mid + count - P + 1));
}

template <class V>
void SmoothFadeRow(const std::uint32_t* up, const std::uint32_t* mid, const std::uint32_t* down, std::uint32_t* dest,
                   std::size_t count, int shift)
{
    switch (shift) {
    case 0: return SmoothFadeRowOf<V, 0>(up, mid, down, dest, count);
    case 1: return SmoothFadeRowOf<V, 1>(up, mid, down, dest, count);
    case 2: return SmoothFadeRowOf<V, 2>(up, mid, down, dest, count);
    case 3: return SmoothFadeRowOf<V, 3>(up, mid, down, dest, count);
    case 4: return SmoothFadeRowOf<V, 4>(up, mid, down, dest, count);
    case 5: return SmoothFadeRowOf<V, 5>(up, mid, down, dest, count);
    case 6: return SmoothFadeRowOf<V, 6>(up, mid, down, dest, count);
    case 7: return SmoothFadeRowOf<V, 7>(up, mid, down, dest, count);
    case 8: return SmoothFadeRowOf<V, 8>(up, mid, down, dest, count);
    default: return SmoothFadeRow_ref(up, mid, down, dest, count, shift);
    }
}

// The four neighbours add up beyond 16 bits, so the step works in 32-bit
// lanes: the neighbours come paired (north with south, east with west) and
// one multiply-add by ones sums each pair.
template <class V>
inline typename V::Reg WaterHalf(typename V::Reg northSouth, typename V::Reg eastWest, typename V::Reg old,
                                 typename V::Reg ones)
{
    auto sum = V::Add32(V::MaddPairs16(northSouth, ones), V::MaddPairs16(eastWest, ones));
    sum = V::template Srai32<1>(V::Add32(sum, V::template Srli32<31>(sum))); // halve toward zero
    const auto v = V::Sub32(sum, old);
    return V::Sub32(v, V::template Srai32<4>(v));
}

// The same step in 16-bit lanes, exact while every input lies in
// -8192..8191 (calm water): the four neighbours then add up to -32768..32764,
// half of that less the old height stays within 16 bits, and so does the
// damped value.
template <class V>
inline typename V::Reg WaterLanes16(typename V::Reg n, typename V::Reg s, typename V::Reg e, typename V::Reg w,
                                    typename V::Reg old)
{
    auto sum = V::Add16(V::Add16(n, s), V::Add16(e, w));
    sum = V::template Srai16<1>(V::Add16(sum, V::template Srli16<15>(sum))); // halve toward zero
    const auto v = V::Sub16(sum, old);
    return V::Sub16(v, V::template Srai16<4>(v));
}

// Whether all 16-bit lanes of the five registers lie in -8192..8191: adding
// 8192 then leaves the top two bits of every lane clear.
template <class V>
inline bool Calm16(typename V::Reg n, typename V::Reg s, typename V::Reg e, typename V::Reg w, typename V::Reg old)
{
    const auto bias = V::Set16(0x2000);
    const auto all = V::Or(V::Or(V::Or(V::Add16(n, bias), V::Add16(s, bias)), V::Or(V::Add16(e, bias), V::Add16(w, bias))),
                           V::Add16(old, bias));
    return V::NoneSet(all, V::Set16(0xC000));
}

template <class V>
inline typename V::Reg WidenLo16(typename V::Reg x) { return V::template Srai32<16>(V::UnpackLo16(x, x)); }
template <class V>
inline typename V::Reg WidenHi16(typename V::Reg x) { return V::template Srai32<16>(V::UnpackHi16(x, x)); }

// As in the smoothing, the middle row is read once, aligned, and the east
// and west neighbours are the same registers moved by one height, or loaded.
// Calm registers take the step in 16-bit lanes, the others in 32-bit lanes.
template <class V>
void WaterStep(const std::int16_t* current, std::int16_t* previous, std::size_t begin, std::size_t end,
               std::size_t row)
{
    using R = typename V::Reg;
    constexpr std::size_t step = V::Pixels * 2; // 16-bit heights per register
    std::size_t i = begin;
    // Rows narrower than a register would read outside the field.
    if (row >= step && end >= begin + 2 * step) {
        const std::size_t misaligned = (reinterpret_cast<std::uintptr_t>(current + i) / 2) % step;
        i += (step - misaligned) % step;
        WaterStep_ref(current, previous, begin, i, row);
        const R ones = V::Set16(1);
        R prev = V::Load(current + i - step), cur = V::Load(current + i);
#pragma GCC unroll 2
        for (; i + step <= end; i += step) {
            const R next = V::Load(current + i + step);
            const R n = V::Load(current + i - row), s = V::Load(current + i + row);
            R e, w;
            if constexpr (V::LoadsNeighbours) {
                e = V::Load(current + i + 1);
                w = V::Load(current + i - 1);
            } else {
                e = V::NextWords(cur, next);
                w = V::PrevWords(prev, cur);
            }
            const R old = V::Load(previous + i);
            if (Calm16<V>(n, s, e, w, old)) {
                V::Store(previous + i, WaterLanes16<V>(n, s, e, w, old));
            } else {
                const R lo = WaterHalf<V>(V::UnpackLo16(n, s), V::UnpackLo16(e, w), WidenLo16<V>(old), ones);
                const R hi = WaterHalf<V>(V::UnpackHi16(n, s), V::UnpackHi16(e, w), WidenHi16<V>(old), ones);
                V::Store(previous + i, V::PackLow16(lo, hi));
            }
            prev = cur;
            cur = next;
        }
    }
    WaterStep_ref(current, previous, i, end, row);
}

// A destination row first needs source row y + Deepest and takes the lines
// of the rows above it register by register, in no order a hardware
// prefetcher follows; the row a little below that is fetched as the
// destination row goes (0, 2, 4 and 8 rows beyond measured alike).
constexpr std::int64_t ShiftedPrefetchRows = 2;

// The source row TranslateShifted fetches ahead of destination row y.
inline const std::uint32_t* ShiftedFetchRow(const std::uint32_t* src, const TShiftedMap& shifted, std::size_t y)
{
    const auto height = static_cast<std::int64_t>(shifted.Height);
    const std::int64_t ahead = std::min(static_cast<std::int64_t>(y) + shifted.Deepest + ShiftedPrefetchRows, height - 1);
    return src + ahead * static_cast<std::int64_t>(shifted.Width);
}

// The rows of TranslateShifted with every group of up to K rows read from
// exactly K source rows: the rows a group does not use repeat its last with
// no lanes taken, so the loads follow no branch that changes from group to
// group. The few deeper groups are read row by row.
template <class V, int K>
void TranslateShiftedRows(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                          std::uint32_t* dest, std::size_t ringRows, TRowDone rowDone, void* context, bool stream)
{
    constexpr std::size_t P = V::Pixels;
    constexpr unsigned registerLanes = (1u << P) - 1;
    const std::size_t w = shifted.Width, h = shifted.Height, groups = w / 16;
    const auto width = static_cast<std::int64_t>(w), height = static_cast<std::int64_t>(h);
    // The groups of unmoved rows describe the destination columns.
    const TShiftGroup* columns = shifted.Groups + static_cast<std::size_t>(-std::int64_t(shifted.LeastShift)) * groups;
    std::int64_t minLow = 0, maxEnd = 0;
    bool over = false;
    for (std::size_t g = 0; g < groups; ++g) {
        over = over || columns[g].Rows == 0;
        minLow = std::min<std::int64_t>(minLow, columns[g].Low);
        maxEnd = std::max<std::int64_t>(maxEnd, std::int64_t(columns[g].Low) + columns[g].Rows);
    }
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint32_t* fetch = ShiftedFetchRow(src, shifted, y);
        const std::int64_t dx = shifted.ColumnShift[y];
        const std::size_t row = y * w;
        std::uint32_t* to = dest + (y % ringRows) * w;
        // Groups g whose source columns 16g + dx .. 16g + 15 + dx all lie in 0..w - 1.
        const std::int64_t lowest = dx >= 0 ? 0 : (15 - dx) / 16;
        const std::int64_t past = width - 16 - dx < 0 ? 0 : (width - 16 - dx) / 16 + 1;
        const auto first = static_cast<std::size_t>(std::min<std::int64_t>(lowest, static_cast<std::int64_t>(groups)));
        const auto end = static_cast<std::size_t>(
            std::clamp<std::int64_t>(past, static_cast<std::int64_t>(first), static_cast<std::int64_t>(groups)));
        // The 16 destination columns from x, whose source rows start at top.
        auto group = [&](std::size_t x, std::int64_t top, const TShiftGroup& s) {
            const std::uint32_t* from = src + (top * width + static_cast<std::int64_t>(x) + dx);
            if (__builtin_expect(s.Rows > K, 0)) {
                // One of the few deeper groups: row by row.
                for (std::size_t c = 0; c < 16; c += P) {
                    typename V::Reg out = V::Load(from + c);
                    for (int k = 1; k < s.Rows; ++k)
                        out = V::LoadLanes(out, (unsigned{s.Lanes[k]} >> c) & registerLanes, from + k * width + c);
                    Put<V>(to + x + c, out, stream);
                }
                return;
            }
            for (std::size_t c = 0; c < 16; c += P) {
                typename V::Reg out = V::Load(from + c);
#pragma GCC unroll 8
                for (int k = 1; k < K; ++k) {
                    const std::int64_t used = k < s.Rows ? k : s.Rows - 1;
                    out = V::LoadLanes(out, (unsigned{s.Lanes[k]} >> c) & registerLanes, from + used * width + c);
                }
                Put<V>(to + x + c, out, stream);
            }
        };
        // Rows all of whose groups lie in the picture take the groups
        // between the borders without a test each.
        const auto sy = static_cast<std::int64_t>(y);
        if (!over && sy + minLow >= 0 && sy + maxEnd <= height) {
            GatherFew<V>(src, map + row, to, first * 16);
            for (std::size_t g = first; g < end; ++g) {
                __builtin_prefetch(fetch + g * 16);
                group(g * 16, sy + columns[g].Low, columns[g]);
            }
            GatherFew<V>(src, map + row + end * 16, to + end * 16, (groups - end) * 16);
        } else {
            for (std::size_t g = 0; g < groups; ++g) {
                const TShiftGroup& s = columns[g];
                __builtin_prefetch(fetch + g * 16);
                const std::int64_t top = sy + s.Low;
                if (g < first || g >= end || s.Rows == 0 || top < 0 || top + s.Rows > height)
                    GatherFew<V>(src, map + row + g * 16, to + g * 16, 16);
                else
                    group(g * 16, top, s);
            }
        }
        Translate_ref(src, map + row + groups * 16, nullptr, to + groups * 16, w - groups * 16);
        if (rowDone)
            rowDone(context, y);
    }
}

// A shifted map row by row (TShiftedMap): each 16 destination columns whose
// source columns and rows all lie inside the picture are a load from their
// lowest source row, overlaid lane by lane with loads from the rows below
// it. The rows of a destination row lie within a few dozen source rows,
// which stay in the cache from one destination row to the next; neither the
// map nor a plan is read there. Columns whose sources leave the picture
// (mirrored), groups of more than eight rows and the columns after the last
// whole 16 follow the map. Used at AVX2; at SSE2 the four-pixel loads and
// selects lost to the map (1.11 against 0.86 ms at 1600 x 1200).
template <class V>
void TranslateShiftedRing(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                          std::uint32_t* dest, std::size_t ringRows, TRowDone rowDone, void* context)
{
    // K over the destination columns' groups (those of unmoved rows). Beyond
    // four rows the loads of every register cost more than the map (at
    // 640 x 480 with seven, 0.14 against 0.10 ms).
    const std::size_t w = shifted.Width, groups = w / 16;
    const int rows = RowsOfNearlyAll(
        shifted.Groups + static_cast<std::size_t>(-std::int64_t(shifted.LeastShift)) * groups, groups);
    if (rows > 4) {
        for (std::size_t y = 0; y < shifted.Height; ++y) {
            Translate_ref(src, map + y * w, nullptr, dest + (y % ringRows) * w, w);
            if (rowDone)
                rowDone(context, y);
        }
        return;
    }
    // Streaming needs every row on a register boundary; a ring is read again
    // at once.
    const bool stream = ringRows >= shifted.Height && w % 16 == 0 && StreamDestination(dest, w * shifted.Height);
    switch (rows) {
    case 1: TranslateShiftedRows<V, 1>(src, map, shifted, dest, ringRows, rowDone, context, stream); break;
    case 2: TranslateShiftedRows<V, 2>(src, map, shifted, dest, ringRows, rowDone, context, stream); break;
    case 3: TranslateShiftedRows<V, 3>(src, map, shifted, dest, ringRows, rowDone, context, stream); break;
    default: TranslateShiftedRows<V, 4>(src, map, shifted, dest, ringRows, rowDone, context, stream); break;
    }
    if (stream)
        V::Fence();
}

template <class V>
void TranslateShifted(const std::uint32_t* src, const std::int32_t* map, const TShiftedMap& shifted,
                      std::uint32_t* dest)
{
    TranslateShiftedRing<V>(src, map, shifted, dest, std::max<std::size_t>(shifted.Height, 1), nullptr, nullptr);
}

} // namespace nocteva::simd
