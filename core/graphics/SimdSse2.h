#pragma once
// The vector vocabulary of SimdKernels.inl on SSE2 (128 bits, 4 pixels).
// Included only by the SSE2 kernel file.

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace nocteva::simd {

struct Sse2 {
    using Reg = __m128i;
    static constexpr std::size_t Pixels = 4;
    // Whether kernels load a register's neighbours one pixel to each side
    // rather than move the registers beside it: here loads that straddle a
    // cache line cost less than two shifts and an or.
    static constexpr bool LoadsNeighbours = true;

    static Reg Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
    static void Store(void* p, Reg v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
    // A store past the caches to an address on the register's boundary;
    // Fence orders such stores before whatever follows.
    static void Stream(void* p, Reg v) { _mm_stream_si128(static_cast<__m128i*>(p), v); }
    static void Fence() { _mm_sfence(); }
    static Reg Zero() { return _mm_setzero_si128(); }
    static Reg Set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static Reg Set16(std::uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static Reg And(Reg a, Reg b) { return _mm_and_si128(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm_or_si128(a, b); }
    static Reg UnpackLo8(Reg a, Reg b) { return _mm_unpacklo_epi8(a, b); }
    static Reg UnpackHi8(Reg a, Reg b) { return _mm_unpackhi_epi8(a, b); }
    static Reg UnpackLo16(Reg a, Reg b) { return _mm_unpacklo_epi16(a, b); }
    static Reg UnpackHi16(Reg a, Reg b) { return _mm_unpackhi_epi16(a, b); }
    static Reg PackUS16(Reg a, Reg b) { return _mm_packus_epi16(a, b); }
    // The low 16 bits of each 32-bit lane of UnpackLo16 / UnpackHi16 results,
    // back in the order before unpacking (made signed so the pack cannot saturate).
    static Reg PackLow16(Reg lo, Reg hi)
    {
        return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16), _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
    }
    // Adjacent signed 16-bit products summed into 32 bits.
    static Reg MaddPairs16(Reg a, Reg b) { return _mm_madd_epi16(a, b); }
    static Reg Xor(Reg a, Reg b) { return _mm_xor_si128(a, b); }
    // a | (b ^ c)
    static Reg OrXor(Reg a, Reg b, Reg c) { return _mm_or_si128(a, _mm_xor_si128(b, c)); }
    // (a - b) byte by byte, the fourth byte of every pixel cleared.
    static Reg SubRgb8(Reg a, Reg b) { return _mm_and_si128(_mm_sub_epi8(a, b), _mm_set1_epi32(0x00FFFFFF)); }
    // Byte averages rounded up.
    static Reg AvgUp8(Reg a, Reg b) { return _mm_avg_epu8(a, b); }
    static Reg Sub8(Reg a, Reg b) { return _mm_sub_epi8(a, b); }
    // Whether a & mask is all zero.
    static bool NoneSet(Reg a, Reg mask) { return _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, mask), _mm_setzero_si128())) == 0xFFFF; }
    static Reg Add16(Reg a, Reg b) { return _mm_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm_sub_epi16(a, b); }
    static Reg Mullo16(Reg a, Reg b) { return _mm_mullo_epi16(a, b); }
    // a | (b & mask)
    static Reg OrMasked(Reg a, Reg b, Reg mask) { return _mm_or_si128(a, _mm_and_si128(b, mask)); }
    static Reg Add32(Reg a, Reg b) { return _mm_add_epi32(a, b); }
    static Reg Sub32(Reg a, Reg b) { return _mm_sub_epi32(a, b); }
    template <int N> static Reg Srai16(Reg a) { return _mm_srai_epi16(a, N); }
    template <int N> static Reg Srli16(Reg a) { return _mm_srli_epi16(a, N); }
    template <int N> static Reg Slli16(Reg a) { return _mm_slli_epi16(a, N); }
    template <int N> static Reg Slli32(Reg a) { return _mm_slli_epi32(a, N); }
    template <int N> static Reg Srli32(Reg a) { return _mm_srli_epi32(a, N); }
    template <int N> static Reg Srai32(Reg a) { return _mm_srai_epi32(a, N); }
    static __m128i Count(int n) { return _mm_cvtsi32_si128(n); }
    static Reg Sll16(Reg a, __m128i n) { return _mm_sll_epi16(a, n); }
    static Reg Srl16(Reg a, __m128i n) { return _mm_srl_epi16(a, n); }
    // The pixels one to the left of cur (the last of prev first) and one to
    // the right of cur (the first of next last).
    static Reg PrevPixels(Reg prev, Reg cur) { return _mm_or_si128(_mm_slli_si128(cur, 4), _mm_srli_si128(prev, 12)); }
    static Reg NextPixels(Reg cur, Reg next) { return _mm_or_si128(_mm_srli_si128(cur, 4), _mm_slli_si128(next, 12)); }
    // The same for 16-bit words.
    static Reg PrevWords(Reg prev, Reg cur) { return _mm_or_si128(_mm_slli_si128(cur, 2), _mm_srli_si128(prev, 14)); }
    static Reg NextWords(Reg cur, Reg next) { return _mm_or_si128(_mm_srli_si128(cur, 2), _mm_slli_si128(next, 14)); }
    // Four weight bytes, each in both 16-bit lanes of its pixel's word.
    static Reg PixelWeights(const std::uint8_t* w)
    {
        int four;
        std::memcpy(&four, w, 4);
        const Reg w16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), Zero());
        return _mm_unpacklo_epi16(w16, w16);
    }
};

} // namespace nocteva::simd
