// Starts against an ideal meter from the same samples: a run from rest on
// a low tone, and a test started in the middle of one, never read higher
// than the ideal meter (levels by 0.5 dB, peaks by 1 dB at most).
// TVK_START_TABLE=1 prints each figure less the ideal meter's.
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/IdealMeter.h"
#include "tests/analysis/Signals.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double kLevelMargin = 0.5, kPeakMargin = 1.0;
constexpr int kIntervalSamples = 4410;

struct Reading {
    double fastMax[3] = {-999, -999, -999}, slowMax[3] = {-999, -999, -999};
    double peak[3] = {}, leq[3] = {};
    std::vector<double> intervalLeqA;
};

// The analyzer's figures (calibration 0) over the
// samples from `from` on, its run started there with Reset.
Reading Analyse(const std::vector<std::int16_t>& x, std::size_t from)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    Reading r;
    IntervalRecord rec{};
    for (std::size_t at = 0; at + kIntervalSamples <= x.size(); at += kIntervalSamples) {
        if (at == from)
            an.Reset();
        for (int b = 0; b < 10; ++b)
            an.ProcessBlock(x.data() + at + static_cast<std::size_t>(b) * CLevelAnalyzer::kBlockSamples);
        an.FinishInterval(rec);
        if (at < from)
            continue;
        const LevelGroup* g[3] = {&rec.levelA, &rec.levelC, &rec.levelZ};
        for (int w = 0; w < 3; ++w) {
            r.fastMax[w] = std::max(r.fastMax[w], static_cast<double>(g[w]->F));
            r.slowMax[w] = std::max(r.slowMax[w], static_cast<double>(g[w]->S));
            r.peak[w] = g[w]->pk;
            r.leq[w] = g[w]->eq;
        }
        r.intervalLeqA.push_back(rec.levelA.eqs);
    }
    return r;
}

std::vector<std::int16_t> ToneFromPhaseZero(double hz, double amplitude, double seconds)
{
    signals::Tone tone(hz, amplitude);
    return tone.Next(static_cast<int>(seconds * 10.0) * kIntervalSamples);
}

struct StartCase {
    double hz;
    double startSeconds;  // 0: from rest; else Start in the middle of the tone
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.hz << " Hz, Start at " << c.startSeconds << " s"; }

class StartAgainstIdeal : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartAgainstIdeal, ReadsNoHigherThanTheIdealMeter)
{
    const StartCase& c = GetParam();
    const double runSeconds = 6.0;
    std::vector<std::int16_t> x = ToneFromPhaseZero(c.hz, 20000.0, c.startSeconds + runSeconds);
    const std::size_t from = static_cast<std::size_t>(c.startSeconds * 10.0) * kIntervalSamples;
    Reading got = Analyse(x, from);
    ideal::Figures want = ideal::Measure(x, from, x.size());
    const char* name[3] = {"A", "C", "Z"};
    if (std::getenv("TVK_START_TABLE"))
        for (int w = 0; w < 3; ++w)
            std::printf("| %g Hz | %s | %s | %+.2f | %+.2f | %+.2f | %+.2f | %+.2f |\n", c.hz,
                        c.startSeconds > 0 ? "Start during" : "from rest", name[w],
                        got.fastMax[w] - ideal::Db(want.fastMax[w]), got.slowMax[w] - ideal::Db(want.slowMax[w]),
                        got.peak[w] - ideal::Db(want.peak[w]), got.leq[w] - ideal::Db(want.leq[w]),
                        w == 0 ? got.intervalLeqA[0] - ideal::Db(want.intervalLeq[0]) : 0.0);
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(std::string(name[w]) + " at " + std::to_string(c.hz) + " Hz");
        EXPECT_LE(got.fastMax[w], ideal::Db(want.fastMax[w]) + kLevelMargin) << "Fmax";
        EXPECT_LE(got.slowMax[w], ideal::Db(want.slowMax[w]) + kLevelMargin) << "Smax";
        EXPECT_LE(got.peak[w], ideal::Db(want.peak[w]) + kPeakMargin) << "peak";
        // The run's Leq is the tone's, as the ideal meter reads it.
        EXPECT_NEAR(got.leq[w], ideal::Db(want.leq[w]), kLevelMargin) << "Leq";
        // A peak far below the ideal one would be no reading at all.
        EXPECT_GT(got.peak[w], ideal::Db(want.peak[w]) - kPeakMargin) << "peak";
    }
    ASSERT_EQ(got.intervalLeqA.size(), want.intervalLeq.size());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LE(got.intervalLeqA[i], ideal::Db(want.intervalLeq[i]) + kLevelMargin) << "interval " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Starts, StartAgainstIdeal,
                         ::testing::Values(StartCase{10.0, 0.0}, StartCase{31.5, 0.0}, StartCase{63.0, 0.0},
                                           StartCase{10.0, 4.0}, StartCase{31.6, 4.0}, StartCase{63.0, 4.0},
                                           StartCase{1000.0, 0.0}, StartCase{1000.0, 2.3}),
                         [](const auto& info) {
                             return NumberName(info.param.hz, "Hz") +
                                 (info.param.startSeconds > 0 ? "StartedDuringTheTone" : "FromRest");
                         });

}  // namespace
