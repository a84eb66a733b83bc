#pragma once
// The vector vocabulary of SimdKernels.inl on AVX2 (256 bits, 8 pixels).
// Unpacking and packing work within each 128-bit half, so an unpack followed
// by a pack keeps the pixel order. Included only by the AVX2 kernel file.

#include <immintrin.h>

#include <cstdint>

namespace nocteva::simd {

struct Avx2 {
    using Reg = __m256i;
    static constexpr std::size_t Pixels = 8;
    // Whether kernels load a register's neighbours one pixel to each side
    // rather than move the registers beside it: here loads that straddle a
    // cache line cost less than moves across the registers' halves.
    static constexpr bool LoadsNeighbours = true;

    static Reg Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
    static void Store(void* p, Reg v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
    // A store past the caches to an address on the register's boundary;
    // Fence orders such stores before whatever follows.
    static void Stream(void* p, Reg v) { _mm256_stream_si256(static_cast<__m256i*>(p), v); }
    static void Fence() { _mm_sfence(); }
    // old with the lanes whose bits (0..7) are set taken from the register
    // at p (all of which must be readable).
    static Reg LoadLanes(Reg old, unsigned bits, const void* p)
    {
        const Reg lane = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
        const Reg take = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(bits)), lane), lane);
        return _mm256_blendv_epi8(old, Load(p), take);
    }
    // Pixels at the byte offsets of a map (eight entries).
    static Reg Gather(const std::uint32_t* base, const std::int32_t* offsets)
    {
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), Load(offsets), 1);
    }
    static Reg Zero() { return _mm256_setzero_si256(); }
    static Reg Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static Reg Set16(std::uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static Reg And(Reg a, Reg b) { return _mm256_and_si256(a, b); }
    static Reg Or(Reg a, Reg b) { return _mm256_or_si256(a, b); }
    static Reg UnpackLo8(Reg a, Reg b) { return _mm256_unpacklo_epi8(a, b); }
    static Reg UnpackHi8(Reg a, Reg b) { return _mm256_unpackhi_epi8(a, b); }
    static Reg UnpackLo16(Reg a, Reg b) { return _mm256_unpacklo_epi16(a, b); }
    static Reg UnpackHi16(Reg a, Reg b) { return _mm256_unpackhi_epi16(a, b); }
    static Reg PackUS16(Reg a, Reg b) { return _mm256_packus_epi16(a, b); }
    // The low 16 bits of each 32-bit lane of UnpackLo16 / UnpackHi16 results,
    // back in the order before unpacking (made signed so the pack cannot saturate).
    static Reg PackLow16(Reg lo, Reg hi)
    {
        return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(lo, 16), 16), _mm256_srai_epi32(_mm256_slli_epi32(hi, 16), 16));
    }
    // Adjacent signed 16-bit products summed into 32 bits.
    static Reg MaddPairs16(Reg a, Reg b) { return _mm256_madd_epi16(a, b); }
    static Reg Xor(Reg a, Reg b) { return _mm256_xor_si256(a, b); }
    // a | (b ^ c)
    static Reg OrXor(Reg a, Reg b, Reg c) { return _mm256_or_si256(a, _mm256_xor_si256(b, c)); }
    // (a - b) byte by byte, the fourth byte of every pixel cleared.
    static Reg SubRgb8(Reg a, Reg b) { return _mm256_and_si256(_mm256_sub_epi8(a, b), _mm256_set1_epi32(0x00FFFFFF)); }
    // Byte averages rounded up.
    static Reg AvgUp8(Reg a, Reg b) { return _mm256_avg_epu8(a, b); }
    static Reg Sub8(Reg a, Reg b) { return _mm256_sub_epi8(a, b); }
    // Whether a & mask is all zero.
    static bool NoneSet(Reg a, Reg mask) { return _mm256_testz_si256(a, mask) != 0; }
    static Reg Add16(Reg a, Reg b) { return _mm256_add_epi16(a, b); }
    static Reg Sub16(Reg a, Reg b) { return _mm256_sub_epi16(a, b); }
    static Reg Mullo16(Reg a, Reg b) { return _mm256_mullo_epi16(a, b); }
    // a | (b & mask)
    static Reg OrMasked(Reg a, Reg b, Reg mask) { return _mm256_or_si256(a, _mm256_and_si256(b, mask)); }
    static Reg Add32(Reg a, Reg b) { return _mm256_add_epi32(a, b); }
    static Reg Sub32(Reg a, Reg b) { return _mm256_sub_epi32(a, b); }
    template <int N> static Reg Srai16(Reg a) { return _mm256_srai_epi16(a, N); }
    template <int N> static Reg Srli16(Reg a) { return _mm256_srli_epi16(a, N); }
    template <int N> static Reg Slli16(Reg a) { return _mm256_slli_epi16(a, N); }
    template <int N> static Reg Slli32(Reg a) { return _mm256_slli_epi32(a, N); }
    template <int N> static Reg Srli32(Reg a) { return _mm256_srli_epi32(a, N); }
    template <int N> static Reg Srai32(Reg a) { return _mm256_srai_epi32(a, N); }
    static __m128i Count(int n) { return _mm_cvtsi32_si128(n); }
    static Reg Sll16(Reg a, __m128i n) { return _mm256_sll_epi16(a, n); }
    static Reg Srl16(Reg a, __m128i n) { return _mm256_srl_epi16(a, n); }
    // The pixels one to the left of cur (the last of prev first) and one to
    // the right of cur (the first of next last): a lane swap and a byte
    // alignment each.
    static Reg PrevPixels(Reg prev, Reg cur) { return _mm256_alignr_epi8(cur, _mm256_permute2x128_si256(prev, cur, 0x21), 12); }
    static Reg NextPixels(Reg cur, Reg next) { return _mm256_alignr_epi8(_mm256_permute2x128_si256(cur, next, 0x21), cur, 4); }
    // The same for 16-bit words.
    static Reg PrevWords(Reg prev, Reg cur) { return _mm256_alignr_epi8(cur, _mm256_permute2x128_si256(prev, cur, 0x21), 14); }
    static Reg NextWords(Reg cur, Reg next) { return _mm256_alignr_epi8(_mm256_permute2x128_si256(cur, next, 0x21), cur, 2); }
    // Eight weight bytes, each in both 16-bit lanes of its pixel's word:
    // one shuffle of the bytes repeated in both halves.
    static Reg PixelWeights(const std::uint8_t* w)
    {
        long long eight;
        __builtin_memcpy(&eight, w, 8);
        constexpr char Z = -128;
        const Reg select = _mm256_setr_epi8(0, Z, 0, Z, 1, Z, 1, Z, 2, Z, 2, Z, 3, Z, 3, Z,
                                            4, Z, 4, Z, 5, Z, 5, Z, 6, Z, 6, Z, 7, Z, 7, Z);
        return _mm256_shuffle_epi8(_mm256_set1_epi64x(eight), select);
    }
};

} // namespace nocteva::simd
