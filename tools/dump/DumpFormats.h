#pragma once

#include <string>

struct MeasurementFile;
struct PersistedSettings;
namespace settingsfile {
struct ReadReport;
}

// The three forms tvkdump prints: a readable listing, CSV, JSON.
namespace dumpformats {

std::string MeasurementListing(const MeasurementFile& file);
// One row per interval: the test number, then the level columns.
std::string MeasurementCsv(const MeasurementFile& file);
std::string MeasurementJson(const MeasurementFile& file);

std::string SettingsListing(const PersistedSettings& s, const settingsfile::ReadReport& report);
std::string SettingsJson(const PersistedSettings& s, const settingsfile::ReadReport& report);

std::string JsonString(const std::string& utf8);

}  // namespace dumpformats
