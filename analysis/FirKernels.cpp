#include "analysis/FirKernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define TVK_X86 1
#define TVK_AVX2 __attribute__((target("avx2")))
#define TVK_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni")))
#endif

namespace firkernels {
namespace {

constexpr int kMaxOutputs = 512;
constexpr int kGroup = 8;  // outputs per vector step, padded at the end
// Samples a run of decimator outputs reads from its start: 75 per output
// two apart, and slack for whole vector loads that only meet zero taps.
constexpr int HalfbandSpan(int outputs) { return 2 * outputs + 160; }
constexpr int kLineSize = HalfbandSpan(kMaxOutputs + kGroup);

// To the nearest sample, ties away from zero: truncation would shrink every
// output toward zero, a bias that grows octave by octave down the cascade.
std::int16_t Saturate(float v)
{
    // Clamping first makes the rounding saturate.
    v = v < -32768.0f ? -32768.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    int t = static_cast<int>(v);
    float fraction = v - static_cast<float>(t);  // exact
    t += fraction >= 0.5f ? 1 : fraction <= -0.5f ? -1 : 0;
    return static_cast<std::int16_t>(t);
}

int Wrap(int pos, int capacity) { return pos >= capacity ? pos - capacity : pos; }

void Accumulate(float& energy, std::int64_t in, std::int64_t quad, float scale)
{
    float fi = static_cast<float>(in) * scale;
    float fq = static_cast<float>(quad) * scale;
    energy += fi * fi + fq * fq;
}

// The decimator's sum in its plain form: centre, then the symmetric odd pairs.
void HalfbandScalar(const HalfbandTaps& taps, const std::int16_t* x, int count, float scale, std::int16_t* out)
{
    for (int i = 0; i < count; ++i) {
        const std::int16_t* p = x + 2 * i;
        std::int64_t acc = static_cast<std::int64_t>(taps.coef[0]) * p[37];
        for (int j = 1; j <= HalfbandTaps::kOddTaps; ++j)
            acc += static_cast<std::int64_t>(taps.coef[j]) * (p[37 - (2 * j - 1)] + p[37 + (2 * j - 1)]);
        out[i] = Saturate(static_cast<float>(acc) * scale);
    }
}

int BandScalar(const CTapVector& in, const CTapVector& quad, const std::int16_t* base, int pos, int capacity, int count,
               int step, float scale, float& energy)
{
    for (int i = 0; i < count; ++i) {
        Accumulate(energy, in.Dot(base + pos), quad.Dot(base + pos), scale);
        pos = Wrap(pos + step, capacity);
    }
    return pos;
}

#if TVK_X86

// The vector decimators compute one output per 32-bit lane. D[m] packs the
// even samples (x[2m], x[2m + 2]), so one multiply-add applies two taps to a
// whole vector of outputs; the raw word (x[2m], x[2m + 1]) times centreWord
// gives the centre term. Each tap group and the centre sum in their own
// lanes, provably below 2^31, and meet in double precision, where every
// partial sum is an integer below 2^53: exact in any order and rounded to
// float once, as the 64-bit integer sum would be.

__m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// Saturate for four lanes: clamp, truncate, then step away from zero where
// the (exact) fraction reaches one half.
__m128i RoundSaturate(__m128 v)
{
    v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-32768.0f)), _mm_set1_ps(32767.0f));
    __m128i t = _mm_cvttps_epi32(v);
    __m128 fraction = _mm_sub_ps(v, _mm_cvtepi32_ps(t));
    __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    __m128i down = _mm_castps_si128(_mm_cmple_ps(fraction, _mm_set1_ps(-0.5f)));
    // The masks are -1 where set.
    return _mm_add_epi32(_mm_sub_epi32(t, up), down);
}

// Lanes 0 and 1 of the three partial sums, added exactly in double and
// rounded to float.
__m128 LowPairToFloat(__m128i a, __m128i b, __m128i c)
{
    return _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(_mm_cvtepi32_pd(a), _mm_cvtepi32_pd(b)), _mm_cvtepi32_pd(c)));
}

void HalfbandSse2(const HalfbandTaps& taps, const std::int16_t* x, int count, float scale, std::int16_t* out)
{
    alignas(16) std::int32_t pairs[kMaxOutputs + kGroup + 48];
    const int needed = count + 2 * HalfbandTaps::kPairs + 4;
    const __m128i low = _mm_set1_epi32(0xFFFF);
    for (int m = 0; m < needed; m += 4) {
        __m128i w = Load128(x + 2 * m), next = Load128(x + 2 * m + 2);
        _mm_store_si128(reinterpret_cast<__m128i*>(pairs + m),
                        _mm_or_si128(_mm_and_si128(w, low), _mm_slli_epi32(next, 16)));
    }
    __m128i word[HalfbandTaps::kPairs];
    for (int q = 0; q < HalfbandTaps::kPairs; ++q)
        word[q] = _mm_set1_epi32(taps.pairWord[q]);
    const __m128i centre = _mm_set1_epi32(taps.centreWord);
    const __m128 scale4 = _mm_set1_ps(scale);
    for (int i = 0; i < count; i += 4) {
        __m128i acc[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
        for (int q = 0; q < HalfbandTaps::kPairs; ++q) {
            int g = q < HalfbandTaps::kFirstGroup ? 0 : 1;
            acc[g] = _mm_add_epi32(acc[g], _mm_madd_epi16(Load128(pairs + i + 2 + 2 * q), word[q]));
        }
        __m128i c = _mm_madd_epi16(Load128(x + 2 * i + 36), centre);
        __m128 f =
            _mm_movelh_ps(LowPairToFloat(acc[0], acc[1], c),
                          LowPairToFloat(_mm_srli_si128(acc[0], 8), _mm_srli_si128(acc[1], 8), _mm_srli_si128(c, 8)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm_packs_epi32(RoundSaturate(_mm_mul_ps(f, scale4)), _mm_setzero_si128()));
    }
}

TVK_AVX2 inline __m256i Load256(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }

TVK_AVX2 void HalfbandAvx2(const HalfbandTaps& taps, const std::int16_t* x, int count, float scale, std::int16_t* out)
{
    alignas(32) std::int32_t pairs[kMaxOutputs + kGroup + 48];
    const int needed = count + 2 * HalfbandTaps::kPairs + 8;
    for (int m = 0; m < needed; m += 8) {
        __m256i w = Load256(x + 2 * m), next = Load256(x + 2 * m + 2);
        _mm256_store_si256(reinterpret_cast<__m256i*>(pairs + m),
                           _mm256_blend_epi16(w, _mm256_slli_epi32(next, 16), 0xAA));
    }
    __m256i word[HalfbandTaps::kPairs];
    for (int q = 0; q < HalfbandTaps::kPairs; ++q)
        word[q] = _mm256_set1_epi32(taps.pairWord[q]);
    const __m256i centre = _mm256_set1_epi32(taps.centreWord);
    const __m128 scale4 = _mm_set1_ps(scale);
    for (int i = 0; i < count; i += 8) {
        __m256i acc[2] = {_mm256_setzero_si256(), _mm256_setzero_si256()};
        for (int q = 0; q < HalfbandTaps::kPairs; ++q) {
            int g = q < HalfbandTaps::kFirstGroup ? 0 : 1;
            acc[g] = _mm256_add_epi32(acc[g], _mm256_madd_epi16(Load256(pairs + i + 2 + 2 * q), word[q]));
        }
        __m256i c = _mm256_madd_epi16(Load256(x + 2 * i + 36), centre);
        __m256d s0 = _mm256_add_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(acc[0])),
                                                 _mm256_cvtepi32_pd(_mm256_castsi256_si128(acc[1]))),
                                   _mm256_cvtepi32_pd(_mm256_castsi256_si128(c)));
        __m256d s1 = _mm256_add_pd(_mm256_add_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(acc[0], 1)),
                                                 _mm256_cvtepi32_pd(_mm256_extracti128_si256(acc[1], 1))),
                                   _mm256_cvtepi32_pd(_mm256_extracti128_si256(c, 1)));
        __m128i v0 = RoundSaturate(_mm_mul_ps(_mm256_cvtpd_ps(s0), scale4));
        __m128i v1 = RoundSaturate(_mm_mul_ps(_mm256_cvtpd_ps(s1), scale4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(v0, v1));
    }
}

// The band filter, one output at a time: sixteen taps per chunk, two
// 8-lane halves in SSE2 and one register in AVX2. Lane l of a chunk holds
// taps 2l and 2l + 1 in both layouts, so CTapVector::Exact32 covers both.

std::int64_t Widen128(__m128i lanes)
{
    __m128i sign = _mm_srai_epi32(lanes, 31);
    __m128i sum = _mm_add_epi64(_mm_unpacklo_epi32(lanes, sign), _mm_unpackhi_epi32(lanes, sign));
    return _mm_cvtsi128_si64(sum) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum));
}

template <int N>
int BandSse2(const CTapVector& in, const CTapVector& quad, const std::int16_t* base, int pos, int capacity, int count,
             int step, float scale, float& energy)
{
    const int first = in.First();
    for (int i = 0; i < count; ++i) {
        const std::int16_t* p = base + pos + first;
        __m128i i0 = _mm_setzero_si128(), i1 = _mm_setzero_si128();
        __m128i q0 = _mm_setzero_si128(), q1 = _mm_setzero_si128();
        for (int c = 0; c < N; ++c) {
            __m128i x0 = Load128(p + 16 * c);
            __m128i x1 = Load128(p + 16 * c + 8);
            i0 = _mm_add_epi32(i0, _mm_madd_epi16(x0, Load128(in.Taps() + 16 * c)));
            i1 = _mm_add_epi32(i1, _mm_madd_epi16(x1, Load128(in.Taps() + 16 * c + 8)));
            q0 = _mm_add_epi32(q0, _mm_madd_epi16(x0, Load128(quad.Taps() + 16 * c)));
            q1 = _mm_add_epi32(q1, _mm_madd_epi16(x1, Load128(quad.Taps() + 16 * c + 8)));
        }
        Accumulate(energy, Widen128(i0) + Widen128(i1), Widen128(q0) + Widen128(q1), scale);
        pos = Wrap(pos + step, capacity);
    }
    return pos;
}

// The eight 32-bit lanes as four 64-bit sums of lane pairs, sign-extended
// with shifts and blends (no shuffle unit).
TVK_AVX2 inline __m256i PairSums64(__m256i v)
{
    __m256i sign = _mm256_srai_epi32(v, 31);
    __m256i even = _mm256_blend_epi32(v, _mm256_slli_epi64(sign, 32), 0xAA);
    __m256i odd = _mm256_blend_epi32(_mm256_srli_epi64(v, 32), sign, 0xAA);
    return _mm256_add_epi64(even, odd);
}

// I and Q of the lane sets as exact 64-bit sums, in order [I0, Q0, I1, Q1].
TVK_AVX2 inline __m256i BandSums(__m256i i0, __m256i q0, __m256i i1, __m256i q1)
{
    __m256i a = PairSums64(i0), b = PairSums64(q0), c = PairSums64(i1), d = PairSums64(q1);
    __m256i u = _mm256_add_epi64(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
    __m256i v = _mm256_add_epi64(_mm256_unpacklo_epi64(c, d), _mm256_unpackhi_epi64(c, d));
    return _mm256_add_epi64(_mm256_permute2x128_si256(u, v, 0x20), _mm256_permute2x128_si256(u, v, 0x31));
}

// Each output's (I·scale)² + (Q·scale)² as the scalar code computes it: the
// sums to double by the 2^52 + 2^51 bias (exact below 2^51), to float once.
// Lanes 0 and 1 hold the two outputs' terms.
TVK_AVX2 inline __m128 BandTerms(__m256i sums, __m128 scale4)
{
    const __m256d bias = _mm256_set1_pd(6755399441055744.0);  // 2^52 + 2^51
    __m256d d = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_add_epi64(sums, _mm256_castpd_si256(bias))), bias);
    __m128 f = _mm_mul_ps(_mm256_cvtpd_ps(d), scale4);
    __m128 sq = _mm_mul_ps(f, f);
    return _mm_hadd_ps(sq, sq);
}

// The single-output form of BandTerms, in lane 0.
TVK_AVX2 inline float BandTerm(__m256i ai, __m256i aq, __m128 scale4)
{
    return _mm_cvtss_f32(BandTerms(BandSums(ai, aq, ai, aq), scale4));
}

// Two outputs per step share each tap load (the taps do not fit in the
// registers next to the accumulators); energies are added in output order.
template <int N>
TVK_AVX2 int BandAvx2(const CTapVector& in, const CTapVector& quad, const std::int16_t* base, int pos, int capacity,
                      int count, int step, float scale, float& energy)
{
    const __m128 scale2 = _mm_set1_ps(scale);
    const int first = in.First();
    const std::int16_t* ti = in.Taps();
    const std::int16_t* tq = quad.Taps();
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        const std::int16_t* p0 = base + pos + first;
        pos = Wrap(pos + step, capacity);
        const std::int16_t* p1 = base + pos + first;
        pos = Wrap(pos + step, capacity);
        __m256i i0 = _mm256_setzero_si256(), q0 = _mm256_setzero_si256();
        __m256i i1 = _mm256_setzero_si256(), q1 = _mm256_setzero_si256();
        for (int c = 0; c < N; ++c) {
            __m256i a = Load256(ti + 16 * c), b = Load256(tq + 16 * c);
            __m256i x0 = Load256(p0 + 16 * c), x1 = Load256(p1 + 16 * c);
            i0 = _mm256_add_epi32(i0, _mm256_madd_epi16(x0, a));
            q0 = _mm256_add_epi32(q0, _mm256_madd_epi16(x0, b));
            i1 = _mm256_add_epi32(i1, _mm256_madd_epi16(x1, a));
            q1 = _mm256_add_epi32(q1, _mm256_madd_epi16(x1, b));
        }
        __m128 e = BandTerms(BandSums(i0, q0, i1, q1), scale2);
        energy += _mm_cvtss_f32(e);
        energy += _mm_cvtss_f32(_mm_movehdup_ps(e));
    }
    for (; i < count; ++i) {
        const std::int16_t* p = base + pos + first;
        __m256i ai = _mm256_setzero_si256(), aq = _mm256_setzero_si256();
        for (int c = 0; c < N; ++c) {
            __m256i x = Load256(p + 16 * c);
            ai = _mm256_add_epi32(ai, _mm256_madd_epi16(x, Load256(in.Taps() + 16 * c)));
            aq = _mm256_add_epi32(aq, _mm256_madd_epi16(x, Load256(quad.Taps() + 16 * c)));
        }
        energy += BandTerm(ai, aq, scale2);
        pos = Wrap(pos + step, capacity);
    }
    return pos;
}

// AVX-512: a whole 32-tap pair of chunks per register, so that both tap sets
// (N / 2 registers each) stay in registers, and four outputs a step. Lane l
// of a 32-tap register sums taps 2l and 2l + 1 of every other 16-tap chunk:
// a part of the chunk lane that Exact32 bounds, so it cannot overflow
// either. The lanes widen to 64 bits and meet by shuffles; the four
// outputs' terms are then formed as BandTerms forms them.
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined pass-through of the AVX-512 intrinsics for an
// uninitialised value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

TVK_AVX512 inline __m512i Load512(const void* p) { return _mm512_loadu_si512(p); }

// The sixteen 32-bit lanes of v as eight 64-bit sums of lane pairs.
TVK_AVX512 inline __m512i Widen512(__m512i v)
{
    return _mm512_add_epi64(_mm512_srai_epi64(_mm512_slli_epi64(v, 32), 32), _mm512_srai_epi64(v, 32));
}

// Per 128-bit block, [I part, Q part] of one output.
TVK_AVX512 inline __m512i PairIq(__m512i i, __m512i q)
{
    __m512i a = Widen512(i), b = Widen512(q);
    return _mm512_add_epi64(_mm512_unpacklo_epi64(a, b), _mm512_unpackhi_epi64(a, b));
}

// Blocks 0 and 1 of the result: a's blocks summed by pairs; 2 and 3: b's.
TVK_AVX512 inline __m512i FoldBlocks(__m512i a, __m512i b)
{
    return _mm512_add_epi64(_mm512_shuffle_i64x2(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                            _mm512_shuffle_i64x2(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

template <int N>
TVK_AVX512 int BandAvx512(const CTapVector& in, const CTapVector& quad, const std::int16_t* base, int pos, int capacity,
                          int count, int step, float scale, float& energy)
{
    static_assert(N % 2 == 0, "whole 32-tap registers");
    constexpr int kRegs = N / 2;
    constexpr int kOutputs = 4;
    const int first = in.First();
    __m512i ti[kRegs], tq[kRegs];
    for (int r = 0; r < kRegs; ++r) {
        ti[r] = Load512(in.Taps() + 32 * r);
        tq[r] = Load512(quad.Taps() + 32 * r);
    }
    const __m256 scale8 = _mm256_set1_ps(scale);
    // A last step of fewer outputs leaves the others' sums zero and adds
    // only its own terms.
    for (int i = 0; i < count; i += kOutputs) {
        const int outputs = std::min(kOutputs, count - i);
        __m512i iq[kOutputs] = {};
        for (int o = 0; o < outputs; ++o) {
            const std::int16_t* p = base + pos + first;
            pos = Wrap(pos + step, capacity);
            __m512i ai = _mm512_setzero_si512(), aq = _mm512_setzero_si512();
            for (int r = 0; r < kRegs; ++r) {
                __m512i x = Load512(p + 32 * r);
                ai = _mm512_dpwssd_epi32(ai, x, ti[r]);
                aq = _mm512_dpwssd_epi32(aq, x, tq[r]);
            }
            iq[o] = PairIq(ai, aq);
        }
        // [I0, Q0, I1, Q1, I2, Q2, I3, Q3] as exact 64-bit sums.
        __m512i sums = FoldBlocks(FoldBlocks(iq[0], iq[1]), FoldBlocks(iq[2], iq[3]));
        __m256 f = _mm256_mul_ps(_mm512_cvtpd_ps(_mm512_cvtepi64_pd(sums)), scale8);
        __m256 sq = _mm256_mul_ps(f, f);
        __m256 terms = _mm256_hadd_ps(sq, sq);  // lanes 0, 1, 4, 5: outputs 0 to 3
        alignas(32) float t[8];
        _mm256_store_ps(t, terms);
        const int lane[kOutputs] = {0, 1, 4, 5};
        for (int o = 0; o < outputs; ++o)
            energy += t[lane[o]];
    }
    return pos;
}

// RoundSaturate for sixteen lanes.
TVK_AVX512 inline __m512i RoundSaturate512(__m512 v)
{
    v = _mm512_min_ps(_mm512_max_ps(v, _mm512_set1_ps(-32768.0f)), _mm512_set1_ps(32767.0f));
    __m512i t = _mm512_cvttps_epi32(v);
    __m512 fraction = _mm512_sub_ps(v, _mm512_cvtepi32_ps(t));
    const __m512i one = _mm512_set1_epi32(1);
    t = _mm512_mask_add_epi32(t, _mm512_cmp_ps_mask(fraction, _mm512_set1_ps(0.5f), _CMP_GE_OQ), t, one);
    return _mm512_mask_sub_epi32(t, _mm512_cmp_ps_mask(fraction, _mm512_set1_ps(-0.5f), _CMP_LE_OQ), t, one);
}

// Eight of the 32-bit lanes of three partial sums, added exactly in double
// and rounded to float.
TVK_AVX512 inline __m256 SumToFloat(__m256i a, __m256i b, __m256i c)
{
    return _mm512_cvtpd_ps(
        _mm512_add_pd(_mm512_add_pd(_mm512_cvtepi32_pd(a), _mm512_cvtepi32_pd(b)), _mm512_cvtepi32_pd(c)));
}

// The AVX2 decimator's sums sixteen outputs a step; a last group of eight
// goes to it.
TVK_AVX512 void HalfbandAvx512(const HalfbandTaps& taps, const std::int16_t* x, int count, float scale,
                               std::int16_t* out)
{
    constexpr int kWide = 16;
    const int wide = count / kWide * kWide;
    if (wide > 0) {
        alignas(64) std::int32_t pairs[kMaxOutputs + kGroup + 64];
        const int needed = wide + 2 * HalfbandTaps::kPairs + kWide;
        for (int m = 0; m < needed; m += kWide) {
            __m512i w = Load512(x + 2 * m), next = Load512(x + 2 * m + 2);
            _mm512_store_si512(pairs + m, _mm512_mask_blend_epi16(0xAAAAAAAA, w, _mm512_slli_epi32(next, 16)));
        }
        __m512i word[HalfbandTaps::kPairs];
        for (int q = 0; q < HalfbandTaps::kPairs; ++q)
            word[q] = _mm512_set1_epi32(taps.pairWord[q]);
        const __m512i centre = _mm512_set1_epi32(taps.centreWord);
        const __m512 scale16 = _mm512_set1_ps(scale);
        for (int i = 0; i < wide; i += kWide) {
            __m512i acc[2] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
            for (int q = 0; q < HalfbandTaps::kPairs; ++q) {
                int g = q < HalfbandTaps::kFirstGroup ? 0 : 1;
                acc[g] = _mm512_dpwssd_epi32(acc[g], Load512(pairs + i + 2 + 2 * q), word[q]);
            }
            __m512i c = _mm512_madd_epi16(Load512(x + 2 * i + 36), centre);
            __m256 lo =
                SumToFloat(_mm512_castsi512_si256(acc[0]), _mm512_castsi512_si256(acc[1]), _mm512_castsi512_si256(c));
            __m256 hi = SumToFloat(_mm512_extracti64x4_epi64(acc[0], 1), _mm512_extracti64x4_epi64(acc[1], 1),
                                   _mm512_extracti64x4_epi64(c, 1));
            __m512 f = _mm512_insertf32x8(_mm512_castps256_ps512(lo), hi, 1);
            __m512i v = RoundSaturate512(_mm512_mul_ps(f, scale16));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm512_cvtsepi32_epi16(v));
        }
    }
    if (wide < count)
        HalfbandAvx2(taps, x + 2 * wide, count - wide, scale, out + wide);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif  // TVK_X86

// The fixed span of the analyzer's band filter gets unrolled kernels.
constexpr int kBandChunks = 6;  // 96 taps over x[2 .. 97]

}  // namespace

HalfbandTaps PrepareHalfband(const std::int16_t* coef)
{
    HalfbandTaps t;
    for (int j = 0; j <= HalfbandTaps::kOddTaps; ++j)
        t.coef[j] = coef[j];
    // Even-position tap k sits at distance 2k - 33 from the centre.
    auto even = [&](int k) {
        int d = 2 * k - 33;
        return coef[((d < 0 ? -d : d) + 1) / 2];
    };
    long sum[2] = {};
    for (int q = 0; q < HalfbandTaps::kPairs; ++q) {
        std::int16_t a = even(2 * q), b = even(2 * q + 1);
        t.pairWord[q] = static_cast<std::int32_t>(static_cast<std::uint16_t>(a) |
                                                  static_cast<std::uint32_t>(static_cast<std::uint16_t>(b)) << 16);
        sum[q < HalfbandTaps::kFirstGroup ? 0 : 1] += std::labs(a) + std::labs(b);
    }
    t.centreWord = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(coef[0])) << 16);
    t.grouped = sum[0] <= 65535 && sum[1] <= 65535;
    return t;
}

int Halfband(const HalfbandTaps& taps, const std::int16_t* base, int pos, int capacity, int storage, int count,
             float scale, std::int16_t* out, simd::Level level)
{
    count = std::min(count, kMaxOutputs);
    if (count <= 0)
        return pos;
    // The run's samples in one straight line: in place when the mirror area
    // covers the end, else unwrapped into a copy.
    int padded = (count + kGroup - 1) / kGroup * kGroup;
    int span = HalfbandSpan(padded);
    std::int16_t line[kLineSize];
    const std::int16_t* x = base + pos;
    if (pos + span > storage) {
        int first = std::min(span, capacity - pos);
        std::memcpy(line, base + pos, static_cast<std::size_t>(first) * sizeof(std::int16_t));
        std::memcpy(line + first, base, static_cast<std::size_t>(span - first) * sizeof(std::int16_t));
        x = line;
    }
    // Every run takes the vector path, the short runs of the last lines too:
    // one padded group of eight still costs less than their scalar sums.
    bool vector = taps.grouped && simd::Supported(level) && level != simd::Level::scalar;
    if (vector) {
        std::int16_t all[kMaxOutputs + kGroup];
#if TVK_X86
        if (level == simd::Level::avx512)
            HalfbandAvx512(taps, x, padded, scale, all);
        else if (level == simd::Level::avx2)
            HalfbandAvx2(taps, x, padded, scale, all);
        else
            HalfbandSse2(taps, x, padded, scale, all);
#endif
        std::memcpy(out, all, static_cast<std::size_t>(count) * sizeof(std::int16_t));
    } else {
        HalfbandScalar(taps, x, count, scale, out);
    }
    pos += 2 * count;
    while (pos >= capacity)
        pos -= capacity;
    return pos;
}

int Band(const CTapVector& in, const CTapVector& quad, const std::int16_t* base, int pos, int capacity, int count,
         int step, float scale, float& energy, simd::Level level)
{
#if TVK_X86
    if (in.Exact32() && quad.Exact32() && in.First() == quad.First() && in.Span() == kBandChunks * CTapVector::kChunk &&
        quad.Span() == in.Span() && simd::Supported(level)) {
        switch (level) {
        case simd::Level::avx512:
            return BandAvx512<kBandChunks>(in, quad, base, pos, capacity, count, step, scale, energy);
        case simd::Level::avx2:
            return BandAvx2<kBandChunks>(in, quad, base, pos, capacity, count, step, scale, energy);
        case simd::Level::sse2:
            return BandSse2<kBandChunks>(in, quad, base, pos, capacity, count, step, scale, energy);
        case simd::Level::scalar:
            break;
        }
    }
#endif
    return BandScalar(in, quad, base, pos, capacity, count, step, scale, energy);
}

}  // namespace firkernels
