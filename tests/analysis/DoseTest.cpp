#include "analysis/DoseRule.h"
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int32_t kHour = 360000;  // blocks of 10 ms
constexpr std::int32_t kEightHours = 2880000;

TEST(Dose, OneHourAt94DbIsOnePascalSquaredHour)
{
    CDoseRule rule(5);
    EXPECT_NEAR(rule.Compute(0.0, kHour, 94.0f, 85.0f).exposure, 1.0f, 1e-6f);
    EXPECT_NEAR(rule.Compute(0.0, 2 * kHour, 97.0f, 85.0f).exposure, 2.0f * std::pow(10.0f, 0.3f), 1e-5f);
}

class ExchangeRate : public ::testing::TestWithParam<int> {};

// A run whose every block counted a term at level L has avgLevel L.
double SumAt(const CDoseRule& rule, float level, std::int32_t blocks) { return rule.Term(level) * blocks; }

TEST_P(ExchangeRate, AtTheCriterionTheProjectedDoseIs100AndEightHoursGive100)
{
    CDoseRule rule(GetParam());
    CDoseRule::Figures f = rule.Compute(SumAt(rule, 85.0f, kEightHours), kEightHours, 85.0f, 85.0f);
    EXPECT_NEAR(f.avgLevel, 85.0f, 1e-4f);
    EXPECT_NEAR(f.projectedDose, 100.0f, 0.01f);
    EXPECT_NEAR(f.dose, 100.0f, 0.01f);
    CDoseRule::Figures half = rule.Compute(SumAt(rule, 85.0f, kEightHours / 2), kEightHours / 2, 85.0f, 85.0f);
    EXPECT_NEAR(half.dose, 50.0f, 0.01f);
}

TEST_P(ExchangeRate, RaisingTheAverageByTheRateDoublesTheProjectedDose)
{
    const int rate = GetParam();
    CDoseRule rule(rate);
    CDoseRule::Figures low = rule.Compute(SumAt(rule, 82.0f, 1000), 1000, 82.0f, 85.0f);
    CDoseRule::Figures high = rule.Compute(SumAt(rule, 82.0f + rate, 1000), 1000, 82.0f, 85.0f);
    EXPECT_NEAR(high.avgLevel - low.avgLevel, rate, 1e-4);
    // Exactly 2 for rates 4 and 5; 10^0.3 = 1.995 for rate 3.
    EXPECT_NEAR(high.projectedDose / low.projectedDose, std::pow(10.0, rate * rule.k()), 1e-4);
    EXPECT_NEAR(high.projectedDose / low.projectedDose, 2.0, rate == 3 ? 5e-3 : 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Dose, ExchangeRate, ::testing::Values(3, 4, 5));

TEST(Dose, UnknownExchangeRatesCountAsThree)
{
    CDoseRule three(3), other(7);
    EXPECT_EQ(other.K(), three.K());
    EXPECT_EQ(other.k(), three.k());
    EXPECT_EQ(CDoseRule(4).K(), static_cast<double>(13.288f));
    EXPECT_EQ(CDoseRule(5).K(), static_cast<double>(16.61f));
}

TEST(Dose, BelowTheThresholdNothingIsCountedAndTheDoseIsPracticallyZero)
{
    CLevelAnalyzer an;  // threshold 80 dB; silence reads about -5 dB
    signals::FeedSilence(an, 100);
    IntervalRecord r{};
    an.FinishInterval(r);
    EXPECT_EQ(an.DoseSum(), 0.0);
    EXPECT_NEAR(r.avgLevel, 16.61 * std::log10(0.00005 / 100), 1e-3);
    EXPECT_LT(r.projectedDose, 1e-6f);
    EXPECT_LT(r.dose, 1e-6f);
}

// A tone above the threshold: each block adds 10^(L·k) for the interval Leq
// L finished before it, none for the first interval (L was 0 then).
TEST(Dose, TermsOfEachIntervalComeFromThePreviousIntervalLeq)
{
    CLevelAnalyzer an;
    an.SetCalibration(20.0f);
    signals::Tone tone(1000.0, 10000.0);  // A about 98 dB
    IntervalRecord r{};
    double sum = 0.0;
    float previous = 0.0f;
    for (int i = 1; i <= 20; ++i) {
        signals::Feed(an, tone, 10);
        an.FinishInterval(r);
        if (previous >= 80.0f)
            sum += 10 * std::pow(10.0, previous * 0.060204695966285374);
        ASSERT_NEAR(an.DoseSum(), sum, sum * 1e-12) << "interval " << i;
        previous = r.levelA.eqs;
        ASSERT_GT(previous, 80.0f);
    }
    const double K = static_cast<double>(16.61f);
    EXPECT_NEAR(r.avgLevel, K * std::log10((sum + 0.00005) / 200), 1e-4);
    // Close to the tone's level, less the first interval's missing terms.
    EXPECT_NEAR(r.avgLevel, previous + K * std::log10(190.0 / 200.0), 0.02);
    EXPECT_NEAR(r.exposure, std::pow(10.0, (r.levelA.eq - 94.0) / 10.0) * 200 / 360000.0, 1e-9);
    EXPECT_NEAR(r.projectedDose, 100.0 * std::pow(10.0, (r.avgLevel - 85.0f) * 0.060204695966285374), 1e-3);
    EXPECT_NEAR(r.dose, 200 * r.projectedDose / 2880000.0, 1e-6);
}

TEST(Dose, NewParametersCountFromTheNextBlockWithoutAReset)
{
    CLevelAnalyzer an;
    an.SetCalibration(20.0f);
    signals::Tone tone(1000.0, 10000.0);
    IntervalRecord r{};
    signals::Feed(an, tone, 10);
    an.FinishInterval(r);
    const float L = r.levelA.eqs;
    signals::Feed(an, tone, 5);
    double before = an.DoseSum();
    EXPECT_NEAR(before, 5 * std::pow(10.0, L * 0.060204695966285374), before * 1e-12);

    an.SetDoseParameters(90.0f, 75.0f, 3);
    EXPECT_EQ(an.Blocks(), 15);
    EXPECT_EQ(an.DoseSum(), before);
    signals::Feed(an, tone, 1);
    EXPECT_NEAR(an.DoseSum() - before, std::pow(10.0, L * 0.1), std::pow(10.0, L * 0.1) * 1e-9);

    an.SetDoseParameters(90.0f, L + 1.0f, 3);  // threshold above the level: nothing more
    double now = an.DoseSum();
    signals::Feed(an, tone, 3);
    EXPECT_EQ(an.DoseSum(), now);
    EXPECT_EQ(an.Criterion(), 90.0f);
    EXPECT_EQ(an.ExchangeRate(), 3);
}

TEST(Dose, TheFirstBlocksAfterAResetUseThePreviousIntervalLeq)
{
    CLevelAnalyzer an;
    an.SetCalibration(20.0f);
    signals::Tone tone(1000.0, 10000.0);
    IntervalRecord r{};
    signals::Feed(an, tone, 10);
    an.FinishInterval(r);
    an.Reset();
    signals::FeedSilence(an, 1);
    EXPECT_NEAR(an.DoseSum(), std::pow(10.0, r.levelA.eqs * 0.060204695966285374), 1e-6 * an.DoseSum());
}

}  // namespace
