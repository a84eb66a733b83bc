// The particle kernels with AVX-512: sixteen particles per step, the sine on
// eight double lanes at a time. The single-precision steps are the
// reference's operations (no fused multiply-add, so each rounds as the
// reference's does). The sine gives the AVX2 code's results everywhere: the
// same doubles, operation for operation; a group of eight with an angle
// beyond the reduction's reach, an infinity or a NaN goes to the reference
// sine, and so do the last particles short of a group of eight.
#include "core/particles/ParticleKernels.h"
#include "core/particles/ParticleSine.h"

#include <immintrin.h>

namespace nocteva {

namespace {

using namespace particle_sine;

inline __m512d Mul(__m512d a, __m512d b) { return _mm512_mul_pd(a, b); }
inline __m512d Add(__m512d a, __m512d b) { return _mm512_add_pd(a, b); }
inline __m512d Set(double v) { return _mm512_set1_pd(v); }

// sin of eight angles in double precision, |x| < ReachLimit. The sine and
// the cosine polynomial have the same form: each lane runs the one its
// quadrant needs, with that polynomial's coefficients, and gives the double
// the AVX2 code gives.
inline __m512d SinDouble(__m512d x)
{
    const __m512d k = _mm512_roundscale_pd(Mul(x, Set(TwoOverPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m512d r = _mm512_sub_pd(x, Mul(k, Set(PiOver2Hi)));
    r = _mm512_sub_pd(r, Mul(k, Set(PiOver2Mid)));
    r = _mm512_sub_pd(r, Mul(k, Set(PiOver2Lo)));
    const __m512d z = Mul(r, r);
    // Quadrant k mod 4: sin, cos, -sin, -cos.
    const __m256i q = _mm512_cvtpd_epi32(k);
    const __mmask8 odd = _mm256_test_epi32_mask(q, _mm256_set1_epi32(1));
    const __mmask8 neg = _mm256_test_epi32_mask(q, _mm256_set1_epi32(2));
    const auto pick = [odd](double s, double c) { return _mm512_mask_blend_pd(odd, Set(s), Set(c)); };
    __m512d p = Add(pick(S5, C5), Mul(z, pick(S6, C6)));
    p = Add(pick(S4, C4), Mul(z, p));
    p = Add(pick(S3, C3), Mul(z, p));
    p = Add(pick(S2, C2), Mul(z, p));
    p = Add(pick(S1, C1), Mul(z, p));
    // sin: r + (z r) p; cos: (1 - z / 2) + (z z) p.
    const __m512d lead = _mm512_mask_blend_pd(odd, r, _mm512_sub_pd(Set(1.0), Mul(z, Set(0.5))));
    const __m512d scale = Mul(z, _mm512_mask_blend_pd(odd, r, z));
    const __m512i v = _mm512_castpd_si512(Add(lead, Mul(scale, p)));
    return _mm512_castsi512_pd(_mm512_mask_xor_epi64(v, neg, v, _mm512_set1_epi64(INT64_MIN)));
}

// SinSingle of sixteen angles. As in the AVX2 code, a group of eight lanes
// with an angle not below the limit (too large, infinite or NaN) goes to the
// reference sine as a whole.
inline __m512 SinSingle16(__m512 x)
{
    const __m256 lo = _mm512_cvtpd_ps(SinDouble(_mm512_cvtps_pd(_mm512_castps512_ps256(x))));
    const __m256 hi =
        _mm512_cvtpd_ps(SinDouble(_mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(x), 1)))));
    __m512 s = _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castps_pd(_mm512_castps256_ps512(lo)), _mm256_castps_pd(hi), 1));
    const __mmask16 far = _mm512_cmp_ps_mask(_mm512_abs_ps(x), _mm512_set1_ps(ReachLimit), _CMP_NLT_UQ);
    if (far != 0) {
        alignas(64) float in[16], out[16];
        _mm512_store_ps(in, x);
        _mm512_store_ps(out, s);
        for (int group = 0; group < 16; group += 8)
            if ((far >> group) & 0xFF)
                for (int lane = group; lane < group + 8; ++lane)
                    out[lane] = SinSingle(in[lane]);
        s = _mm512_load_ps(out);
    }
    return s;
}

// The lanes of the step at k up to End (a multiple of eight): sixteen, or
// the last eight.
inline __mmask16 LanesAt(std::size_t k, std::size_t End)
{
    return End - k >= 16 ? __mmask16(0xFFFF) : __mmask16(0x00FF);
}

void WaveTerm_avx512(const float* t, std::size_t n, float Frequency, float Phase, float Amplitude, float* out,
                     bool Add)
{
    const __m512 f = _mm512_set1_ps(Frequency), p = _mm512_set1_ps(Phase), a = _mm512_set1_ps(Amplitude);
    const std::size_t end = n / 8 * 8;
    for (std::size_t k = 0; k < end; k += 16) {
        const __mmask16 m = LanesAt(k, end);
        const __m512 arg = _mm512_mul_ps(f, _mm512_add_ps(p, _mm512_maskz_loadu_ps(m, t + k)));
        __m512 term = _mm512_mul_ps(SinSingle16(arg), a);
        if (Add)
            term = _mm512_add_ps(_mm512_maskz_loadu_ps(m, out + k), term);
        _mm512_mask_storeu_ps(out + k, m, term);
    }
    WaveTerm_ref(t + end, n - end, Frequency, Phase, Amplitude, out + end, Add);
}

void ColorChannel_avx512(const float* t, std::size_t n, float Offset, float Frequency, float Amplitude, float Base,
                         int Shift, bool First, std::uint32_t* colors)
{
    const __m512 o = _mm512_set1_ps(Offset), f = _mm512_set1_ps(Frequency), g = _mm512_set1_ps(DegreesPerRadian);
    const __m512 a = _mm512_set1_ps(Amplitude), b = _mm512_set1_ps(Base);
    const __m128i shift = _mm_cvtsi32_si128(Shift);
    const std::size_t end = n / 8 * 8;
    for (std::size_t k = 0; k < end; k += 16) {
        const __mmask16 m = LanesAt(k, end);
        const __m512 along = _mm512_div_ps(_mm512_mul_ps(_mm512_maskz_loadu_ps(m, t + k), f), g);
        const __m512 v = _mm512_add_ps(_mm512_mul_ps(SinSingle16(_mm512_add_ps(o, along)), a), b);
        // max takes its second operand for NaN: NaN becomes 0.
        const __m512 clamped = _mm512_min_ps(_mm512_max_ps(v, _mm512_setzero_ps()), _mm512_set1_ps(255.0f));
        __m512i c = _mm512_sll_epi32(_mm512_cvttps_epi32(clamped), shift);
        if (!First)
            c = _mm512_or_si512(c, _mm512_maskz_loadu_epi32(m, colors + k));
        _mm512_mask_storeu_epi32(colors + k, m, c);
    }
    ColorChannel_ref(t + end, n - end, Offset, Frequency, Amplitude, Base, Shift, First, colors + end);
}

void Sin_avx512(const float* x, float* out, std::size_t n)
{
    const std::size_t end = n / 8 * 8;
    for (std::size_t k = 0; k < end; k += 16) {
        const __mmask16 m = LanesAt(k, end);
        _mm512_mask_storeu_ps(out + k, m, SinSingle16(_mm512_maskz_loadu_ps(m, x + k)));
    }
    Sin_ref(x + end, out + end, n - end);
}

// The lanes of the step at i: sixteen, or those left.
inline __mmask16 LanesLeft(std::size_t i, std::size_t n)
{
    return n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
}

void TurnPoints_avx512(const float* px, const float* py, const float* pz, std::size_t n, const float* Turn,
                       const float* Offset, float* tx, float* ty, float* tz)
{
    const __m512 xc = _mm512_set1_ps(Turn[0]), xs = _mm512_set1_ps(Turn[1]);
    const __m512 yc = _mm512_set1_ps(Turn[2]), ys = _mm512_set1_ps(Turn[3]);
    const __m512 zc = _mm512_set1_ps(Turn[4]), zs = _mm512_set1_ps(Turn[5]);
    const __m512 ox = _mm512_set1_ps(Offset[0]), oy = _mm512_set1_ps(Offset[1]), oz = _mm512_set1_ps(Offset[2]);
    for (std::size_t i = 0; i < n; i += 16) {
        const __mmask16 m = LanesLeft(i, n);
        const __m512 x = _mm512_maskz_loadu_ps(m, px + i), y = _mm512_maskz_loadu_ps(m, py + i);
        const __m512 z = _mm512_maskz_loadu_ps(m, pz + i);
        const __m512 y1 = _mm512_sub_ps(_mm512_mul_ps(y, xc), _mm512_mul_ps(z, xs));
        const __m512 z1 = _mm512_add_ps(_mm512_mul_ps(y, xs), _mm512_mul_ps(z, xc));
        const __m512 x2 = _mm512_add_ps(_mm512_mul_ps(x, yc), _mm512_mul_ps(z1, ys));
        const __m512 z2 = _mm512_sub_ps(_mm512_mul_ps(z1, yc), _mm512_mul_ps(x, ys));
        const __m512 x3 = _mm512_sub_ps(_mm512_mul_ps(x2, zc), _mm512_mul_ps(y1, zs));
        const __m512 y3 = _mm512_add_ps(_mm512_mul_ps(x2, zs), _mm512_mul_ps(y1, zc));
        _mm512_mask_storeu_ps(tx + i, m, _mm512_add_ps(x3, ox));
        _mm512_mask_storeu_ps(ty + i, m, _mm512_add_ps(y3, oy));
        _mm512_mask_storeu_ps(tz + i, m, _mm512_add_ps(z2, oz));
    }
}

void ProjectPoints_avx512(const float* tx, const float* ty, const float* tz, std::size_t n, float Distance,
                          float CenterX, float CenterY, std::int32_t* sx, std::int32_t* sy)
{
    const __m512 d = _mm512_set1_ps(Distance), cx = _mm512_set1_ps(CenterX), cy = _mm512_set1_ps(CenterY);
    for (std::size_t i = 0; i < n; i += 16) {
        const __mmask16 m = LanesLeft(i, n);
        const __m512 e = _mm512_div_ps(d, _mm512_sub_ps(_mm512_maskz_loadu_ps(m, tz + i), d));
        // The conversion gives -2^31 for NaN and for values outside the
        // 32-bit range, as Round does.
        const __m512 x = _mm512_sub_ps(cx, _mm512_mul_ps(_mm512_maskz_loadu_ps(m, tx + i), e));
        const __m512 y = _mm512_sub_ps(cy, _mm512_mul_ps(_mm512_maskz_loadu_ps(m, ty + i), e));
        _mm512_mask_storeu_epi32(sx + i, m, _mm512_cvttps_epi32(x));
        _mm512_mask_storeu_epi32(sy + i, m, _mm512_cvttps_epi32(y));
    }
}

constexpr TParticleKernels Avx512Table{
    .WaveTerm = WaveTerm_avx512,
    .ColorChannel = ColorChannel_avx512,
    .Sin = Sin_avx512,
    .TurnPoints = TurnPoints_avx512,
    .ProjectPoints = ProjectPoints_avx512,
};

} // namespace

const TParticleKernels& ParticleKernelsAvx512() { return Avx512Table; }

} // namespace nocteva
