/*
 * Checks a noise dosimeter and the text rules that configure it against values worked out
 * independently of the class. A spec string is parsed into a rule, a dosimeter is built on that
 * rule, synthetic 100 ms records are added one at a time, and the accumulated figures are read
 * back. Reading does not end a run, so several figures are taken from the same dosimeter in turn.
 * The last tests leave the dosimeter aside and check the parser alone: preset values, key
 * overrides, the round trip through text, and the reason given for a refused spec.
 */
#include "analysis/Dosimeter.h"
#include "analysis/IntervalRecord.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr std::int64_t kPerHour = 36000;  // 100 ms intervals

// Slow, fast and interval Leq get the same level, so a test's result does not depend on which of
// them its rule reads. The C peak of 100 dB stays under the lowest peak limit of 135 dB, so these
// records add nothing to the peak counts.
IntervalRecord At(float level)
{
    IntervalRecord r{};
    r.levelA.S = r.levelA.F = r.levelA.eqs = level;
    r.levelC.pks = 100.0f;
    return r;
}

void Feed(CDosimeter& d, float level, double hours)
{
    const IntervalRecord r = At(level);
    // Rounding keeps a product that lands just under a whole number from losing an interval; 8 h
    // gives 288000 records.
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(std::llround(hours * kPerHour)); ++i)
        d.Add(r);
}

// A spec that fails to parse is reported with its error text, and a default rule is returned so
// that the test runs on without reading an empty optional. The check is an EXPECT because a gtest
// ASSERT cannot be used in a function that returns a value.
DosimeterRule Rule(const char* spec)
{
    std::string error;
    std::optional<DosimeterRule> r = DosimeterRule::Parse(spec, error);
    EXPECT_TRUE(r) << error;
    return r.value_or(DosimeterRule{});
}

// Worked by hand: the allowed time at L is T = criterion time / 2^((L - criterion) / rate),
// the dose the hours spent over the hours allowed.
struct DoseCase {
    const char* spec;
    float level;
    double hours;
    double dose;  // percent
};

class DoseOfASteadyLevel : public ::testing::TestWithParam<DoseCase> {};

TEST_P(DoseOfASteadyLevel, IsTheTimeSpentOverTheTimeAllowed)
{
    const DoseCase& c = GetParam();
    // The rule is kept because its criterion time enters the projection below: for the custom 4 h
    // rule, 94 dB is one exchange rate over 90, so 2 h are allowed, 2 h spent give 100 %, and the
    // projected dose is 100 * 4 / 2 = 200 %.
    const DosimeterRule rule = Rule(c.spec);
    CDosimeter d(rule);
    Feed(d, c.level, c.hours);
    CDosimeter::Figures f = d.Read();
    EXPECT_NEAR(f.dose, c.dose, 1e-6);
    EXPECT_NEAR(f.hours, c.hours, 1e-9);
    // The run's rate of dose kept up for the criterion time.
    EXPECT_NEAR(f.projectedDose, c.dose * rule.hours / c.hours, 1e-6);
    // A steady level averages to itself.
    EXPECT_NEAR(f.Lavg, c.level, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Dosimeter, DoseOfASteadyLevel,
                         ::testing::Values(DoseCase{"osha-pel", 90.0f, 8.0, 100.0},
                                           DoseCase{"osha-pel", 95.0f, 4.0, 100.0},
                                           DoseCase{"osha-pel", 100.0f, 2.0, 100.0},
                                           DoseCase{"osha-pel", 95.0f, 8.0, 200.0},
                                           DoseCase{"osha-hc", 85.0f, 8.0, 50.0}, DoseCase{"niosh", 85.0f, 8.0, 100.0},
                                           DoseCase{"niosh", 88.0f, 4.0, 100.0}, DoseCase{"niosh", 94.0f, 1.0, 100.0},
                                           DoseCase{"acgih", 82.0f, 8.0, 50.0}, DoseCase{"iso", 85.0f, 8.0, 100.0},
                                           DoseCase{"custom:criterion=90,exchange=4,hours=4", 94.0f, 2.0, 100.0},
                                           DoseCase{"custom:criterion=80,exchange=6,threshold=none", 86.0f, 1.0, 25.0}),
                         [](const auto& info) {
                             // The hours are needed in the name: osha-pel at 95 dB occurs with
                             // both 4 h and 8 h, and gtest requires unique names within a suite.
                             return TextName(info.param.spec) + "_" + NumberName(info.param.level, "dB") + "_" +
                                 NumberName(info.param.hours, "h");
                         });

// 29 CFR 1910.95 Appendix A: the 8-hour TWA of a dose, at 5 dB exchange.
TEST(Dosimeter, OshaTableOfDoseAndTimeWeightedAverage)
{
    // The TWA moves 5 dB for each doubling of the dose from 90 dB at 100 %: 50 % gives 85 and 400
    // % gives 100. The table needs osha-hc with its 80 dB threshold, since osha-pel would leave
    // out the 85 dB row.
    const struct {
        float level;
        double dose, twa;
    } table[] = {{90.0f, 100.0, 90.0}, {85.0f, 50.0, 85.0}, {95.0f, 200.0, 95.0}, {100.0f, 400.0, 100.0}};
    for (const auto& row : table) {
        CDosimeter d(Rule("osha-hc"));
        Feed(d, row.level, 8.0);
        CDosimeter::Figures f = d.Read();
        EXPECT_NEAR(f.dose, row.dose, 1e-6) << row.level;
        EXPECT_NEAR(f.TWA, row.twa, 1e-6) << row.level;
        EXPECT_TRUE(std::isnan(f.LEX8h)) << "no daily exposure level for a 5 dB rule";
    }
    // Half a day at 95 dB is 100 %, a TWA of 90 dB, while the run's own average is 95.
    CDosimeter d(Rule("osha-pel"));
    Feed(d, 95.0f, 4.0);
    EXPECT_NEAR(d.Read().TWA, 90.0, 1e-6);
    EXPECT_NEAR(d.Read().Lavg, 95.0, 1e-6);
}

// LEX,8h = 10 lg((1/8 h) · Σ T_i 10^(L_i/10)), summed here by hand.
TEST(Dosimeter, DailyExposureLevelIsTheEnergyOfTheDaySpreadOverEightHours)
{
    CDosimeter half(Rule("iso"));
    Feed(half, 88.0f, 4.0);
    EXPECT_NEAR(half.Read().LEX8h, 88.0 + 10.0 * std::log10(0.5), 1e-6);
    // Halving the time lowers the level by 3.0103 dB, not 3, so the result is 84.9897 and the
    // tolerance has to exceed 0.0103.
    EXPECT_NEAR(half.Read().LEX8h, 85.0, 0.011);

    CDosimeter mixed(Rule("iso"));
    Feed(mixed, 90.0f, 2.0);
    Feed(mixed, 80.0f, 5.0);
    Feed(mixed, 60.0f, 1.0);
    // The sum is 2.501e9, which spread over 8 h gives about 84.95 dB. Even the 60 dB hour belongs
    // in it, as the iso rule has no threshold.
    const double energy = 2.0 * std::pow(10.0, 9.0) + 5.0 * std::pow(10.0, 8.0) + 1.0 * std::pow(10.0, 6.0);
    CDosimeter::Figures f = mixed.Read();
    EXPECT_NEAR(f.LEX8h, 10.0 * std::log10(energy / 8.0), 1e-6);
    // With no threshold, over 8 hours, the 3 dB dose follows the same energy
    // within the difference of 2^(1/3) and 10^(0.1).
    EXPECT_NEAR(f.Lavg, f.LEX8h, 0.1);
    // The exposure in Pa²h is the same energy, re (20 µPa)².
    EXPECT_NEAR(f.exposurePa2h, 4e-10 * energy, 1e-9);
}

TEST(Dosimeter, ExposureOfEightHoursAt85DbAndOneHourAtOnePascal)
{
    CDosimeter day(Rule("niosh"));
    Feed(day, 85.0f, 8.0);
    // 4e-10 is (20 µPa)², which turns a level's energy ratio into Pa².
    EXPECT_NEAR(day.Read().exposurePa2h, 8.0 * 4e-10 * std::pow(10.0, 8.5), 1e-9);
    EXPECT_NEAR(day.Read().exposurePa2h, 1.0119, 1e-4);
    // 1 Pa² is 10 lg(1 / (20 µPa)²) = 93.98 dB.
    CDosimeter hour(Rule("osha-pel"));
    // Records hold levels as float, which near 94 dB can be off by about 4e-6 dB, or nearly one
    // part in a million of energy; hence the wider tolerance than above.
    Feed(hour, static_cast<float>(10.0 * std::log10(1.0 / 4e-10)), 1.0);
    EXPECT_NEAR(hour.Read().exposurePa2h, 1.0, 1e-6);
}

TEST(Dosimeter, TheThresholdCutsQuietIntervalsFromTheDoseNotFromTheExposure)
{
    // OSHA PEL: 2 h at 95 dB (4 h allowed) and 6 h at 85 dB, below its 90 dB threshold.
    CDosimeter pel(Rule("osha-pel"));
    Feed(pel, 95.0f, 2.0);
    Feed(pel, 85.0f, 6.0);
    EXPECT_NEAR(pel.Read().dose, 50.0, 1e-6);
    // OSHA HC counts the 85 dB too: 6 h of the 16 h allowed.
    CDosimeter hc(Rule("osha-hc"));
    Feed(hc, 95.0f, 2.0);
    Feed(hc, 85.0f, 6.0);
    EXPECT_NEAR(hc.Read().dose, 50.0 + 37.5, 1e-6);
    const double energy = 2.0 * std::pow(10.0, 9.5) + 6.0 * std::pow(10.0, 8.5);
    // Both levels enter the exposure although the 85 dB hours gave osha-pel no dose.
    EXPECT_NEAR(pel.Read().exposurePa2h, 4e-10 * energy, 1e-9);
    // Nothing at or above the threshold: no dose, no average.
    CDosimeter quiet(Rule("osha-pel"));
    Feed(quiet, 89.9f, 1.0);
    EXPECT_EQ(quiet.Read().dose, 0.0);
    EXPECT_TRUE(std::isnan(quiet.Read().Lavg));
    EXPECT_TRUE(std::isnan(quiet.Read().TWA));
    // At the threshold counts.
    CDosimeter edge(Rule("osha-pel"));
    Feed(edge, 90.0f, 1.0);
    EXPECT_NEAR(edge.Read().dose, 12.5, 1e-6);
}

TEST(Dosimeter, TheRuleChoosesTheLevelOfEachInterval)
{
    IntervalRecord r{};
    // Three different values, so the level returned shows which field was read.
    r.levelA.S = 91.0f;
    r.levelA.F = 92.0f;
    r.levelA.eqs = 93.0f;
    EXPECT_EQ(CDosimeter(Rule("osha-pel")).LevelOf(r), 91.0);
    EXPECT_EQ(CDosimeter(Rule("niosh:weighting=fast")).LevelOf(r), 92.0);
    EXPECT_EQ(CDosimeter(Rule("iso")).LevelOf(r), 93.0);
}

TEST(Dosimeter, UpperLevelTimeAndPeakCounts)
{
    CDosimeter d(Rule("niosh"));
    IntervalRecord loud = At(116.0f);
    for (int i = 0; i < 25; ++i)
        d.Add(loud);
    d.Add(At(115.0f));  // at the upper level, not above it
    // A peak counts for every limit it exceeds, so 150 dB appears in all three counts. 137.0
    // counts above 135 but not above 137, because the comparison is strict.
    const float peaks[] = {134.9f, 135.5f, 137.0f, 137.2f, 140.1f, 150.0f, 120.0f};
    for (float pk : peaks) {
        // 70 dB keeps the clicks out of the upper level time.
        IntervalRecord click = At(70.0f);
        click.levelC.pks = pk;
        d.Add(click);
    }
    CDosimeter::Figures f = d.Read();
    EXPECT_NEAR(f.ULTSeconds, 2.5, 1e-9);
    EXPECT_EQ(f.peaks[0], 5);  // above 135
    EXPECT_EQ(f.peaks[1], 3);  // above 137
    EXPECT_EQ(f.peaks[2], 2);  // above 140
    // Clearing drops the counts and intervals but keeps the rule, so the same object can start
    // another run.
    d.Clear();
    EXPECT_EQ(d.Read().peaks[0], 0);
    EXPECT_EQ(d.Intervals(), 0);
    EXPECT_EQ(d.Rule().name, "niosh");
    // Another upper level counts above it.
    CDosimeter lower(Rule("niosh:ult=100"));
    lower.Add(At(105.0f));
    lower.Add(At(99.0f));
    EXPECT_NEAR(lower.Read().ULTSeconds, 0.1, 1e-12);
}

TEST(DosimeterRule, PresetsHoldTheirStandardsValues)
{
    const DosimeterRule pel = Rule("osha-pel");
    EXPECT_EQ(pel.criterion, 90.0);
    EXPECT_EQ(pel.threshold, 90.0);
    EXPECT_EQ(pel.exchangeRate, 5);
    EXPECT_EQ(pel.weighting, DosimeterRule::Weighting::slow);
    EXPECT_EQ(Rule("osha-hc").threshold, 80.0);
    EXPECT_EQ(Rule("niosh").exchangeRate, 3);
    EXPECT_EQ(Rule("acgih").criterion, 85.0);
    const DosimeterRule iso = Rule("iso");
    EXPECT_FALSE(iso.threshold.has_value());
    EXPECT_EQ(iso.weighting, DosimeterRule::Weighting::leq);
    for (const DosimeterRule& r : DosimeterRule::Presets())
        EXPECT_EQ(r.hours, 8.0) << r.name;
}

TEST(DosimeterRule, KeysChangeAPresetAndTheSpecReadsBack)
{
    const DosimeterRule r = Rule("custom:criterion=85,threshold=none,exchange=6,weighting=fast,hours=10.5,ult=120");
    EXPECT_EQ(r.criterion, 85.0);
    EXPECT_FALSE(r.threshold);
    EXPECT_EQ(r.exchangeRate, 6);
    EXPECT_EQ(r.weighting, DosimeterRule::Weighting::fast);
    EXPECT_EQ(r.hours, 10.5);
    EXPECT_EQ(r.upperLevel, 120.0);
    EXPECT_EQ(r.Spec(), "custom:criterion=85,threshold=none,exchange=6,weighting=fast,hours=10.5,ult=120");
    // Equality after the round trip shows that the printed spec carries everything needed to
    // rebuild a preset.
    for (const DosimeterRule& p : DosimeterRule::Presets())
        EXPECT_EQ(Rule(p.Spec().c_str()), p) << p.Spec();
    const DosimeterRule pel = Rule("osha-pel:threshold=80");
    EXPECT_EQ(pel.name, "osha-pel");
    EXPECT_EQ(pel.threshold, 80.0);
    EXPECT_EQ(pel.criterion, 90.0);
}

struct BadSpec {
    // says is a fragment the error text must contain, not the whole message.
    const char* spec;
    const char* says;
};

class BadDosimeterSpec : public ::testing::TestWithParam<BadSpec> {};

TEST_P(BadDosimeterSpec, IsRefusedWithItsReason)
{
    std::string error;
    EXPECT_FALSE(DosimeterRule::Parse(GetParam().spec, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

// Numeric cases sit just outside their limits, such as 59.9 and 141 for 60 to 140. The value 1e2
// would be in range as 100 but is refused for its notation.
INSTANTIATE_TEST_SUITE_P(
    DosimeterRule, BadDosimeterSpec,
    ::testing::Values(BadSpec{"osha", "no such dosimeter"}, BadSpec{"", "no such dosimeter"},
                      BadSpec{"custom:criterion=59.9", "60 to 140"}, BadSpec{"custom:criterion=141", "60 to 140"},
                      BadSpec{"niosh:threshold=39", "none or 40 to 140"}, BadSpec{"niosh:exchange=7", "3, 4, 5 or 6"},
                      BadSpec{"niosh:exchange=3.5", "3, 4, 5 or 6"},
                      BadSpec{"niosh:weighting=impulse", "slow, fast or leq"}, BadSpec{"niosh:hours=0", "up to 24"},
                      BadSpec{"niosh:hours=25", "up to 24"}, BadSpec{"niosh:ult=79", "80 to 150"},
                      BadSpec{"niosh:criterion=1e2", "not a decimal"}, BadSpec{"niosh:criterion=nan", "not a decimal"},
                      BadSpec{"niosh:colour=red", "unknown key"}, BadSpec{"niosh:criterion", "no key=value"},
                      BadSpec{"niosh:", "no key=value"}),
    [](const auto& info) { return TextName(info.param.spec); });

}  // namespace
