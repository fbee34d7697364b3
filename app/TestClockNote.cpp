/*
 * Turns a moment into a test's clock entry and keeps that entry in the measurement's sidecar, one
 * for each test number.
 */
#include "app/TestClockNote.h"

#include <algorithm>
#include <ctime>

namespace testclocknote {

formats::TestClock At(std::int32_t test, std::chrono::system_clock::time_point now)
{
    formats::TestClock clock;
    clock.test = test;
    clock.startUnixMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // Seconds east of UTC, so a local time two hours ahead gives 7200.
    clock.utcOffset_s = static_cast<std::int32_t>(local.tm_gmtoff);
    return clock;
}

bool Note(const std::string& dataPath, const formats::TestClock& clock, std::string& error)
{
    return formats::UpdateSidecar(
        dataPath,
        [&clock](formats::MeasurementSidecarData& data) {
            // Erasing first keeps a repeated test number from having two clocks; the new one goes
            // to the end of the list.
            std::erase_if(data.tests, [&clock](const formats::TestClock& t) { return t.test == clock.test; });
            data.tests.push_back(clock);
        },
        error);
}

}  // namespace testclocknote
