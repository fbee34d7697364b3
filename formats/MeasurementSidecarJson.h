#pragma once

#include "storage/CalibrationRecord.h"

#include <optional>
#include <string>

namespace formats {

class JsonValue;
class JsonWriter;

// The calibrator checks made around a measurement's tests, as its sidecar
// keeps them: {"checks":{"before":ENTRY,"after":ENTRY},"drift":0.62,
// "drifted":true,"mostDrift":0.5}; drift (after's difference less before's)
// only when both were read, drifted when it is more than kMostDrift either
// way.
struct MeasurementChecks {
    static constexpr double kMostDrift = 0.5;
    std::optional<CalibrationEntry> before, after;

    bool Empty() const { return !before && !after; }
    std::optional<double> Drift() const;
    bool Drifted() const;
};

void WriteMeasurementChecks(JsonWriter& json, const MeasurementChecks& checks);
std::string MeasurementChecksJson(const MeasurementChecks& checks);
// A measurement's JSON object (MeasurementJson) with the checks as its
// last member, "calibratorChecks".
std::string WithCalibratorChecks(std::string measurementJson, const MeasurementChecks& checks);
// Lines for a listing: each check, and the drift.
std::string MeasurementChecksListing(const MeasurementChecks& checks);
std::optional<MeasurementChecks> ParseMeasurementChecks(const std::string& text, std::string& error);
// The checks of a parsed sidecar document.
std::optional<MeasurementChecks> ParseMeasurementChecks(const JsonValue& document, std::string& error);

// The checks in the sidecar of a measurement file, the rest of the sidecar
// (events, spans, test clocks) kept as it is; a sidecar left with nothing
// is removed, a damaged one is left alone and the write fails.
bool WriteMeasurementChecks(const std::string& measurementPath, const MeasurementChecks& checks, std::string& error);
// What the sidecar beside it holds; empty when there is none, nothing
// (with the reason) when it cannot be read.
std::optional<MeasurementChecks> ReadMeasurementChecks(const std::string& measurementPath, std::string& error);

}  // namespace formats
