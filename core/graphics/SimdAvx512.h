#pragma once
// The vector vocabulary of SimdKernels.inl on AVX-512 (512 bits, 16 pixels;
// byte and word instructions). Unpacking and packing work within each
// 128-bit quarter, so an unpack followed by a pack keeps the pixel order.
// Included only by the AVX-512 kernel file.

#include <immintrin.h>

#include <cstdint>

namespace nocteva::simd {

struct Avx512 {
    using Reg = __m512i;
    static constexpr std::size_t Pixels = 16;
    // Whether kernels load a register's neighbours one pixel to each side
    // rather than move the registers beside it: here every such load would
    // straddle a cache line, and one permute moves the registers.
    static constexpr bool LoadsNeighbours = false;

    static Reg Load(const void* p) { return _mm512_loadu_si512(p); }
    static void Store(void* p, Reg v) { _mm512_storeu_si512(p, v); }
    // A store past the caches to an address on the register's boundary;
    // Fence orders such stores before whatever follows.
    static void Stream(void* p, Reg v) { _mm512_stream_si512(static_cast<__m512i*>(p), v); }
    static void Fence() { _mm_sfence(); }
    // old with the lanes whose bits (0..15) are set taken from the register
    // at p (all of which must be readable).
    static Reg LoadLanes(Reg old, unsigned bits, const void* p)
    {
        return _mm512_mask_mov_epi32(old, static_cast<__mmask16>(bits), Load(p));
    }
    // Pixels at the byte offsets of a map (sixteen entries).
    static Reg Gather(const std::uint32_t* base, const std::int32_t* offsets)
    {
        return _mm512_i32gather_epi32(Load(offsets), base, 1);
    }
    static Reg Zero() { return _mm512_setzero_si512(); }
    static Reg Set32(std::uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    static Reg Set16(std::uint16_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }
    static Reg And(Reg a, Reg b) { return _mm512_and_si512(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm512_or_si512(a, b); }
    // a | (b & mask) in one instruction.
    static Reg OrMasked(Reg a, Reg b, Reg mask) { return _mm512_ternarylogic_epi32(a, b, mask, 0xF8); }
    static Reg UnpackLo8(Reg a, Reg b) { return _mm512_unpacklo_epi8(a, b); }
    static Reg UnpackHi8(Reg a, Reg b) { return _mm512_unpackhi_epi8(a, b); }
    static Reg UnpackLo16(Reg a, Reg b) { return _mm512_unpacklo_epi16(a, b); }
    static Reg UnpackHi16(Reg a, Reg b) { return _mm512_unpackhi_epi16(a, b); }
    static Reg PackUS16(Reg a, Reg b) { return _mm512_packus_epi16(a, b); }
    // The low 16 bits of each 32-bit lane of UnpackLo16 / UnpackHi16 results,
    // back in the order before unpacking: one word permute.
    static Reg PackLow16(Reg lo, Reg hi)
    {
        alignas(64) static constexpr std::int16_t order[32] = {0,  2,  4,  6,  32, 34, 36, 38, 8,  10, 12,
                                                               14, 40, 42, 44, 46, 16, 18, 20, 22, 48, 50,
                                                               52, 54, 24, 26, 28, 30, 56, 58, 60, 62};
        return _mm512_permutex2var_epi16(lo, _mm512_load_si512(order), hi);
    }
    // Adjacent signed 16-bit products summed into 32 bits.
    static Reg MaddPairs16(Reg a, Reg b) { return _mm512_madd_epi16(a, b); }
    static Reg Xor(Reg a, Reg b) { return _mm512_xor_si512(a, b); }
    // a | (b ^ c) in one instruction.
    static Reg OrXor(Reg a, Reg b, Reg c) { return _mm512_ternarylogic_epi32(a, b, c, 0xF6); }
    // (a - b) byte by byte, the fourth byte of every pixel cleared: one
    // subtraction that zeroes those bytes by its mask.
    static Reg SubRgb8(Reg a, Reg b) { return _mm512_maskz_sub_epi8(0x7777777777777777ULL, a, b); }
    // Byte averages rounded up.
    static Reg AvgUp8(Reg a, Reg b) { return _mm512_avg_epu8(a, b); }
    static Reg Sub8(Reg a, Reg b) { return _mm512_sub_epi8(a, b); }
    // Whether a & mask is all zero.
    static bool NoneSet(Reg a, Reg mask) { return _mm512_test_epi16_mask(a, mask) == 0; }
    static Reg Add16(Reg a, Reg b) { return _mm512_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm512_sub_epi16(a, b); }
    static Reg Mullo16(Reg a, Reg b) { return _mm512_mullo_epi16(a, b); }
    static Reg Add32(Reg a, Reg b) { return _mm512_add_epi32(a, b); }
    static Reg Sub32(Reg a, Reg b) { return _mm512_sub_epi32(a, b); }
    template <int N> static Reg Srai16(Reg a) { return _mm512_srai_epi16(a, N); }
    template <int N> static Reg Srli16(Reg a) { return _mm512_srli_epi16(a, N); }
    template <int N> static Reg Slli16(Reg a) { return _mm512_slli_epi16(a, N); }
    template <int N> static Reg Slli32(Reg a) { return _mm512_slli_epi32(a, N); }
    template <int N> static Reg Srli32(Reg a) { return _mm512_srli_epi32(a, N); }
    template <int N> static Reg Srai32(Reg a) { return _mm512_srai_epi32(a, N); }
    static __m128i Count(int n) { return _mm_cvtsi32_si128(n); }
    static Reg Sll16(Reg a, __m128i n) { return _mm512_sll_epi16(a, n); }
    static Reg Srl16(Reg a, __m128i n) { return _mm512_srl_epi16(a, n); }
    // The pixels one to the left of cur (the last of prev first) and one to
    // the right of cur (the first of next last).
    static Reg PrevPixels(Reg prev, Reg cur) { return _mm512_alignr_epi32(cur, prev, 15); }
    static Reg NextPixels(Reg cur, Reg next) { return _mm512_alignr_epi32(next, cur, 1); }
    // The same for 16-bit words: one word permute each.
    static Reg PrevWords(Reg prev, Reg cur)
    {
        alignas(64) static constexpr std::int16_t order[32] = {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                                               42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52,
                                                               53, 54, 55, 56, 57, 58, 59, 60, 61, 62};
        return _mm512_permutex2var_epi16(prev, _mm512_load_si512(order), cur);
    }
    static Reg NextWords(Reg cur, Reg next)
    {
        alignas(64) static constexpr std::int16_t order[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                               12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                               23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
        return _mm512_permutex2var_epi16(cur, _mm512_load_si512(order), next);
    }
    // Sixteen weight bytes, each in both 16-bit lanes of its pixel's word:
    // one byte permute that zeroes the high byte of every lane.
    static Reg PixelWeights(const std::uint8_t* w)
    {
        const Reg select = _mm512_set_epi8(0, 15, 0, 15, 0, 14, 0, 14, 0, 13, 0, 13, 0, 12, 0, 12,
                                           0, 11, 0, 11, 0, 10, 0, 10, 0, 9, 0, 9, 0, 8, 0, 8,
                                           0, 7, 0, 7, 0, 6, 0, 6, 0, 5, 0, 5, 0, 4, 0, 4,
                                           0, 3, 0, 3, 0, 2, 0, 2, 0, 1, 0, 1, 0, 0, 0, 0);
        const Reg bytes = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
        return _mm512_maskz_permutexvar_epi8(0x5555555555555555ULL, select, bytes);
    }
};

} // namespace nocteva::simd
