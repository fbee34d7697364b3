// The MAC kernels at every vector level against the plain sums.
#include "analysis/DelayLine.h"
#include "analysis/FilterDesign.h"
#include "analysis/FirKernels.h"
#include "analysis/Simd.h"
#include "analysis/TapVector.h"
#include "analysis/WeightingPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The storage holds the 1024 samples of the ring and a mirror of its first 256, so a filter window
// that starts near the ring's end reads straight on without wrapping. The furthest read of the
// plain sums is 96 past a position of at most 1024, index 1120, inside the 1280.
constexpr int kCapacity = 1024;
constexpr int kStorage = 1280;

const simd::Level kLevels[] = {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2, simd::Level::avx512};

// Each level includes those below it, so that the tests here, which check
// every level this processor has, check the one the analyzer takes.
TEST(SimdLevels, TheBestIncludesEveryLevelBelowIt)
{
    const simd::Level best = simd::Best();
    ::testing::Test::RecordProperty("best", simd::Name(best));
    // The comparison relies on the enum's values rising with the vector width, in the order of
    // kLevels.
    for (simd::Level level : kLevels)
        EXPECT_EQ(simd::Supported(level), static_cast<int>(level) <= static_cast<int>(best)) << simd::Name(level);
    EXPECT_TRUE(simd::Supported(simd::Level::scalar));
#if defined(__x86_64__)
    EXPECT_TRUE(simd::Supported(simd::Level::sse2)) << "every x86-64 processor has SSE2";
#endif
}

// A ring with its mirror, filled by pattern: noise, full scale of either
// sign, alternating extremes, square waves, and multiples of 2^14 (whose
// tap sums scaled by 2^-15 often end in exactly one half).
std::vector<std::int16_t> Ring(int pattern, unsigned seed)
{
    std::vector<std::int16_t> r(kStorage);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> step(-1, 1);
    for (int i = 0; i < kCapacity; ++i) {
        // Patterns 3, 4 and 5 all get the alternating extremes here; 4 and 5 are then overwritten
        // below. Only pattern 0 draws from the generator on this line, so the draws of pattern 5
        // depend on the seed alone.
        int v = pattern == 0 ? any(rng) : pattern == 1 ? 32767 : pattern == 2 ? -32768 : (i % 2 ? 32767 : -32768);
        if (pattern == 4)
            v = (i / 37) % 2 ? 32767 : -32768;
        if (pattern == 5)
            v = 16384 * step(rng);
        r[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v);
    }
    // The mirror must be an exact copy of the ring's start, or a window crossing index 1024 would
    // give another sum than the same window read with wrapping.
    for (int i = 0; i < kStorage - kCapacity; ++i)
        r[static_cast<std::size_t>(kCapacity + i)] = r[static_cast<std::size_t>(i)];
    return r;
}

// To nearest, halves away from zero, within 16 bits.
std::int16_t Round(float v)
{
    // The limits are tested before the conversion, so the cast below never sees a value outside 16
    // bits. lround takes 16383.5 to 16384 and -16383.5 to -16384.
    if (v >= 32767.0f)
        return 32767;
    if (v <= -32768.0f)
        return -32768;
    return static_cast<std::int16_t>(std::lround(v));
}

// The plain decimator: per output, the sum from the read position
// through the mirror, then the position advances by two and wraps.
std::vector<std::int16_t> PlainHalfband(const std::vector<std::int16_t>& ring, const std::int16_t* h, int& pos,
                                        int count, float scale)
{
    std::vector<std::int16_t> out;
    for (int i = 0; i < count; ++i) {
        const std::int16_t* x = ring.data() + pos;
        // h[0] meets the centre sample x[37], and h[1] to h[17] the pairs at the odd distances 1,
        // 3, up to 33. The other even distances have no tap, and the window spans x[4] to x[70].
        std::int64_t acc = static_cast<std::int64_t>(h[0]) * x[37];
        for (int j = 1; j <= 17; ++j)
            acc += static_cast<std::int64_t>(h[j]) * (x[37 - (2 * j - 1)] + x[37 + (2 * j - 1)]);
        // The whole integer sum is converted to float once and then scaled. Rounding at any other
        // point could change the last bit and with it a tie, and the kernels are compared for
        // equality.
        out.push_back(Round(static_cast<float>(acc) * scale));
        pos += 2;
        // A position of exactly 1024 wraps as well: nine outputs from 1020 go 1022, then 0, and
        // end at 14.
        if (pos >= kCapacity)
            pos -= kCapacity;
    }
    return out;
}

struct HalfbandCase {
    int count;
    int pos;
    int pattern;
    float scale = 0.0f;  // 0: the design's 1 / norm
};

// "count7At1000Pattern0", and "Scaled" when the scale is given.
std::string Name(const HalfbandCase& c)
{
    // GoogleTest takes only letters, digits and underscores in a test name, so the scale is marked
    // by a word instead of its value. Two cases that differ only in a nonzero scale would get the
    // same name.
    return "count" + std::to_string(c.count) + "At" + std::to_string(c.pos) + "Pattern" + std::to_string(c.pattern) +
        (c.scale != 0.0f ? "Scaled" : "");
}
// GoogleTest finds this by argument-dependent lookup and prints the name of a failing case instead
// of its raw bytes.
void PrintTo(const HalfbandCase& c, std::ostream* os) { *os << Name(c); }

class HalfbandKernel : public ::testing::TestWithParam<HalfbandCase> {};

TEST_P(HalfbandKernel, EveryLevelEqualsThePlainSum)
{
    const HalfbandCase& c = GetParam();
    std::vector<std::int16_t> ring = Ring(c.pattern, static_cast<unsigned>(c.count * 31 + c.pos));
    filterdesign::HalfbandDesign d = filterdesign::DesignHalfband();
    // The design's taps, and full-scale taps whose lanes could overflow
    // (those must take the 64-bit path and still be right).
    std::int16_t big[20];
    // With both samples of a pair at -32768, a single tap of 32767 already gives a product of
    // nearly 2^31 in size, so adding a second one can leave 32 bits.
    for (int j = 0; j < 20; ++j)
        big[j] = static_cast<std::int16_t>(j % 2 ? 32767 : -32767);
    for (const std::int16_t* h : {static_cast<const std::int16_t*>(d.coef), static_cast<const std::int16_t*>(big)}) {
        firkernels::HalfbandTaps taps = firkernels::PrepareHalfband(h);
        // The pointer tells which of the two tap sets is in use; only the design's own may be
        // grouped.
        if (h == d.coef) {
            EXPECT_TRUE(taps.grouped);
        } else {
            EXPECT_FALSE(taps.grouped);
        }
        float scale = c.scale != 0.0f ? c.scale : 1.0f / d.norm;
        // PlainHalfband moves the position it is given, so it works on a copy and c.pos stays the
        // common start for each level.
        int wantPos = c.pos;
        std::vector<std::int16_t> want = PlainHalfband(ring, h, wantPos, c.count, scale);
        for (simd::Level level : kLevels) {
            if (!simd::Supported(level))
                continue;
            std::vector<std::int16_t> got(static_cast<std::size_t>(c.count));
            int pos =
                firkernels::Halfband(taps, ring.data(), c.pos, kCapacity, kStorage, c.count, scale, got.data(), level);
            EXPECT_EQ(pos, wantPos) << simd::Name(level);
            ASSERT_EQ(got, want) << simd::Name(level) << " count " << c.count << " pos " << c.pos;
        }
    }
}

// Counts of 7, 8 and 9 lie around the eight outputs of the vector path, and the positions near
// 1024 make windows or the position itself cross the ring's end. 512 outputs from 1023 go once
// round and end at 1023 again. The scale of 1/32768 goes with pattern 5 to produce ties.
INSTANTIATE_TEST_SUITE_P(Kernels, HalfbandKernel,
                         ::testing::Values(HalfbandCase{1, 0, 0}, HalfbandCase{7, 1000, 0}, HalfbandCase{8, 3, 0},
                                           HalfbandCase{9, 1020, 0}, HalfbandCase{31, 700, 0},
                                           HalfbandCase{220, 900, 0}, HalfbandCase{220, 1024, 0},
                                           HalfbandCase{256, 511, 1}, HalfbandCase{220, 17, 2},
                                           HalfbandCase{220, 600, 3}, HalfbandCase{220, 333, 4},
                                           HalfbandCase{512, 1023, 0}, HalfbandCase{220, 40, 5, 1.0f / 32768.0f},
                                           HalfbandCase{13, 1019, 5, 1.0f / 32768.0f}, HalfbandCase{20, 1010, 2},
                                           HalfbandCase{500, 600, 5, 1.0f / 32768.0f}),
                         [](const auto& info) { return Name(info.param); });

// The ties of the case above do occur, and go away from zero.
TEST(HalfbandKernelRounding, HalvesGoAwayFromZero)
{
    // The same pattern and seed as the case of 220 outputs at position 40, so the ties counted
    // here are ones that case rounds.
    std::vector<std::int16_t> ring = Ring(5, 220 * 31 + 40);
    filterdesign::HalfbandDesign d = filterdesign::DesignHalfband();
    firkernels::HalfbandTaps taps = firkernels::PrepareHalfband(d.coef);
    const float scale = 1.0f / 32768.0f;
    int ties = 0;
    for (int i = 0; i < 220; ++i) {
        // No wrap is needed: the last window starts at 40 + 438 = 478 and ends well before 1024.
        const std::int16_t* x = ring.data() + 40 + 2 * i;
        std::int64_t acc = static_cast<std::int64_t>(d.coef[0]) * x[37];
        for (int j = 1; j <= 17; ++j)
            acc += static_cast<std::int64_t>(d.coef[j]) * (x[37 - (2 * j - 1)] + x[37 + (2 * j - 1)]);
        float v = static_cast<float>(acc) * scale;
        if (std::fabs(v) < 32767.0f && v - std::trunc(v) != 0.0f && std::fabs(v - std::trunc(v)) == 0.5f)
            ++ties;
    }
    // Without enough ties the comparison of the levels would pass even if a kernel rounded halves
    // another way.
    EXPECT_GT(ties, 20);
    for (simd::Level level : kLevels) {
        if (!simd::Supported(level))
            continue;
        // x[37] alone at ±16384 meets only the centre tap of output 0:
        // 32767·16384/32768 = 16383.5; the other outputs see it at even
        // distances, whose taps are 0. Eight outputs take the vector path.
        std::vector<std::int16_t> single(kStorage, 0);
        for (std::int16_t v : {16384, -16384}) {
            // The mirror can stay zero, since eight outputs from position 0 read no further than
            // index 84. The second value overwrites the first, so one sample at most is nonzero.
            single[37] = v;
            std::int16_t out[8];
            firkernels::Halfband(taps, single.data(), 0, kCapacity, kStorage, 8, scale, out, level);
            EXPECT_EQ(out[0], v) << simd::Name(level);
            for (int i = 1; i < 8; ++i)
                EXPECT_EQ(out[i], 0) << simd::Name(level);
        }
    }
}

// The plain band filter: I from the centre and the symmetric sums, Q
// from the antisymmetric differences, the energy added output by output.
float PlainBand(const std::vector<std::int16_t>& ring, const std::int16_t* coef, float norm, int& pos, int count,
                int step)
{
    float scale = 1.0f / norm;
    float energy = 0.0f;
    for (int o = 0; o < count; ++o) {
        const std::int16_t* x = ring.data() + pos;
        std::int64_t in = static_cast<std::int64_t>(coef[0]) * x[49], quad = 0;
        for (int j = 1; j <= 47; ++j) {
            in += static_cast<std::int64_t>(coef[2 * j]) * (x[49 - j] + x[49 + j]);
            quad += static_cast<std::int64_t>(coef[2 * j + 1]) * (x[49 + j] - x[49 - j]);
        }
        float fi = static_cast<float>(in) * scale, fq = static_cast<float>(quad) * scale;
        // Float addition depends on its order, so the energy is added one output at a time;
        // summing in groups could change the last bits that the test compares.
        energy += fi * fi + fq * fq;
        pos += step;
        if (pos >= kCapacity)
            pos -= kCapacity;
    }
    return energy;
}

struct BandCase {
    int count;
    int step;
    int pos;
    int pattern;
};

// "count73Step6At900Pattern0".
std::string Name(const BandCase& c)
{
    return "count" + std::to_string(c.count) + "Step" + std::to_string(c.step) + "At" + std::to_string(c.pos) +
        "Pattern" + std::to_string(c.pattern);
}
void PrintTo(const BandCase& c, std::ostream* os) { *os << Name(c); }

class BandKernel : public ::testing::TestWithParam<BandCase> {};

TEST_P(BandKernel, EveryLevelEqualsThePlainSum)
{
    const BandCase& c = GetParam();
    std::vector<std::int16_t> ring = Ring(c.pattern, static_cast<unsigned>(c.count * 7 + c.step));
    filterdesign::OctaveBandDesign d = filterdesign::DesignOctaveBand(0);
    DelayLine::BandTaps taps = DelayLine::PrepareBandTaps(d.coef, 50);
    // The test goes on only with valid taps. Exact32 must hold for both sets, so that the exact
    // 32-bit sums are what this design exercises.
    ASSERT_TRUE(taps.valid);
    EXPECT_TRUE(taps.in.Exact32());
    EXPECT_TRUE(taps.quad.Exact32());
    int wantPos = c.pos;
    float want = PlainBand(ring, d.coef, d.norm, wantPos, c.count, c.step);
    for (simd::Level level : kLevels) {
        if (!simd::Supported(level))
            continue;
        float energy = 0.0f;
        int pos = firkernels::Band(taps.in, taps.quad, ring.data(), c.pos, kCapacity, c.count, c.step, 1.0f / d.norm,
                                   energy, level);
        EXPECT_EQ(pos, wantPos) << simd::Name(level);
        // The bytes are compared, so a difference in the last bit of the energy fails, and no
        // tolerance hides a changed order of additions.
        EXPECT_EQ(std::memcmp(&energy, &want, sizeof energy), 0)
            << simd::Name(level) << ": " << energy << " vs " << want;
    }
}

// The steps run from 1 to 6 and the starts include the mirror's first index, 1024. For example, 73
// outputs at step 6 from 900 cover 438 samples and end at 1338 - 1024 = 314, while 8 at step 3
// from 1015 end at 15.
INSTANTIATE_TEST_SUITE_P(Kernels, BandKernel,
                         ::testing::Values(BandCase{1, 1, 0, 0}, BandCase{2, 2, 1000, 0}, BandCase{3, 4, 1023, 0},
                                           BandCase{5, 6, 1024, 0}, BandCase{73, 6, 900, 0}, BandCase{73, 6, 10, 1},
                                           BandCase{73, 6, 500, 3}, BandCase{36, 6, 777, 4}, BandCase{100, 1, 950, 2},
                                           BandCase{4, 6, 1020, 0}, BandCase{8, 3, 1015, 5}, BandCase{77, 5, 1000, 1}),
                         [](const auto& info) { return Name(info.param); });

TEST(TapVector, DotIsThe64BitSumAndLaneChecksFollowTheTapSizes)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> tap(-32767, 32767), sample(-32768, 32767);
    std::vector<std::int16_t> taps(100), x(140);
    for (auto& t : taps)
        t = static_cast<std::int16_t>(tap(rng));
    for (auto& v : x)
        v = static_cast<std::int16_t>(sample(rng));
    // The offset of 3 puts the first tap on x[3], so the taps end after 103 samples. The span of
    // 112 is the next multiple of 16, and the 140 samples of x leave room for it.
    CTapVector v(taps.data(), 100, 3);
    EXPECT_EQ(v.Span(), 112);
    std::int64_t want = 0;
    for (int i = 0; i < 100; ++i)
        want += static_cast<std::int64_t>(taps[static_cast<std::size_t>(i)]) * x[static_cast<std::size_t>(3 + i)];
    EXPECT_EQ(v.Dot(x.data()), want);
    EXPECT_FALSE(v.Exact32());

    // A lane holds its sum in 32 bits if the tap sizes in it, times 32768, stay below 2^31. 65534
    // · 32768 = 2147418112 does; 65536 · 32768 is exactly 2^31 and does not.
    const std::int16_t pair[] = {32767, 32767, 1, 1};
    CTapVector p(pair, 4, 0);
    EXPECT_TRUE(p.Exact32());      // 65534 in lane 0
    EXPECT_FALSE(p.FitsLanes(1));  // 65536 in one lane
}

// The per-sample paths at every level against a plain per-sample model.
TEST(WeightingPathsLevels, EveryLevelEqualsThePlainRecursion)
{
    struct Plain {
        std::int64_t s1 = 0, s2 = 0, t1 = 0, t2 = 0, ring[32] = {};
        std::int64_t u = 0;  // the Z path's DC block, 16.16
        int index = 0;
        // The first index is the path, 0 for A, 1 for C and 2 for Z; hist holds its last two
        // samples, the newest first.
        std::int64_t hist[3][2] = {}, peak[3] = {};
        std::vector<std::int16_t> z16;  // the Z samples, saturated
        CWeightingPaths::Sums Run(const std::int16_t* x, int n)
        {
            z16.assign(static_cast<std::size_t>(n), 0);
            CWeightingPaths::Sums s{0, 0, 0};
            auto track = [&](int p, std::int64_t v) {
                // The term is the square of the previous sample plus the square of half the
                // difference between its neighbours. The peak moves only when a term exceeds it,
                // and then half the way: a lone 20000 after silence gives terms of 100, 400 and
                // 100 million, and the peak goes to 50, then 225 million and stays.
                std::int64_t d = v - hist[p][1];
                std::int64_t b = hist[p][0] * hist[p][0] + d * d / 4;
                if (b > peak[p])
                    peak[p] = (b + peak[p]) / 2;
                hist[p][1] = hist[p][0];
                hist[p][0] = v;
            };
            for (int i = 0; i < n; ++i) {
                std::int64_t v = x[i];
                // u is a slow estimate of the offset, rounded to whole counts before it is
                // subtracted. It moves by 4/65536 of each difference, a time constant of 16384
                // samples or 0.37 s at 44.1 kHz.
                std::int64_t zv = v - ((u + 32768) >> 16);
                u += 4 * zv;
                s.z += zv * zv;
                track(2, zv);
                z16[static_cast<std::size_t>(i)] =
                    static_cast<std::int16_t>(std::clamp<std::int64_t>(zv, -32768, 32767));
                // The C and A paths start from the raw sample, not from the Z output. Both
                // differences are formed before s1 and s2 are updated, so each stage subtracts its
                // state from the sample before.
                std::int64_t e = v * 256 - (s1 >> 16), f = e - (s2 >> 16);  // 8 bits below the count
                s2 += 192 * f;
                s1 += 192 * e;
                ring[index] = f;
                // Reads the high-passed sample d steps back; adding 32 keeps the index from going
                // negative for the delays used, 0 to 10.
                auto r = [&](int d) { return ring[(index - d + 32) % 32]; };
                std::int64_t y = (38667 * r(5) + 11649 * (r(4) + r(6)) + 1268 * (r(3) + r(7)) + 517 * (r(2) + r(8)) -
                                  37 * (r(1) + r(9)) + 38 * (r(0) + r(10))) >>
                    16;
                index = (index + 1) % 32;
                // y and a carry 8 bits below the count, so the C and A sums and peaks are 65536
                // times counts squared, while those of Z are in plain counts squared.
                s.c += y * y;
                track(1, y);
                // The A path goes on from the C output with two more high-pass stages, again
                // taking both differences before the states move.
                std::int64_t g = y - (t1 >> 16), a = g - (t2 >> 16);
                t1 += 998 * g;
                t2 += 6540 * a;
                s.a += a * a;
                track(0, a);
            }
            return s;
        }
    };
    for (simd::Level level : kLevels) {
        if (!simd::Supported(level))
            continue;
        // Both sides start from rest and keep their state over the 300 blocks, so an error in one
        // block also shows in later ones. The fixed seed gives each level the same signal.
        CWeightingPaths paths(level);
        Plain plain;
        std::mt19937 rng(9);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        std::vector<std::int16_t> x(1100);
        std::vector<std::int16_t> zOut(1100);
        for (int block = 0; block < 300; ++block) {
            // Ten blocks of every fifty are driven far into clipping; the others step through
            // gains from 1 to 10^6.
            float gain = block % 50 < 10 ? 40000.0f : std::pow(10.0f, static_cast<float>(block % 7));
            // An offset that steps now and then; with full-scale noise the DC
            // block's output leaves 16 bits.
            float offset = static_cast<float>((block / 40) % 3 - 1) * 3000.0f;
            for (auto& v : x)
                v = static_cast<std::int16_t>(std::clamp(noise(rng) * gain + offset, -32768.0f, 32767.0f));
            // Uneven lengths cross the batches; the longest cross the runs of 512.
            int n = block % 3 == 0 ? 441 : block % 25 == 1 ? 1100 : 1 + block % 440;
            CWeightingPaths::Sums a = paths.Run(x.data(), n, zOut.data()), b = plain.Run(x.data(), n);
            // Only the first n samples are compared, the length of the model's output; zOut may
            // hold older samples beyond them.
            ASSERT_TRUE(std::equal(plain.z16.begin(), plain.z16.end(), zOut.begin()))
                << simd::Name(level) << " block " << block;
            ASSERT_EQ(a.a, b.a) << simd::Name(level) << " block " << block;
            ASSERT_EQ(a.c, b.c) << simd::Name(level) << " block " << block;
            ASSERT_EQ(a.z, b.z) << simd::Name(level) << " block " << block;
            ASSERT_EQ(paths.Peak(CWeightingPaths::A), plain.peak[0]) << simd::Name(level) << " block " << block;
            ASSERT_EQ(paths.Peak(CWeightingPaths::C), plain.peak[1]);
            ASSERT_EQ(paths.Peak(CWeightingPaths::Z), plain.peak[2]);
            // Clearing drops the peaks but not the sample history: the first terms afterwards
            // still use the last two samples before it.
            if (block % 10 == 9) {
                paths.ClearPeaks();
                plain.peak[0] = plain.peak[1] = plain.peak[2] = 0;
            }
        }
    }
}

}  // namespace
