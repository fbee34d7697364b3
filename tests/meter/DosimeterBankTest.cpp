// The meter's four dosimeters follow the intervals the view takes; a rule
// chosen during a run waits for the run's next start.
#include "meter/AcquisitionLoop.h"
#include "meter/MeterCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

void Tone(std::int16_t* samples, long& n)
{
    for (int i = 0; i < kChunkSamples; ++i, ++n)
        samples[i] =
            static_cast<std::int16_t>(std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * n / 44100.0)));
}

DosimeterRule Rule(const char* spec)
{
    std::string error;
    return DosimeterRule::Parse(spec, error).value();
}

TEST(DosimeterBank, FourDosimetersHearEveryRecordedIntervalAndTheFirstIsTheRunsOwn)
{
    CMeterCore core;
    core.SetDoseParameters(90.0f, 70.0f, 4);
    core.SetCalibration(42.8f);
    core.RestartRun();
    const std::uint32_t generation = core.m_runGeneration.load();
    long n = 0;
    for (int chunk = 0; chunk < 30; ++chunk) {
        Tone(core.m_samples, n);
        ASSERT_TRUE(acquisition::RecordChunk(core, generation));
    }
    // Counted when taken, as the view takes them for the data file.
    for (const CDosimeter& d : core.Dosimeters())
        EXPECT_EQ(d.Intervals(), 0);
    IntervalRecord* newest = core.TakeIntervals();
    ASSERT_NE(newest, nullptr);
    std::vector<CDosimeter> all = core.Dosimeters();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].Rule().name, "meter");
    EXPECT_EQ(all[0].Rule().criterion, 90.0);
    EXPECT_EQ(all[0].Rule().threshold, 70.0);
    EXPECT_EQ(all[0].Rule().exchangeRate, 4);
    EXPECT_EQ(all[1].Rule().name, "osha-pel");
    EXPECT_EQ(all[2].Rule().name, "niosh");
    EXPECT_EQ(all[3].Rule().name, "iso");
    for (const CDosimeter& d : all)
        EXPECT_EQ(d.Intervals(), 30) << d.Rule().name;
    // The first dosimeter counts as the run analyzer's dose does, within
    // the analyzer's rounded level factor for 4 dB (13.288 for 13.2877).
    EXPECT_NEAR(all[0].Read().dose, newest->dose, newest->dose * 5e-4);
    EXPECT_NEAR(all[0].Read().Lavg, newest->avgLevel, 0.01);
    CMeterCore::FreeIntervals(newest);
}

TEST(DosimeterBank, AChoiceDuringARunWaitsForTheNextStart)
{
    CMeterCore core;
    core.SetCalibration(42.8f);
    // Before the first interval a choice holds at once.
    core.ChooseDosimeters({Rule("acgih"), Rule("osha-hc"), Rule("custom:criterion=80")});
    EXPECT_EQ(core.Dosimeters()[1].Rule().name, "acgih");
    const std::uint32_t generation = core.m_runGeneration.load();
    long n = 0;
    Tone(core.m_samples, n);
    ASSERT_TRUE(acquisition::RecordChunk(core, generation));
    CMeterCore::FreeIntervals(core.TakeIntervals());
    core.ChooseDosimeters({Rule("iso"), Rule("iso"), Rule("iso")});
    EXPECT_EQ(core.Dosimeters()[1].Rule().name, "acgih");
    EXPECT_EQ(core.Dosimeters()[1].Intervals(), 1);
    EXPECT_EQ(core.ChosenDosimeters()[0].name, "iso");
    core.RestartRun();
    for (const CDosimeter& d : core.Dosimeters())
        EXPECT_EQ(d.Intervals(), 0);
    EXPECT_EQ(core.Dosimeters()[1].Rule().name, "iso");
    EXPECT_EQ(core.Dosimeters()[3].Rule().name, "iso");
    // What a restart drops is counted nowhere.
    Tone(core.m_samples, n);
    ASSERT_TRUE(acquisition::RecordChunk(core, core.m_runGeneration.load()));
    core.RestartRun();
    EXPECT_EQ(core.Dosimeters()[0].Intervals(), 0);
}

}  // namespace
