/*
 * Filters 16-bit samples through three integer weighting paths, summing squares and tracking a
 * peak for each. Run splits the input into chunks that fit RunChunk's stack arrays; RunChunk
 * rebuilds the recent history in front of straight arrays, runs the recursive stages and the FIR
 * in batches, then measures the finished outputs. Stage states, the ring and the last two outputs
 * of each path carry over, so a signal may be cut into calls anywhere. The vector routines must
 * match the scalar ones bit for bit, including the order in which peak terms are taken.
 */
#include "analysis/WeightingPaths.h"

#include <algorithm>
#include <iterator>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// An unsupported level drops straight to scalar, not to the next best one.
CWeightingPaths::CWeightingPaths(simd::Level wanted) : level(simd::Supported(wanted) ? wanted : simd::Level::scalar)
{
    std::copy(std::begin(kFir), std::end(kFir), cFir);
}

void CWeightingPaths::Clear()
{
    aStage1 = aStage2 = cStage1 = cStage2 = 0;
    // Rest is half a count, not 0, to keep the rounding of the DC estimate's shift.
    zStage = kZHalf;
    std::fill(std::begin(cRing), std::end(cRing), 0);
    cRingIndex = 0;
    aPrev = aPrev2 = cPrev = cPrev2 = zPrev = zPrev2 = 0;
    ClearPeaks();
}

CWeightingPaths::Sums CWeightingPaths::Run(const std::int16_t* x, int n, std::int16_t* zOut)
{
    Sums sums{0, 0, 0};
    // For n of 0 the loop does not run, and the sums stay 0 with the state untouched.
    for (int done = 0; done < n; done += kMaxRun) {
        int m = std::min(kMaxRun, n - done);
        RunChunk(x + done, m, sums, zOut ? zOut + done : nullptr);
    }
    return sums;
}

namespace {

constexpr int kBatch = 32;
constexpr int kFirHistory = 10;

// The C weighting's FIR over a batch: f[-10 .. n) in, y[0 .. n) out. A
// plain loop for the vectoriser; the sums are exact 64-bit integers (the
// high-pass outputs stay far inside 32 bits).
[[gnu::always_inline]] inline void CFirLoop(const std::int32_t* f, int n, const std::int32_t* h, std::int32_t* y)
{
    const std::int64_t h0 = h[0], h1 = h[1], h2 = h[2], h3 = h[3], h4 = h[4], h5 = h[5];
    for (int i = 0; i < n; ++i) {
        const std::int32_t* r = f + i;  // r[-d] is r(d)
        // The taps are symmetric, so samples equally far from the centre r[-5] are added first and
        // share one multiplication. The output therefore lags the input by five samples.
        std::int64_t c = h0 * r[-5] + h1 * (r[-4] + r[-6]) + h2 * (r[-3] + r[-7]) + h3 * (r[-2] + r[-8]) +
            h4 * (r[-1] + r[-9]) + h5 * (r[0] + r[-10]);
        // The eleven taps add up to 65537, so the shift by 16 brings a slow signal back to nearly
        // its own size.
        y[i] = static_cast<std::int32_t>(c >> 16);
    }
}

// CFirLoop is forced inline so that each wrapper compiles the same loop for its own instruction
// set.
void CFirDefault(const std::int32_t* f, int n, const std::int32_t* h, std::int32_t* y) { CFirLoop(f, n, h, y); }

// Sum of squares and peak tracking of one path over v[0 .. n), with v[-2]
// and v[-1] the two outputs before.
std::int64_t SquaresAndPeakScalar(const std::int32_t* v, int n, std::int64_t& peak)
{
    std::int64_t sum = 0;
    std::int64_t p = peak;
    for (int i = 0; i < n; ++i) {
        std::int64_t x = v[i];
        sum += x * x;
        // The order of terms matters because Track moves halfway: from 0, terms 100 then 40 leave
        // 50, but 40 then 100 leave 60.
        p = CWeightingPaths::Track(p, CWeightingPaths::PeakTerm(v[i - 1], v[i - 2], x));
    }
    peak = p;
    return sum;
}

#if defined(__x86_64__)
#define TVK_AVX2 __attribute__((target("avx2")))

TVK_AVX2 void CFirAvx2(const std::int32_t* f, int n, const std::int32_t* h, std::int32_t* y) { CFirLoop(f, n, h, y); }

#define TVK_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512dq,avx512vl")))

TVK_AVX512 void CFirAvx512(const std::int32_t* f, int n, const std::int32_t* h, std::int32_t* y)
{
    CFirLoop(f, n, h, y);
}

// Eight samples at a time: squares and terms as exact 64-bit products of
// the even and the odd 32-bit lanes. The tracker only moves on a term
// above it, so a group whose terms all lie at or below it is skipped.
TVK_AVX2 inline __m256i Load8(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The peak terms of samples v[0 .. 8), even and odd lanes.
TVK_AVX2 inline void Terms8(const std::int32_t* v, __m256i& even, __m256i& odd)
{
    __m256i prev = Load8(v - 1);
    __m256i d = _mm256_sub_epi32(Load8(v), Load8(v - 2));
    // The 32-bit multiply reads the low half of each 64-bit lane, so the odd samples are shifted
    // down into it; the zeros shifted in above are not read.
    __m256i po = _mm256_srli_epi64(prev, 32), dd = _mm256_srli_epi64(d, 32);
    // A square is never negative, so the logical shift by 2 equals the division by 4 in PeakTerm.
    even = _mm256_add_epi64(_mm256_mul_epi32(prev, prev), _mm256_srli_epi64(_mm256_mul_epi32(d, d), 2));
    odd = _mm256_add_epi64(_mm256_mul_epi32(po, po), _mm256_srli_epi64(_mm256_mul_epi32(dd, dd), 2));
}

TVK_AVX2 std::int64_t SquaresAndPeakAvx2(const std::int32_t* v, int n, std::int64_t& peak)
{
    __m256i sum = _mm256_setzero_si256();
    std::int64_t p = peak;
    __m256i pv = _mm256_set1_epi64x(p);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i x = Load8(v + i);
        __m256i xo = _mm256_srli_epi64(x, 32);
        sum = _mm256_add_epi64(sum, _mm256_add_epi64(_mm256_mul_epi32(x, x), _mm256_mul_epi32(xo, xo)));
        __m256i even, odd;
        Terms8(v + i, even, odd);
        // Comparing with the tracker as it stood before the group is enough: it never falls, so a
        // term not above it now cannot move it later in the group.
        __m256i above = _mm256_or_si256(_mm256_cmpgt_epi64(even, pv), _mm256_cmpgt_epi64(odd, pv));
        if (!_mm256_testz_si256(above, above)) {
            alignas(32) std::int64_t e[4], o[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(e), even);
            _mm256_store_si256(reinterpret_cast<__m256i*>(o), odd);
            // e[j] belongs to sample 2j and o[j] to 2j + 1, so taking them in turn restores the
            // sample order the tracker depends on.
            for (int j = 0; j < 4; ++j) {
                p = CWeightingPaths::Track(p, e[j]);
                p = CWeightingPaths::Track(p, o[j]);
            }
            pv = _mm256_set1_epi64x(p);
        }
    }
    __m128i s = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    std::int64_t total = _mm_cvtsi128_si64(s) + _mm_extract_epi64(s, 1);
    peak = p;
    // The fewer than eight samples left go through the scalar routine, which continues from the
    // peak just stored and finds its two earlier outputs in front of v + i.
    return total + SquaresAndPeakScalar(v + i, n - i, peak);
}

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined pass-through of the AVX-512 intrinsics for an
// uninitialised value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

TVK_AVX512 inline __m512i Load16(const std::int32_t* p) { return _mm512_loadu_si512(p); }

// SquaresAndPeakAvx2 sixteen samples at a time.
TVK_AVX512 std::int64_t SquaresAndPeakAvx512(const std::int32_t* v, int n, std::int64_t& peak)
{
    __m512i sum = _mm512_setzero_si512();
    std::int64_t p = peak;
    __m512i pv = _mm512_set1_epi64(p);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512i x = Load16(v + i);
        __m512i xo = _mm512_srli_epi64(x, 32);
        sum = _mm512_add_epi64(sum, _mm512_add_epi64(_mm512_mul_epi32(x, x), _mm512_mul_epi32(xo, xo)));
        __m512i prev = Load16(v + i - 1);
        __m512i d = _mm512_sub_epi32(x, Load16(v + i - 2));
        __m512i po = _mm512_srli_epi64(prev, 32), dd = _mm512_srli_epi64(d, 32);
        __m512i even = _mm512_add_epi64(_mm512_mul_epi32(prev, prev), _mm512_srli_epi64(_mm512_mul_epi32(d, d), 2));
        __m512i odd = _mm512_add_epi64(_mm512_mul_epi32(po, po), _mm512_srli_epi64(_mm512_mul_epi32(dd, dd), 2));
        // As in the AVX2 routine, the scalar tracker runs only for a group with a term above the
        // current peak, and the broadcast copy is then renewed.
        if ((_mm512_cmpgt_epi64_mask(even, pv) | _mm512_cmpgt_epi64_mask(odd, pv)) != 0) {
            alignas(64) std::int64_t e[8], o[8];
            _mm512_store_si512(e, even);
            _mm512_store_si512(o, odd);
            for (int j = 0; j < 8; ++j) {
                p = CWeightingPaths::Track(p, e[j]);
                p = CWeightingPaths::Track(p, o[j]);
            }
            pv = _mm512_set1_epi64(p);
        }
    }
    std::int64_t total = _mm512_reduce_add_epi64(sum);
    peak = p;
    return total + SquaresAndPeakScalar(v + i, n - i, peak);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

void CFir(simd::Level level, const std::int32_t* f, int n, const std::int32_t* h, std::int32_t* y)
{
#if defined(__x86_64__)
    if (level == simd::Level::avx512)
        return CFirAvx512(f, n, h, y);
    if (level == simd::Level::avx2)
        return CFirAvx2(f, n, h, y);
#endif
    // The sse2 level shares this build with scalar.
    CFirDefault(f, n, h, y);
}

std::int64_t SquaresAndPeak(simd::Level level, const std::int32_t* v, int n, std::int64_t& peak)
{
#if defined(__x86_64__)
    if (level == simd::Level::avx512)
        return SquaresAndPeakAvx512(v, n, peak);
    if (level == simd::Level::avx2)
        return SquaresAndPeakAvx2(v, n, peak);
#endif
    return SquaresAndPeakScalar(v, n, peak);
}

}  // namespace

void CWeightingPaths::RunChunk(const std::int16_t* x, int n, Sums& sums, std::int16_t* zOut)
{
    // High-pass outputs after the ring's last ten, and each path's outputs
    // after its two previous ones, in straight runs.
    std::int32_t f[kFirHistory + kMaxRun];
    // Lays the ring out oldest first, with the newest output at f[9]. The mask also wraps a
    // negative index: (3 - 5) & 31 is 30. This needs kRing to be a power of two.
    for (int d = 1; d <= kFirHistory; ++d)
        f[kFirHistory - d] = cRing[(cRingIndex - d) & (kRing - 1)];
    std::int32_t z[2 + kMaxRun], y[2 + kMaxRun], a[2 + kMaxRun];
    // The two earlier outputs go in front, so that the peak terms of a chunk's first samples can
    // look back across the boundary.
    z[0] = static_cast<std::int32_t>(zPrev2);
    z[1] = static_cast<std::int32_t>(zPrev);
    y[0] = static_cast<std::int32_t>(cPrev2);
    y[1] = static_cast<std::int32_t>(cPrev);
    a[0] = static_cast<std::int32_t>(aPrev2);
    a[1] = static_cast<std::int32_t>(aPrev);

    // The C stages of batch b run in the same loop as the A stages of batch
    // b - 1, whose FIR input is complete: the two recursions overlap, and
    // the DC block runs beside them.
    std::int64_t zs = zStage, s1 = cStage1, s2 = cStage2, t1 = aStage1, t2 = aStage2;
    // Each state is a running estimate of the slow part, which is subtracted and then moved by a
    // small share of what is left. With a constant 1000 from rest, zs grows by 4000 a sample from
    // 32768; after nine samples it passes 65536, and the tenth output is 999.
    auto cStages = [&](int i) {
        std::int64_t v = x[i] - (zs >> 16);
        zs += kZStage * v;
        z[2 + i] = static_cast<std::int32_t>(v);
        std::int64_t e = (std::int64_t{x[i]} << kFraction) - (s1 >> 16);
        std::int64_t g = e - (s2 >> 16);
        // Both updates use differences taken from the old states, so e and g have to be computed
        // before either state moves.
        s2 += kCStage * g;
        s1 += kCStage * e;
        f[kFirHistory + i] = static_cast<std::int32_t>(g);
    };
    // Reads the FIR's output, so a batch may enter here only after CFir has filled its part of y.
    auto aStages = [&](int i) {
        std::int64_t c = y[2 + i];
        std::int64_t u = c - (t1 >> 16);
        std::int64_t w = u - (t2 >> 16);
        t1 += kAStage1 * u;
        t2 += kAStage2 * w;
        a[2 + i] = static_cast<std::int32_t>(w);
    };
    int batches = (n + kBatch - 1) / kBatch;
    // One pass more than there are batches, since the A stages trail by one. For n = 100 there are
    // 4 batches and 5 passes: the first runs C alone, the last runs A alone on samples 96 to 99.
    for (int b = 0; b <= batches; ++b) {
        int cFrom = b * kBatch, cTo = std::min(n, cFrom + kBatch);
        int aFrom = cFrom - kBatch, aTo = b > 0 ? std::min(n, cFrom) : 0;
        // The earlier batch is full whenever another follows, so the shared loop is bounded by the
        // current one. At n = 100, pass 3 pairs 4 samples, and A samples 68 to 95 are finished
        // separately below.
        int both = b < batches && b > 0 ? cTo - cFrom : 0;
        for (int j = 0; j < both; ++j) {
            cStages(cFrom + j);
            aStages(aFrom + j);
        }
        if (b < batches)
            for (int i = cFrom + both; i < cTo; ++i)
                cStages(i);
        if (b > 0)
            for (int i = aFrom + both; i < aTo; ++i)
                aStages(i);
        // Runs once the batch's high-pass outputs are in f and before the next pass, whose A
        // stages read the result.
        if (b < batches)
            CFir(level, f + kFirHistory + cFrom, cTo - cFrom, cFir, y + 2 + cFrom);
    }
    zStage = zs;
    cStage1 = s1;
    cStage2 = s2;
    aStage1 = t1;
    aStage2 = t2;
    // Only this copy is clamped; the sum and the peak below use the full values. With a DC
    // estimate of -100, a sample of 32767 gives 32867 and is stored as 32767.
    if (zOut)
        for (int i = 0; i < n; ++i)
            zOut[i] = static_cast<std::int16_t>(std::clamp(z[2 + i], -32768, 32767));
    // Only the last 32 outputs are stored, as older ones would be overwritten, while the index
    // still advances by all n.
    for (int i = std::max(0, n - kRing); i < n; ++i)
        cRing[(cRingIndex + i) & (kRing - 1)] = f[kFirHistory + i];
    cRingIndex = (cRingIndex + n) & (kRing - 1);

    // Starting at + 2 leaves the two earlier outputs at v[-2] and v[-1], where the peak terms look
    // for them.
    sums.z += SquaresAndPeak(level, z + 2, n, peakZ);
    sums.c += SquaresAndPeak(level, y + 2, n, peakC);
    sums.a += SquaresAndPeak(level, a + 2, n, peakA);
    // For n = 1, z[1] is still the previous call's last output, so the history moves on by one as
    // it should.
    zPrev2 = z[n];
    zPrev = z[n + 1];
    cPrev2 = y[n];
    cPrev = y[n + 1];
    aPrev2 = a[n];
    aPrev = a[n + 1];
}
