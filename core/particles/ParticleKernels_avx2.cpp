// The particle kernels with AVX2: eight particles per step. The single-
// precision steps are the reference's operations on eight lanes (no fused
// multiply-add, so each rounds as the reference's does); the sine is taken
// in double precision and rounded to single, as the reference's is. Angles
// beyond the reduction's reach, infinities and NaNs go to the reference sine.
#include "core/particles/ParticleKernels.h"
#include "core/particles/ParticleSine.h"

#include <immintrin.h>

namespace nocteva {

namespace {

using namespace particle_sine;

inline __m256d Mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
inline __m256d Add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
inline __m256d Set(double v) { return _mm256_set1_pd(v); }

// sin of four angles in double precision, |x| < ReachLimit.
inline __m256d SinDouble(__m256d x)
{
    // k is the nearest multiple of pi/2. For x = 2.0, x·2/pi ≈ 1.273 gives k = 1 and r ≈ 0.4292,
    // and that odd quadrant returns cos(0.4292) ≈ 0.9093 = sin 2.
    const __m256d k = _mm256_round_pd(Mul(x, Set(TwoOverPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // Subtracts k·pi/2 in three parts, largest first; the header's split keeps the first two
    // products exact below ReachLimit, so r keeps double precision within [-pi/4, pi/4].
    __m256d r = _mm256_sub_pd(x, Mul(k, Set(PiOver2Hi)));
    r = _mm256_sub_pd(r, Mul(k, Set(PiOver2Mid)));
    r = _mm256_sub_pd(r, Mul(k, Set(PiOver2Lo)));
    const __m256d z = Mul(r, r);
    // Horner evaluation of the sine polynomial: s = r + r³·P(z).
    __m256d ps = Add(Set(S5), Mul(z, Set(S6)));
    ps = Add(Set(S4), Mul(z, ps));
    ps = Add(Set(S3), Mul(z, ps));
    ps = Add(Set(S2), Mul(z, ps));
    ps = Add(Set(S1), Mul(z, ps));
    const __m256d s = Add(r, Mul(Mul(z, r), ps));
    // The cosine polynomial has the same form, c = 1 - z/2 + z²·Q(z); both are computed for every
    // lane and one is picked below.
    __m256d pc = Add(Set(C5), Mul(z, Set(C6)));
    pc = Add(Set(C4), Mul(z, pc));
    pc = Add(Set(C3), Mul(z, pc));
    pc = Add(Set(C2), Mul(z, pc));
    pc = Add(Set(C1), Mul(z, pc));
    const __m256d c = Add(_mm256_sub_pd(Set(1.0), Mul(z, Set(0.5))), Mul(Mul(z, z), pc));
    // Quadrant k mod 4: sin, cos, -sin, -cos.
    const __m128i q = _mm256_cvtpd_epi32(k);
    // k is already whole, so the conversion is exact, and its low two bits give k mod 4 even for
    // negative k (k = -1 has both bits set and gives -cos). The 32-bit compare masks are
    // sign-extended to 64 bits because blendv_pd reads the top bit of each double lane.
    const __m256i odd = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    const __m256i neg = _mm256_cvtepi32_epi64(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(2)), _mm_set1_epi32(2)));
    const __m256d v = _mm256_blendv_pd(s, c, _mm256_castsi256_pd(odd));
    // Flips the sign bit in quadrants 2 and 3.
    return _mm256_xor_pd(v, _mm256_and_pd(_mm256_castsi256_pd(neg), Set(-0.0)));
}

// SinSingle of eight angles.
inline __m256 SinSingle8(__m256 x)
{
    // Clears the sign bit to get |x|.
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), x);
    // Not below the limit: too large, infinite or NaN.
    if (_mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(ReachLimit), _CMP_NLT_UQ)) != 0) {
        // One such lane sends all eight lanes through the scalar SinSingle, which gives the same
        // singles more slowly; the unordered compare makes NaN lanes count too.
        alignas(32) float lanes[8];
        _mm256_store_ps(lanes, x);
        for (float& l : lanes)
            l = SinSingle(l);
        return _mm256_load_ps(lanes);
    }
    // Each half of four singles widens exactly to double, and its double sine is rounded back to
    // single, as SinSingle's cast does.
    const __m128 lo = _mm256_cvtpd_ps(SinDouble(_mm256_cvtps_pd(_mm256_castps256_ps128(x))));
    const __m128 hi = _mm256_cvtpd_ps(SinDouble(_mm256_cvtps_pd(_mm256_extractf128_ps(x, 1))));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
}

void WaveTerm_avx2(const float* t, std::size_t n, float Frequency, float Phase, float Amplitude, float* out, bool Add)
{
    const __m256 f = _mm256_set1_ps(Frequency), p = _mm256_set1_ps(Phase), a = _mm256_set1_ps(Amplitude);
    std::size_t k = 0;
    // Works in blocks of eight and leaves the rest to the reference: n = 21 runs two blocks and 5
    // reference steps, and n < 8 runs only the reference.
    for (; k + 8 <= n; k += 8) {
        // Phase + t, then times Frequency: the reference's two operations, unfused.
        const __m256 arg = _mm256_mul_ps(f, _mm256_add_ps(p, _mm256_loadu_ps(t + k)));
        __m256 term = _mm256_mul_ps(SinSingle8(arg), a);
        if (Add)
            term = _mm256_add_ps(_mm256_loadu_ps(out + k), term);
        _mm256_storeu_ps(out + k, term);
    }
    WaveTerm_ref(t + k, n - k, Frequency, Phase, Amplitude, out + k, Add);
}

void ColorChannel_avx2(const float* t, std::size_t n, float Offset, float Frequency, float Amplitude, float Base,
                       int Shift, bool First, std::uint32_t* colors)
{
    const __m256 o = _mm256_set1_ps(Offset), f = _mm256_set1_ps(Frequency), g = _mm256_set1_ps(DegreesPerRadian);
    const __m256 a = _mm256_set1_ps(Amplitude), b = _mm256_set1_ps(Base);
    // The shift count for sll_epi32 is taken from the low 64 bits of this register.
    const __m128i shift = _mm_cvtsi32_si128(Shift);
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        // A multiply followed by a true division, not a multiply by the reciprocal, so it rounds
        // as the reference does.
        const __m256 along = _mm256_div_ps(_mm256_mul_ps(_mm256_loadu_ps(t + k), f), g);
        const __m256 v = _mm256_add_ps(_mm256_mul_ps(SinSingle8(_mm256_add_ps(o, along)), a), b);
        // max takes its second operand for NaN: NaN becomes 0.
        const __m256 clamped = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
        // Truncating after the clamp matches ColorChannelValue: 254.9 gives 254, -3.2 gives 0, and
        // anything from 255 up gives 255.
        __m256i c = _mm256_sll_epi32(_mm256_cvttps_epi32(clamped), shift);
        // Unaligned loads and stores, so colors needs no particular alignment.
        auto* at = reinterpret_cast<__m256i*>(colors + k);
        // Later channels OR onto the word the first one wrote.
        if (!First)
            c = _mm256_or_si256(c, _mm256_loadu_si256(at));
        _mm256_storeu_si256(at, c);
    }
    ColorChannel_ref(t + k, n - k, Offset, Frequency, Amplitude, Base, Shift, First, colors + k);
}

void Sin_avx2(const float* x, float* out, std::size_t n)
{
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8)
        _mm256_storeu_ps(out + k, SinSingle8(_mm256_loadu_ps(x + k)));
    Sin_ref(x + k, out + k, n - k);
}

// Each product and sum is its own instruction, unfused and in the reference's order, so the turned
// points round as the reference's do.
void TurnPoints_avx2(const float* px, const float* py, const float* pz, std::size_t n, const float* Turn,
                     const float* Offset, float* tx, float* ty, float* tz)
{
    const __m256 xc = _mm256_set1_ps(Turn[0]), xs = _mm256_set1_ps(Turn[1]);
    const __m256 yc = _mm256_set1_ps(Turn[2]), ys = _mm256_set1_ps(Turn[3]);
    const __m256 zc = _mm256_set1_ps(Turn[4]), zs = _mm256_set1_ps(Turn[5]);
    const __m256 ox = _mm256_set1_ps(Offset[0]), oy = _mm256_set1_ps(Offset[1]), oz = _mm256_set1_ps(Offset[2]);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 x = _mm256_loadu_ps(px + i), y = _mm256_loadu_ps(py + i), z = _mm256_loadu_ps(pz + i);
        const __m256 y1 = _mm256_sub_ps(_mm256_mul_ps(y, xc), _mm256_mul_ps(z, xs));
        const __m256 z1 = _mm256_add_ps(_mm256_mul_ps(y, xs), _mm256_mul_ps(z, xc));
        const __m256 x2 = _mm256_add_ps(_mm256_mul_ps(x, yc), _mm256_mul_ps(z1, ys));
        const __m256 z2 = _mm256_sub_ps(_mm256_mul_ps(z1, yc), _mm256_mul_ps(x, ys));
        const __m256 x3 = _mm256_sub_ps(_mm256_mul_ps(x2, zc), _mm256_mul_ps(y1, zs));
        const __m256 y3 = _mm256_add_ps(_mm256_mul_ps(x2, zs), _mm256_mul_ps(y1, zc));
        _mm256_storeu_ps(tx + i, _mm256_add_ps(x3, ox));
        _mm256_storeu_ps(ty + i, _mm256_add_ps(y3, oy));
        _mm256_storeu_ps(tz + i, _mm256_add_ps(z2, oz));
    }
    TurnPoints_ref(px + i, py + i, pz + i, n - i, Turn, Offset, tx + i, ty + i, tz + i);
}

void ProjectPoints_avx2(const float* tx, const float* ty, const float* tz, std::size_t n, float Distance,
                        float CenterX, float CenterY, std::int32_t* sx, std::int32_t* sy)
{
    const __m256 d = _mm256_set1_ps(Distance), cx = _mm256_set1_ps(CenterX), cy = _mm256_set1_ps(CenterY);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 e = _mm256_div_ps(d, _mm256_sub_ps(_mm256_loadu_ps(tz + i), d));
        // The conversion gives -2^31 for NaN and for values outside the
        // 32-bit range, as Round does.
        const __m256 x = _mm256_sub_ps(cx, _mm256_mul_ps(_mm256_loadu_ps(tx + i), e));
        const __m256 y = _mm256_sub_ps(cy, _mm256_mul_ps(_mm256_loadu_ps(ty + i), e));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sx + i), _mm256_cvttps_epi32(x));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sy + i), _mm256_cvttps_epi32(y));
    }
    // Handles the tail of fewer than eight points.
    ProjectPoints_ref(tx + i, ty + i, tz + i, n - i, Distance, CenterX, CenterY, sx + i, sy + i);
}

constexpr TParticleKernels Avx2Table{
    .WaveTerm = WaveTerm_avx2,
    .ColorChannel = ColorChannel_avx2,
    .Sin = Sin_avx2,
    .TurnPoints = TurnPoints_avx2,
    .ProjectPoints = ProjectPoints_avx2,
};

} // namespace

// The table is a constexpr object at namespace scope, so the returned reference stays valid for
// the whole run.
const TParticleKernels& ParticleKernelsAvx2() { return Avx2Table; }

} // namespace nocteva
