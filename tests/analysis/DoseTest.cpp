#include "analysis/DoseRule.h"
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int32_t kHour = 360000;  // blocks of 10 ms
constexpr std::int32_t kEightHours = 2880000;

// 1 Pa² is 93.98 dB re (20 µPa)²; 94 dB is 0.47 % more.
TEST(Dose, OneHourAt93Point98DbIsOnePascalSquaredHour)
{
    CDoseRule rule(5);
    const float onePa2 = static_cast<float>(10.0 * std::log10(1.0 / (20e-6 * 20e-6)));
    EXPECT_NEAR(onePa2, 93.98f, 0.005f);
    EXPECT_NEAR(rule.Compute(0.0, kHour, onePa2, 85.0f).exposure, 1.0f, 1e-6f);
    EXPECT_NEAR(rule.Compute(0.0, kHour, 94.0f, 85.0f).exposure, 1.00475f, 1e-5f);
    EXPECT_NEAR(rule.Compute(0.0, 2 * kHour, onePa2 + 3.0f, 85.0f).exposure, 2.0f * std::pow(10.0f, 0.3f), 1e-5f);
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

INSTANTIATE_TEST_SUITE_P(Dose, ExchangeRate, ::testing::Values(3, 4, 5),
                         [](const auto& info) { return std::to_string(info.param) + "dB"; });

// The 8-hour TWA is the average normalised to 8 hours: over 8 hours it is
// the average itself, over 4 hours one exchange rate lower (3.01 dB for
// rate 3), and at the criterion it is the level of a 100 % dose.
TEST_P(ExchangeRate, EightHourAverageIsTheAverageNormalisedToEightHours)
{
    const int rate = GetParam();
    CDoseRule rule(rate);
    EXPECT_NEAR(rule.EightHourAverage(90.0f, kEightHours), 90.0f, 1e-4f);
    EXPECT_NEAR(rule.EightHourAverage(90.0f, kEightHours / 2), 90.0 - (rate == 3 ? 3.0103 : rate), 1e-3);
    CDoseRule::Figures f = rule.Compute(SumAt(rule, 88.0f, kHour), kHour, 88.0f, 85.0f);
    float twa = rule.EightHourAverage(f.avgLevel, kHour);
    EXPECT_NEAR(f.dose, 100.0 * std::pow(10.0, (twa - 85.0) * rule.k()), f.dose * 1e-4);
}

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

// Each block counts at the Leq of its own interval, and every interval
// counts, the last one too: a steady tone's average is its own level.
TEST(Dose, EveryIntervalCountsAtItsOwnLeqTheLastOneToo)
{
    CLevelAnalyzer an;
    an.SetCalibration(42.8f);
    signals::Tone tone(1000.0, 10000.0);  // A about 119.8 dB
    IntervalRecord r{};
    double sum = 0.0;
    for (int i = 1; i <= 2; ++i) {
        signals::Feed(an, tone, 10);
        an.FinishInterval(r);
        ASSERT_GT(r.levelA.eqs, 80.0f);
        sum += 10 * std::pow(10.0, r.levelA.eqs * 0.060204695966285374);
        ASSERT_NEAR(an.DoseSum(), sum, sum * 1e-12) << "interval " << i;
    }
    // 200 ms at 119.8 dB average 119.8 dB (not 114.8, the first interval left out).
    EXPECT_NEAR(r.avgLevel, r.levelA.eqs, 0.01);
    EXPECT_NEAR(r.avgLevel, 119.8, 0.1);
    const double K = static_cast<double>(16.61f);
    EXPECT_NEAR(r.avgLevel, K * std::log10((sum + 0.00005) / 20), 1e-4);
    EXPECT_NEAR(r.exposure, std::pow(10.0, r.levelA.eq / 10.0) * 4e-10 * 20 / 360000.0, r.exposure * 1e-6);
    EXPECT_NEAR(r.projectedDose, 100.0 * std::pow(10.0, (r.avgLevel - 85.0f) * 0.060204695966285374),
                r.projectedDose * 1e-6);
    EXPECT_NEAR(r.dose, 20 * r.projectedDose / 2880000.0, r.dose * 1e-6);
}

// The average follows the interval levels as they come: a louder second
// interval is counted in the record that closes it.
TEST(Dose, TheAverageOfTwoLevelsIsTheirExchangeRateMean)
{
    CLevelAnalyzer an;
    an.SetCalibration(42.8f);
    signals::Tone loud(1000.0, 10000.0), soft(1000.0, 5000.0);
    IntervalRecord first{}, second{};
    signals::Feed(an, soft, 10);
    an.FinishInterval(first);
    signals::Feed(an, loud, 10);
    an.FinishInterval(second);
    const double K = static_cast<double>(16.61f);
    double mean = K * std::log10((std::pow(10.0, first.levelA.eqs / K) + std::pow(10.0, second.levelA.eqs / K)) / 2);
    EXPECT_NEAR(first.avgLevel, first.levelA.eqs, 0.01);
    EXPECT_NEAR(second.avgLevel, mean, 0.01);
}

// Dose parameters belong to a run: a change counts from the next reset,
// never within the run under way.
TEST(Dose, NewParametersTakeEffectAtTheNextReset)
{
    CLevelAnalyzer an;
    an.SetCalibration(20.0f);
    signals::Tone tone(1000.0, 10000.0);
    IntervalRecord r{};
    signals::Feed(an, tone, 10);
    an.FinishInterval(r);
    const float L = r.levelA.eqs;
    const double before = an.DoseSum();
    EXPECT_NEAR(before, 10 * std::pow(10.0, L * 0.060204695966285374), before * 1e-12);

    an.SetDoseParameters(90.0f, L + 1.0f, 3);  // a threshold above the level
    EXPECT_EQ(an.Criterion(), 85.0f);
    EXPECT_EQ(an.Threshold(), 80.0f);
    EXPECT_EQ(an.ExchangeRate(), 5);
    signals::Feed(an, tone, 10);
    an.FinishInterval(r);
    const double second = 10 * std::pow(10.0, r.levelA.eqs * 0.060204695966285374);
    EXPECT_NEAR(an.DoseSum(), before + second, before * 1e-12) << "still counted at rate 5, threshold 80";
    EXPECT_NEAR(r.avgLevel, L, 0.01);
    EXPECT_NEAR(r.projectedDose, 100.0 * std::pow(10.0, (r.avgLevel - 85.0f) * 0.060204695966285374),
                r.projectedDose * 1e-6);

    an.Reset();
    EXPECT_EQ(an.Criterion(), 90.0f);
    EXPECT_EQ(an.Threshold(), L + 1.0f);
    EXPECT_EQ(an.ExchangeRate(), 3);
    signals::Feed(an, tone, 10);
    an.FinishInterval(r);
    EXPECT_EQ(an.DoseSum(), 0.0) << "below the new threshold";

    an.SetDoseParameters(90.0f, 75.0f, 3);
    an.SetCalibration(20.0f);  // resets as well
    signals::Feed(an, tone, 10);
    an.FinishInterval(r);
    EXPECT_NEAR(an.DoseSum(), 10 * std::pow(10.0, r.levelA.eqs * 0.1), an.DoseSum() * 1e-12);
    EXPECT_NEAR(r.projectedDose, 100.0 * std::pow(10.0, (r.avgLevel - 90.0f) * 0.1), r.projectedDose * 1e-6);
}

// After 97 dB, a reset and silence, the new run has no dose: nothing of the
// loud run is counted in it.
TEST(Dose, AResetLeavesNoDoseOfThePreviousRun)
{
    CLevelAnalyzer an;
    an.SetCalibration(20.0f);
    signals::Tone tone(1000.0, 10000.0);  // A about 97 dB
    IntervalRecord r{};
    signals::Feed(an, tone, 100);
    an.FinishInterval(r);
    ASSERT_NEAR(r.levelA.eqs, 97.0, 0.1);
    an.Reset();
    for (int i = 1; i <= 5; ++i) {
        signals::FeedSilence(an, 10);
        an.FinishInterval(r);
        EXPECT_EQ(an.DoseSum(), 0.0) << "interval " << i;
        EXPECT_NEAR(r.avgLevel, 16.61 * std::log10(0.00005 / (10 * i)), 1e-3) << "interval " << i;
        EXPECT_LT(r.dose, 1e-9f);
        EXPECT_LT(r.projectedDose, 1e-6f);
    }
}

}  // namespace
