// A test started in steady low-frequency sound reads it steady: the run
// analyzer takes over the filters that heard the sound while the meter
// only monitored it.
#include "meter/AcquisitionLoop.h"
#include "meter/MeterCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

void Tone(std::int16_t* samples, double hz, long& n)
{
    for (int i = 0; i < kChunkSamples; ++i, ++n)
        samples[i] =
            static_cast<std::int16_t>(std::lround(20000.0 * std::sin(2.0 * std::numbers::pi * hz * n / 44100.0)));
}

class StartDuringSound : public ::testing::TestWithParam<double> {};

TEST_P(StartDuringSound, TheFirstIntervalAndThePeaksReadTheSteadyTone)
{
    const double hz = GetParam();
    CMeterCore core;
    core.SetCalibration(42.8f);
    long n = 0;
    for (int chunk = 0; chunk < 50; ++chunk) {  // the monitor hears 5 s
        Tone(core.m_samples, hz, n);
        acquisition::MonitorChunk(core);
    }
    IntervalRecord steady{};
    core.m_monitorAnalyzer.FinishInterval(steady);  // no block: only the averages matter here
    const float steadyF = core.m_monitorAnalyzer.FastLevel(CLevelAnalyzer::Path::A);
    core.RestartRun();
    const std::uint32_t generation = core.m_runGeneration.load();
    for (int chunk = 0; chunk < 20; ++chunk) {
        Tone(core.m_samples, hz, n);
        ASSERT_TRUE(acquisition::RecordChunk(core, generation));
    }
    IntervalRecord* newest = core.TakeIntervals();
    const IntervalRecord* first = newest;
    while (first->next)
        first = first->next;
    // 20000 counts at 42.8 dB: the Z level of the tone's mean square. A
    // restart that zeroed the filters would read several dB high here, and
    // tens of dB in the A peak.
    const double z = 10.0 * std::log10(20000.0 * 20000.0 / 2.0) + 42.8;
    EXPECT_NEAR(first->levelZ.eqs, z, 0.15);
    EXPECT_NEAR(first->levelA.eqs, newest->levelA.eqs, 0.2);
    EXPECT_NEAR(first->levelA.F, steadyF, 0.25);
    EXPECT_NEAR(newest->levelZ.pk, z + 3.01, 0.2);
    EXPECT_NEAR(newest->levelC.pk - newest->levelC.eq, 3.01, 0.3);
    EXPECT_NEAR(newest->levelA.pk - newest->levelA.eq, 3.01, 0.6);
    // The latest interval's extremes, as the page's state tells them.
    IntervalMaxima m;
    ASSERT_TRUE(core.LatestMaxima(m));
    EXPECT_EQ(m.LCpeak, newest->levelC.pks);
    EXPECT_EQ(m.LZpeak, newest->levelZ.pks);
    EXPECT_GE(m.LAFmax, newest->levelA.F);
    EXPECT_LE(m.LAFmin, newest->levelA.F);
    CMeterCore::FreeIntervals(newest);
}

TEST(LatestMaxima, NoneBeforeTheFirstInterval)
{
    CMeterCore core;
    IntervalMaxima m;
    EXPECT_FALSE(core.LatestMaxima(m));
    acquisition::MonitorChunk(core);
    EXPECT_TRUE(core.LatestMaxima(m));
}

INSTANTIATE_TEST_SUITE_P(Meter, StartDuringSound, ::testing::Values(10.0, 31.6, 63.0, 1000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param * 10)) + "dHz"; });

}  // namespace
