// The clock a test's periods align to, from the start kept beside its file.
#include "formats/MeasurementSidecarData.h"

#include <gtest/gtest.h>

namespace {

TEST(TestClock, TheStartsLocalTimeOfDay)
{
    const struct {
        std::int64_t startUnixMs;
        std::int32_t utcOffset_s;
        double seconds;
    } cases[] = {
        {1798993795000, 3600, 17 * 3600 + 29 * 60 + 55},  // 2027-01-03 16:29:55 UTC at UTC+1
        {1798993795250, 0, 16 * 3600 + 29 * 60 + 55.25},
        {1798934400000, -5 * 3600, 19 * 3600},  // midnight UTC is 19:00 the day before at UTC-5
        {0, -1800, 86400 - 1800},
        {1798993795000, 14 * 3600, 6 * 3600 + 29 * 60 + 55},  // past midnight the next day
    };
    for (const auto& c : cases) {
        formats::TestClock clock;
        clock.test = 1;
        clock.startUnixMs = c.startUnixMs;
        clock.utcOffset_s = c.utcOffset_s;
        EXPECT_NEAR(clock.LocalSecondsOfDay(), c.seconds, 1e-6) << c.startUnixMs << " " << c.utcOffset_s;
    }
}

}  // namespace
