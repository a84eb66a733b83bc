// The fast pixel kernels, written once over a small vector vocabulary `V`
// (SimdSse2.h, SimdAvx2.h). Each instruction-set file includes its vocabulary
// and this file and builds its kernel table, with its own compiler flags.
// Everything here is a template over V, so the two sets never share a symbol.
//
// All kernels give the reference words exactly, fourth byte (0) included;
// the remainder that does not fill a register goes to the reference code.

#include "core/graphics/Kernels.h"

#include <cstddef>
#include <cstdint>

namespace nocteva::simd {

template <class V>
void Fade(std::uint32_t* pixels, std::size_t count, int shift)
{
    using R = typename V::Reg;
    const R zero = V::Zero();
    const R rgb = V::Set32(0x00FFFFFF);
    const auto s = V::Count(shift);
    std::size_t i = 0;
    for (; i + V::Pixels <= count; i += V::Pixels) {
        const R p = V::Load(pixels + i);
        R lo = V::UnpackLo8(p, zero), hi = V::UnpackHi8(p, zero);
        // 16-bit lanes: 255 << 8 still fits.
        lo = V::Srl16(V::Sub16(V::Sll16(lo, s), lo), s);
        hi = V::Srl16(V::Sub16(V::Sll16(hi, s), hi), s);
        V::Store(pixels + i, V::And(V::PackUS16(lo, hi), rgb));
    }
    Fade_ref(pixels + i, count - i, shift);
}

template <class V>
inline typename V::Reg BlendHalf(typename V::Reg a, typename V::Reg b, typename V::Reg w, typename V::Reg lowBytes)
{
    // (a - b) * w keeps only its low 16 bits and the shift then floors that;
    // the lost multiples of 65536 become multiples of 256 after the shift and
    // vanish when the low byte is kept.
    const auto d = V::template Srai16<8>(V::Mullo16(V::Sub16(a, b), w));
    return V::And(V::Add16(b, d), lowBytes);
}

template <class V>
void Blend(const std::uint32_t* a, const std::uint32_t* b, const std::uint8_t* weights,
           std::uint32_t* dest, std::size_t count)
{
    using R = typename V::Reg;
    const R zero = V::Zero();
    const R lowBytes = V::Set16(0x00FF);
    const R rgb = V::Set32(0x00FFFFFF);
    std::size_t i = 0;
    for (; i + V::Pixels <= count; i += V::Pixels) {
        const R pa = V::Load(a + i), pb = V::Load(b + i);
        // One weight per pixel in the 16-bit lanes of its three colour bytes;
        // the fourth byte gets weight 0.
        R wlo, whi;
        V::Weights16(weights + i, wlo, whi);
        const R lo = BlendHalf<V>(V::UnpackLo8(pa, zero), V::UnpackLo8(pb, zero), wlo, lowBytes);
        const R hi = BlendHalf<V>(V::UnpackHi8(pa, zero), V::UnpackHi8(pb, zero), whi, lowBytes);
        V::Store(dest + i, V::And(V::PackUS16(lo, hi), rgb));
    }
    Blend_ref(a + i, b + i, weights + i, dest + i, count - i);
}

template <class V>
void Smooth(const std::uint32_t* src, std::uint32_t* dest, std::size_t begin, std::size_t end,
            std::size_t row)
{
    using R = typename V::Reg;
    const R zero = V::Zero();
    const R rgb = V::Set32(0x00FFFFFF);
    std::size_t i = begin;
    for (; i + V::Pixels <= end; i += V::Pixels) {
        const R up = V::Load(src + i - row), left = V::Load(src + i - 1);
        const R right = V::Load(src + i + 1), down = V::Load(src + i + row);
        R lo = V::Add16(V::Add16(V::UnpackLo8(up, zero), V::UnpackLo8(left, zero)),
                        V::Add16(V::UnpackLo8(right, zero), V::UnpackLo8(down, zero)));
        R hi = V::Add16(V::Add16(V::UnpackHi8(up, zero), V::UnpackHi8(left, zero)),
                        V::Add16(V::UnpackHi8(right, zero), V::UnpackHi8(down, zero)));
        lo = V::template Srli16<2>(lo);
        hi = V::template Srli16<2>(hi);
        V::Store(dest + i, V::And(V::PackUS16(lo, hi), rgb));
    }
    Smooth_ref(src, dest, i, end, row);
}

template <class V>
inline typename V::Reg WaterHalf(typename V::Reg n, typename V::Reg s, typename V::Reg e, typename V::Reg w,
                                 typename V::Reg old)
{
    // 32-bit lanes: the four neighbours add up beyond 16 bits.
    auto sum = V::Add32(V::Add32(n, s), V::Add32(e, w));
    sum = V::template Srai32<1>(V::Add32(sum, V::template Srli32<31>(sum))); // halve toward zero
    auto v = V::Sub32(sum, old);
    v = V::Sub32(v, V::template Srai32<4>(v));
    // Keep the low 16 bits as a signed value so that packing cannot saturate.
    return V::template Srai32<16>(V::template Slli32<16>(v));
}

template <class V>
inline typename V::Reg WidenLo16(typename V::Reg x) { return V::template Srai32<16>(V::UnpackLo16(x, x)); }
template <class V>
inline typename V::Reg WidenHi16(typename V::Reg x) { return V::template Srai32<16>(V::UnpackHi16(x, x)); }

template <class V>
void WaterStep(const std::int16_t* current, std::int16_t* previous, std::size_t begin, std::size_t end,
               std::size_t row)
{
    using R = typename V::Reg;
    constexpr std::size_t step = V::Pixels * 2; // 16-bit heights per register
    std::size_t i = begin;
    for (; i + step <= end; i += step) {
        const R n = V::Load(current + i - row), s = V::Load(current + i + row);
        const R e = V::Load(current + i + 1), w = V::Load(current + i - 1);
        const R old = V::Load(previous + i);
        const R lo = WaterHalf<V>(WidenLo16<V>(n), WidenLo16<V>(s), WidenLo16<V>(e), WidenLo16<V>(w), WidenLo16<V>(old));
        const R hi = WaterHalf<V>(WidenHi16<V>(n), WidenHi16<V>(s), WidenHi16<V>(e), WidenHi16<V>(w), WidenHi16<V>(old));
        V::Store(previous + i, V::PackS32(lo, hi));
    }
    WaterStep_ref(current, previous, i, end, row);
}

} // namespace nocteva::simd
