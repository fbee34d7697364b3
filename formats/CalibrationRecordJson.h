#pragma once

#include "storage/CalibrationRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

class JsonValue;
class JsonWriter;

// An entry of the calibration record as one JSON object:
// {"time":"2027-01-03T15:04:05Z","kind":"check","input":0,"inputName":"JX7M",
//  "calibrator":94,"reading":94.2,"difference":0.2,"constantBefore":42.8,
//  "constantAfter":42.8,"background":41.5}; reading, difference and
// background only when known.
void WriteCalibrationEntry(JsonWriter& json, const CalibrationEntry& entry);
std::string CalibrationEntryLine(const CalibrationEntry& entry);
std::optional<CalibrationEntry> ParseCalibrationEntry(const JsonValue& value, std::string& error);

// Appends the entry to the record at devicePath.
bool AppendCalibrationEntry(const std::string& devicePath, const CalibrationEntry& entry, std::string& error);

// The record's entries in order; lines that do not read as an entry are
// counted in `skipped` and left out.
struct CalibrationRecordRead {
    std::vector<CalibrationEntry> entries;
    int skipped = 0;
};
std::optional<CalibrationRecordRead> ReadCalibrationRecord(const std::string& devicePath, std::string& error);

// "2027-01-03T15:04:05Z" and back.
std::string UtcTimeText(std::int64_t seconds);
std::optional<std::int64_t> ParseUtcTime(std::string_view text);

}  // namespace formats
