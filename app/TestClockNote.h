#pragma once

#include "formats/MeasurementSidecarData.h"

#include <chrono>
#include <cstdint>
#include <string>

// When a test started, as its measurement's sidecar keeps it, so that its
// periods can be aligned to the clock the meter showed then.
namespace testclocknote {

// UTC milliseconds of `now` and the local clock's offset from UTC at that
// moment (daylight saving time included).
formats::TestClock At(std::int32_t test, std::chrono::system_clock::time_point now);

// Into the sidecar beside the data file, in place of a clock already kept
// for that test number; the rest of the sidecar stays as it is.
bool Note(const std::string& dataPath, const formats::TestClock& clock, std::string& error);

}  // namespace testclocknote
