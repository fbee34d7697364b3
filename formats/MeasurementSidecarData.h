#pragma once

#include "analysis/ExcludedSpans.h"
#include "formats/MeasurementSidecarJson.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Everything the sidecar beside a measurement file keeps: the calibrator
// checks, when each test started, the events with their clips and the
// excluded spans. One JSON object; a reader keeps members it does not know.
namespace formats {

// When a test started: UTC milliseconds and the local clock's offset then,
// so that periods can be aligned to the meter's own clock.
struct TestClock {
    std::int32_t test = 0;
    std::int64_t startUnixMs = 0;
    std::int32_t utcOffset_s = 0;

    // The start's local time of day in seconds (0 to 86400): what the
    // test's periods align to.
    double LocalSecondsOfDay() const;
};

// One event of a test: what triggered it, when (from the test's start),
// its duration, its largest level and LAeq, and its clip: a WAV file
// beside the measurement ("" when none could be kept).
struct MeasurementEvent {
    std::int32_t test = 0;
    std::int32_t number = 0;  // from 1 within the measurement
    std::string trigger;      // "level", "peak" or "marker"
    std::string detail;       // for a reader: "LAF above 85.0 dB for 2.0 s", "LCpeak above 135.0 dB", "marker 3"
    double start_s = 0;
    double duration_s = 0;
    double maximum = 0;      // dB: the triggering level's largest value (LCpeak for peak, LAF for a marker)
    double LAeq = 0;         // over the event
    std::string clip;        // file name in the measurement's folder
    double clipStart_s = 0;  // where the clip starts, from the test's start
    double clipSeconds = 0;
};

struct ExcludedTestSpan {
    std::int32_t test = 0;
    ExcludedSpan span;
};

struct MeasurementSidecarData {
    MeasurementChecks checks;
    std::vector<TestClock> tests;
    std::vector<MeasurementEvent> events;
    std::vector<ExcludedTestSpan> excluded;
    std::string others;  // members of other writers, as JSON text of an object's members ("" when none)

    bool Empty() const;
    ExcludedSpans SpansOf(std::int32_t test) const;
    std::optional<TestClock> ClockOf(std::int32_t test) const;
};

std::string SidecarJson(const MeasurementSidecarData& data);
std::optional<MeasurementSidecarData> ParseSidecar(const std::string& text, std::string& error);

// The sidecar beside a measurement file: empty data when there is none,
// nothing with the reason when it cannot be read or is damaged.
std::optional<MeasurementSidecarData> ReadSidecar(const std::string& measurementPath, std::string& error);
// The same for a measurement file named by its host path, as the tools
// name them.
std::optional<MeasurementSidecarData> ReadSidecarBeside(const std::filesystem::path& measurement, std::string& error);
// Written whole through a renamed temporary file; removed when Empty().
bool WriteSidecar(const std::string& measurementPath, const MeasurementSidecarData& data, std::string& error);
// Reads, edits and writes the sidecar as one step against every other edit
// of this program, so that the meter's events and the page's spans and
// checks never undo one another.
bool UpdateSidecar(const std::string& measurementPath, const std::function<void(MeasurementSidecarData&)>& edit,
                   std::string& error);

// The sidecar and the clips it names removed, as when its measurement is
// emptied; a damaged sidecar goes without its clips, none is nothing to do.
bool RemoveSidecar(const std::string& measurementPath, std::string& error);

// A clip's file name: the measurement's name without ".tvk", "-event",
// the event's number in three digits, ".wav" ("Site 1-event007.wav").
std::string ClipName(const std::string& measurementPath, std::int32_t event);

// The sidecar and the clips it names, copied (or moved) beside `to` under
// `to`'s name, the clip names in the copy following. A clip that is missing
// is dropped from the copy's event (clip ""), never an error; a copy that
// fails leaves `to`'s old sidecar and clips as they were.
bool CarrySidecar(const std::string& from, const std::string& to, bool move, std::string& error);

}  // namespace formats
