#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using signals::kSilenceDb;
constexpr double kCorrA = 1.45, kCorrC = 0.05;

std::vector<float> Fields(const LevelGroup& g) { return {g.pk, g.I, g.F, g.S, g.eq, g.eqs, g.pks}; }

class Silence : public ::testing::TestWithParam<float> {};

// bandEq adds the 0.00005 before dividing by the blocks in which the band
// had output: every block for the 8 kHz band, none yet for the 31.5 Hz band,
// whose line fills after about a second.
TEST_P(Silence, EveryLevelIsTheSilenceLevelAndBandEqLiesLowerByTheBandsBlockCount)
{
    const float cal = GetParam();
    CLevelAnalyzer an;
    if (cal != 35.0f)
        an.SetCalibration(cal);
    IntervalRecord r{};
    for (int interval = 1; interval <= 3; ++interval) {
        signals::FeedSilence(an, 10);
        an.FinishInterval(r);
        const double z = kSilenceDb + cal;
        for (float v : Fields(r.levelA))
            EXPECT_NEAR(v, z + kCorrA, 1e-4);
        for (float v : Fields(r.levelC))
            EXPECT_NEAR(v, z + kCorrC, 1e-4);
        for (float v : Fields(r.levelZ))
            EXPECT_NEAR(v, z, 1e-4);
        for (int k = 0; k < kBandCount; ++k) {
            EXPECT_NEAR(r.bandFast[k], z, 1e-4);
            EXPECT_NEAR(r.bandSlow[k], z, 1e-4);
            EXPECT_NEAR(r.bandEqs[k], z, 1e-4);
            EXPECT_NEAR(r.bandEq[k], z - 10.0 * std::log10(std::max(1, an.BandBlocks(k))), 1e-4);
            if (k > 0) {
                EXPECT_LE(an.BandBlocks(k), an.BandBlocks(k - 1));  // lower lines fill later
            }
        }
        EXPECT_EQ(an.BandBlocks(0), 10 * interval);
        EXPECT_EQ(an.BandBlocks(kBandCount - 1), 0);
        EXPECT_NEAR(r.bandEq[0], z - 10.0 * std::log10(10.0 * interval), 1e-4);
        EXPECT_NEAR(r.bandEq[kBandCount - 1], z, 1e-4);
        EXPECT_EQ(r.under, 0);
        EXPECT_EQ(r.over, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(LevelAnalyzer, Silence, ::testing::Values(35.0f, 42.8f, 0.0f, -10.5f),
                         [](const auto& info) { return "cal" + NumberName(info.param, "dB"); });

TEST(LevelAnalyzer, OneKilohertzAtTenThousandGivesZLeq77AndZPeak80)
{
    for (float cal : {0.0f, 42.8f}) {
        CLevelAnalyzer an;
        an.SetCalibration(cal);
        signals::Tone tone(1000.0, 10000.0);
        signals::Feed(an, tone, 10);
        IntervalRecord r{};
        an.FinishInterval(r);
        EXPECT_NEAR(r.levelZ.eqs, 10.0 * std::log10(50000000.0 + 0.00005) + cal, 0.01);
        EXPECT_NEAR(r.levelZ.eqs, 77.0 + cal, 0.02);
        EXPECT_NEAR(r.levelZ.pks, 80.0 + cal, 0.05);
        EXPECT_NEAR(r.levelZ.pk, 80.0 + cal, 0.05);
    }
}

TEST(LevelAnalyzer, PeakTermsOfASingleSample)
{
    using P = CWeightingPaths;
    // Samples 20000, 0, 0 after silence: prev, prev2 and x per step.
    EXPECT_EQ(P::PeakTerm(0, 0, 20000), 100000000);
    EXPECT_EQ(P::PeakTerm(20000, 0, 0), 400000000);
    EXPECT_EQ(P::PeakTerm(0, 20000, 0), 100000000);
    EXPECT_EQ(P::PeakTerm(0, 0, 1), 0);  // floor of a quarter
    EXPECT_EQ(P::Track(0, 100000000), 50000000);
    EXPECT_EQ(P::Track(50000000, 400000000), 225000000);
    EXPECT_EQ(P::Track(225000000, 100000000), 225000000);
}

TEST(LevelAnalyzer, SingleSampleOf20000LeavesTheZTrackerAt225Million)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::FeedSilence(an, 40);
    IntervalRecord r{};
    an.FinishInterval(r);
    signals::Block b = signals::Silence();
    b.back() = 20000;  // the first term lands in this block, the others in the next
    an.ProcessBlock(b.data());
    EXPECT_EQ(an.IntervalPeak(CLevelAnalyzer::Path::Z), 50000000);
    signals::FeedSilence(an, 9);
    EXPECT_EQ(an.IntervalPeak(CLevelAnalyzer::Path::Z), 225000000);
    an.FinishInterval(r);
    EXPECT_NEAR(r.levelZ.pks, 10.0 * std::log10(225000000.0), 1e-4);
    EXPECT_EQ(an.IntervalPeak(CLevelAnalyzer::Path::Z), 0);
    // The run peak stays, the interval peak falls back once the DC block's
    // answer to the click (a tail of one count) has died away.
    signals::FeedSilence(an, 40);
    an.FinishInterval(r);
    signals::FeedSilence(an, 10);
    an.FinishInterval(r);
    EXPECT_NEAR(r.levelZ.pk, 10.0 * std::log10(225000000.0), 1e-4);
    EXPECT_NEAR(r.levelZ.pks, kSilenceDb, 1e-4);
}

// Impulse, Fast and Slow start from rest, as an ideal meter's do, and are
// filters of the signal: a reset of the run leaves them where they are.
TEST(LevelAnalyzer, TimeWeightingsStartFromRestAndGoOnThroughAReset)
{
    CLevelAnalyzer an;
    signals::Tone tone(1000.0, 3000.0);
    signals::Feed(an, tone, 1);
    for (CLevelAnalyzer::Path p : {CLevelAnalyzer::Path::A, CLevelAnalyzer::Path::C, CLevelAnalyzer::Path::Z}) {
        const float ms = static_cast<float>(an.IntervalSum(p));
        const CLevelAnalyzer::TimeWeighting& w = an.Weighting(p);
        EXPECT_EQ(w.fast, ms * 0.07688f);
        EXPECT_EQ(w.slow, ms * 0.00995f);
        EXPECT_EQ(w.impulseRise, ms * 0.2485f);
        EXPECT_EQ(w.impulseHold, w.impulseRise);
    }
    signals::Feed(an, tone, 40);
    const CLevelAnalyzer::TimeWeighting before = an.Weighting(CLevelAnalyzer::Path::A);
    an.Reset();
    const CLevelAnalyzer::TimeWeighting& after = an.Weighting(CLevelAnalyzer::Path::A);
    EXPECT_EQ(after.fast, before.fast);
    EXPECT_EQ(after.slow, before.slow);
    EXPECT_EQ(after.impulseHold, before.impulseHold);
    EXPECT_EQ(an.Blocks(), 0);
}

struct GainCase {
    double hz;
    double c;  // C path, dB, correction included
    double a;  // A path
};

void PrintTo(const GainCase& c, std::ostream* os) { *os << NumberName(c.hz, "Hz"); }

class SteadyStateGain : public ::testing::TestWithParam<GainCase> {};

// Interval Leq of a settled tone relative to the unweighted path.
TEST_P(SteadyStateGain, WeightedPathsFollowTheTable)
{
    const GainCase& c = GetParam();
    CLevelAnalyzer an;
    signals::Tone tone(c.hz, 10000.0);
    IntervalRecord r{};
    signals::Feed(an, tone, 300);
    an.FinishInterval(r);
    signals::Feed(an, tone, 100);
    an.FinishInterval(r);
    EXPECT_NEAR(r.levelC.eqs - r.levelZ.eqs, c.c, 0.02) << c.hz << " Hz";
    EXPECT_NEAR(r.levelA.eqs - r.levelZ.eqs, c.a, 0.02) << c.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(LevelAnalyzer, SteadyStateGain,
                         ::testing::Values(GainCase{31.5, -3.02, -39.53}, GainCase{63, -0.81, -26.23},
                                           GainCase{125, -0.16, -16.19}, GainCase{250, 0.01, -8.68},
                                           GainCase{500, 0.05, -3.25}, GainCase{1000, 0.01, -0.01},
                                           GainCase{2000, -0.16, 1.20}, GainCase{4000, -0.81, 0.96},
                                           GainCase{8000, -3.03, -1.15}, GainCase{16000, -8.62, -6.71}),
                         [](const auto& info) { return NumberName(info.param.hz, "Hz"); });

// DC is removed by every path once its high-pass stages have settled: the
// offset's start is a step, which the DC block (0.37 s) forgets exactly
// within a few seconds.
TEST(LevelAnalyzer, DirectCurrentIsRemovedByEveryPath)
{
    CLevelAnalyzer an;
    signals::Block dc(CLevelAnalyzer::kBlockSamples, 10000);
    an.ProcessBlock(dc.data());
    EXPECT_GT(an.IntervalSum(CLevelAnalyzer::Path::Z), 1e7);  // the step
    for (int i = 1; i < 500; ++i)
        an.ProcessBlock(dc.data());
    IntervalRecord r{};
    an.FinishInterval(r);
    an.Reset();
    for (int i = 0; i < 100; ++i)
        an.ProcessBlock(dc.data());
    an.FinishInterval(r);
    EXPECT_NEAR(r.levelZ.eq, kSilenceDb + 35.0, 1e-4);
    for (int i = 0; i < 10; ++i)
        an.ProcessBlock(dc.data());
    EXPECT_EQ(an.IntervalSum(CLevelAnalyzer::Path::Z), 0.0);
    EXPECT_LT(an.IntervalSum(CLevelAnalyzer::Path::C) / 10.0, 1.0);
    EXPECT_LT(an.IntervalSum(CLevelAnalyzer::Path::A) / 10.0, 1.0);
}

TEST(LevelAnalyzer, SetCalibrationShiftsLaterLevelsAndRestartsTheRun)
{
    CLevelAnalyzer low, high;
    signals::Noise n1(2000.0f, 5), n2(2000.0f, 5);
    signals::Feed(low, n1, 50);
    signals::Feed(high, n2, 50);
    low.SetCalibration(35.0f);
    high.SetCalibration(45.5f);
    EXPECT_EQ(high.Blocks(), 0);
    EXPECT_EQ(high.Calibration(), 45.5f);
    signals::Feed(low, n1, 20);
    signals::Feed(high, n2, 20);
    IntervalRecord a{}, b{};
    low.FinishInterval(a);
    high.FinishInterval(b);
    for (auto [x, y] : {std::pair{a.levelA, b.levelA}, std::pair{a.levelC, b.levelC}, std::pair{a.levelZ, b.levelZ}}) {
        auto fx = Fields(x), fy = Fields(y);
        for (std::size_t i = 0; i < fx.size(); ++i)
            EXPECT_NEAR(fy[i] - fx[i], 10.5, 1e-3) << "field " << i;
    }
    for (int k = 0; k < kBandCount; ++k) {
        EXPECT_NEAR(b.bandEq[k] - a.bandEq[k], 10.5, 1e-3);
        EXPECT_NEAR(b.bandEqs[k] - a.bandEqs[k], 10.5, 1e-3);
    }
}

TEST(LevelAnalyzer, FinishingWithoutABlockGivesSilenceInsteadOfZeroOverZero)
{
    CLevelAnalyzer an;
    signals::Tone tone(1000.0, 10000.0);
    signals::Feed(an, tone, 20);
    an.Reset();  // as a reset landing between the tenth block and the finish
    IntervalRecord r{};
    an.FinishInterval(r);
    const double z = kSilenceDb + 35.0;
    float all[(kRecordBlockSize - 4) / 4];
    std::memcpy(all, reinterpret_cast<const char*>(&r) + 4, sizeof all);
    for (float v : all)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(r.levelA.eq, z + kCorrA, 1e-4);
    EXPECT_NEAR(r.levelA.eqs, z + kCorrA, 1e-4);
    EXPECT_NEAR(r.levelZ.eqs, z, 1e-4);
    for (int k = 0; k < kBandCount; ++k) {
        EXPECT_NEAR(r.bandEq[k], z, 1e-4);
        EXPECT_NEAR(r.bandEqs[k], z, 1e-4);
    }
    EXPECT_EQ(r.exposure, 0.0f);
    EXPECT_EQ(r.dose, 0.0f);
    EXPECT_NEAR(r.avgLevel, 16.61 * std::log10(0.00005), 1e-3);
    // A second finish without blocks: the run goes on, the interval is silent.
    signals::Feed(an, tone, 10);
    an.FinishInterval(r);
    float runLeq = r.levelZ.eq;
    an.FinishInterval(r);
    EXPECT_EQ(r.levelZ.eq, runLeq);
    EXPECT_NEAR(r.levelZ.eqs, z, 1e-4);
    EXPECT_TRUE(std::isfinite(r.bandEqs[3]));
}

TEST(LevelAnalyzer, FinishCopiesTheResultBlockWithNullLinksAndClearFlags)
{
    CLevelAnalyzer an;
    signals::Noise noise(1000.0f);
    signals::Feed(an, noise, 10);
    IntervalRecord r;
    std::memset(&r, 0xA5, sizeof r);
    an.FinishInterval(r);
    EXPECT_EQ(r.next, nullptr);
    EXPECT_EQ(r.prev, nullptr);
    EXPECT_EQ(r.under, 0);
    EXPECT_EQ(r.over, 0);
    EXPECT_EQ(r.reserved[0], 0);
    EXPECT_EQ(r.reserved[1], 0);
    EXPECT_EQ(std::memcmp(&r, &an.Current(), kRecordBlockSize), 0);
}

// A tone with an offset in counts.
class OffsetTone {
public:
    OffsetTone(double hz, double amplitude, int offset) : m_tone(hz, amplitude), m_offset(offset) {}
    signals::Block Next()
    {
        signals::Block b = m_tone.Next();
        for (auto& v : b)
            v = static_cast<std::int16_t>(v + m_offset);
        return b;
    }

private:
    signals::Tone m_tone;
    int m_offset;
};

// What the run reads after one second of the signal from its start.
IntervalRecord SecondOf(CLevelAnalyzer& an, OffsetTone& source)
{
    IntervalRecord r{};
    for (int i = 0; i < 10; ++i) {
        signals::Feed(an, source, 10);
        an.FinishInterval(r);
    }
    return r;
}

// A steady DC offset shows in no level of a run started once the filters
// have settled on it: 300 counts under a 1 kHz tone leave every level
// where the tone alone puts it, the Z levels and the peaks included, and
// the tone's band reads it as without the offset.
TEST(LevelAnalyzer, ADcOffsetShowsInNoLevel)
{
    CLevelAnalyzer plain, offset;
    plain.SetCalibration(42.8f);
    offset.SetCalibration(42.8f);
    OffsetTone tone(1000.0, 100.0, 0), dcTone(1000.0, 100.0, 300);
    for (int second = 0; second < 5; ++second) {
        SecondOf(plain, tone);
        SecondOf(offset, dcTone);
    }
    for (int run = 0; run < 2; ++run) {
        plain.Reset();
        offset.Reset();
        IntervalRecord a = SecondOf(plain, tone), b = SecondOf(offset, dcTone);
        ASSERT_NEAR(a.levelC.pk, 83.0, 0.2);
        ASSERT_NEAR(a.levelZ.eq, 79.8, 0.1);
        for (auto [x, y] :
             {std::pair{a.levelA, b.levelA}, std::pair{a.levelC, b.levelC}, std::pair{a.levelZ, b.levelZ}}) {
            auto fx = Fields(x), fy = Fields(y);
            for (std::size_t i = 0; i < fx.size(); ++i)
                EXPECT_NEAR(fy[i], fx[i], 0.05) << "run " << run << " field " << i;
        }
        EXPECT_NEAR(b.bandEqs[3], a.bandEqs[3], 0.05) << "run " << run;
        EXPECT_NEAR(b.bandEq[3], a.bandEq[3], 0.05) << "run " << run;
    }
}

// An offset that steps in during a run is a transient the Z path forgets:
// a few of the DC block's time constants (0.37 s) later the Z levels are
// the tone's again.
TEST(LevelAnalyzer, ADcStepDuringARunDiesAway)
{
    CLevelAnalyzer plain, offset;
    OffsetTone tone(1000.0, 100.0, 0), before(1000.0, 100.0, 0), after(1000.0, 100.0, 300);
    SecondOf(plain, tone);
    SecondOf(offset, before);
    IntervalRecord a{}, b{};
    for (int second = 0; second < 4; ++second) {
        a = SecondOf(plain, tone);
        b = SecondOf(offset, after);
    }
    EXPECT_NEAR(b.levelZ.eqs, a.levelZ.eqs, 0.02);
    EXPECT_NEAR(b.levelZ.F, a.levelZ.F, 0.02);
    EXPECT_NEAR(b.levelZ.pks, a.levelZ.pks, 0.05);
    EXPECT_GT(b.levelZ.pk, a.levelZ.pk + 3.0);  // the step itself was a real transient
}

struct LowToneCase {
    double hz;
    int offset;  // counts
};

// "33_15HzPlus300", "150HzMinus300".
std::string Name(const LowToneCase& c)
{
    return NumberName(c.hz, "Hz") + (c.offset < 0 ? "Minus" : "Plus") + std::to_string(std::abs(c.offset));
}
void PrintTo(const LowToneCase& c, std::ostream* os) { *os << Name(c); }

class LowToneAtReset : public ::testing::TestWithParam<LowToneCase> {};

// A low tone going on through a reset reads its own Z peak in the new run
// (the tone's amplitude, within the path's two tenths at 20 Hz), and with a
// small offset under it within three tenths.
TEST_P(LowToneAtReset, KeepsItsZPeak)
{
    const LowToneCase& c = GetParam();
    for (double phase : {0.0, 1.1, 2.3, 4.0}) {
        CLevelAnalyzer an;
        an.SetCalibration(0.0f);
        signals::Tone tone(c.hz, 10000.0);
        tone.Next(static_cast<int>(phase * 44100.0 / (2.0 * std::numbers::pi * c.hz)) + 1);  // to the phase
        signals::Feed(an, tone, 30);
        an.Reset();
        IntervalRecord r{};
        for (int interval = 0; interval < 20; ++interval) {
            for (int b = 0; b < 10; ++b) {
                signals::Block x = tone.Next();
                for (auto& v : x)
                    v = static_cast<std::int16_t>(v + c.offset);
                an.ProcessBlock(x.data());
            }
            an.FinishInterval(r);
        }
        EXPECT_NEAR(r.levelZ.pk, 80.0, c.offset == 0 ? 0.2 : 0.3)
            << c.hz << " Hz, offset " << c.offset << ", phase " << phase;
        EXPECT_NEAR(r.levelZ.eq, 10.0 * std::log10(5e7), 0.02) << c.hz << " Hz, offset " << c.offset;
    }
}

INSTANTIATE_TEST_SUITE_P(LevelAnalyzer, LowToneAtReset,
                         ::testing::Values(LowToneCase{20.0, 0}, LowToneCase{33.15, 0}, LowToneCase{66.3, 0},
                                           LowToneCase{150.0, 0}, LowToneCase{33.15, 300}, LowToneCase{150.0, -300}),
                         [](const auto& info) { return Name(info.param); });

struct FlatCase {
    double hz;
    double db;  // Z level less the tone's own mean-square level
};

void PrintTo(const FlatCase& c, std::ostream* os) { *os << NumberName(c.hz, "Hz"); }

class ZResponse : public ::testing::TestWithParam<FlatCase> {};

// The DC block (corner 0.43 Hz) leaves the Z path flat over the audio
// band: a settled tone reads its own mean square within hundredths of a dB
// down to 10 Hz.
TEST_P(ZResponse, ASettledToneReadsItsOwnMeanSquare)
{
    const FlatCase& c = GetParam();
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(c.hz, 10000.0);
    signals::Feed(an, tone, 500);
    IntervalRecord r{};
    an.FinishInterval(r);
    double sum = 0.0;
    for (int i = 0; i < 100; ++i) {
        signals::Block b = tone.Next();
        for (std::int16_t v : b)
            sum += static_cast<double>(v) * v;
        an.ProcessBlock(b.data());
    }
    an.FinishInterval(r);
    const double own = 10.0 * std::log10(sum / (100.0 * CLevelAnalyzer::kBlockSamples));
    EXPECT_NEAR(r.levelZ.eqs - own, c.db, 0.002) << c.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(LevelAnalyzer, ZResponse,
                         ::testing::Values(FlatCase{10.0, -0.0077}, FlatCase{20.0, -0.0017}, FlatCase{31.5, -0.0005},
                                           FlatCase{1000.0, 0.0003}),
                         [](const auto& info) { return NumberName(info.param.hz, "Hz"); });

// A reset starts the run's figures, not the filters: after a loud run (low
// and mid tones, DC), every interval figure of a reset analyzer is that of
// one that heard the same signal without a reset, and its run figures are
// those of the intervals since the reset alone.
TEST(LevelAnalyzer, AResetStartsTheFiguresNotTheFilters)
{
    for (int after = 0; after < 3; ++after) {
        CLevelAnalyzer used, going;
        used.SetCalibration(40.0f);
        going.SetCalibration(40.0f);
        signals::Tone low(33.15, 12000.0), mid(1000.0, 8000.0);
        IntervalRecord r{}, g{};
        for (int i = 0; i < 300; ++i) {
            signals::Block a = low.Next(), b = mid.Next();
            for (std::size_t n = 0; n < a.size(); ++n)
                a[n] = static_cast<std::int16_t>(a[n] + b[n] + 2000);
            used.ProcessBlock(a.data());
            going.ProcessBlock(a.data());
            if (i % 10 == 9) {
                used.FinishInterval(r);
                going.FinishInterval(g);
            }
        }
        used.Reset();
        signals::Noise noise(300.0f, 4);
        signals::Tone quiet(500.0, 50.0);
        double energy = 0.0;
        float highest = -1000.0f;
        for (int interval = 1; interval <= 15; ++interval) {
            for (int i = 0; i < 10; ++i) {
                signals::Block x = after == 0 ? signals::Silence() : after == 1 ? noise.Next() : quiet.Next();
                used.ProcessBlock(x.data());
                going.ProcessBlock(x.data());
            }
            used.FinishInterval(r);
            going.FinishInterval(g);
            for (auto [x, y] : {std::pair{r.levelA, g.levelA}, std::pair{r.levelZ, g.levelZ}}) {
                EXPECT_EQ(x.eqs, y.eqs);
                EXPECT_EQ(x.pks, y.pks);
                EXPECT_EQ(x.F, y.F);
                EXPECT_EQ(x.S, y.S);
                EXPECT_EQ(x.I, y.I);
            }
            for (int k = 0; k < kBandCount; ++k) {
                EXPECT_EQ(r.bandFast[k], g.bandFast[k]);
                EXPECT_EQ(r.bandSlow[k], g.bandSlow[k]);
                EXPECT_EQ(r.bandEqs[k], g.bandEqs[k]);
            }
            energy += std::pow(10.0, (r.levelZ.eqs - 40.0) / 10.0);
            highest = std::max(highest, r.levelZ.pks);
            EXPECT_NEAR(r.levelZ.eq, 10.0 * std::log10(energy / interval) + 40.0, 1e-3)
                << "signal " << after << " interval " << interval;
            EXPECT_EQ(r.levelZ.pk, highest);
            EXPECT_EQ(used.Blocks(), 10 * interval);
        }
        EXPECT_LT(r.levelZ.eq, g.levelZ.eq - 10.0);  // the loud run is no part of it
    }
}

TEST(LevelAnalyzer, ResetKeepsTheIntervalResultsUntilTheNextFinish)
{
    CLevelAnalyzer an;
    signals::Tone tone(1000.0, 20000.0);
    signals::Feed(an, tone, 10);
    IntervalRecord r{};
    an.FinishInterval(r);
    an.Reset();
    const IntervalRecord& c = an.Current();
    EXPECT_EQ(c.levelA.eqs, r.levelA.eqs);
    EXPECT_EQ(c.levelZ.pks, r.levelZ.pks);
    EXPECT_EQ(c.bandEqs[3], r.bandEqs[3]);
    EXPECT_EQ(c.avgLevel, r.avgLevel);
    EXPECT_EQ(c.levelA.eq, 0.0f);
    EXPECT_EQ(c.levelZ.pk, 0.0f);
    EXPECT_EQ(an.Blocks(), 0);
    EXPECT_EQ(an.DoseSum(), 0.0);
}

}  // namespace
