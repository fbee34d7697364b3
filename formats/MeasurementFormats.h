#pragma once

#include <string>

struct MeasurementFile;
struct PersistedSettings;
namespace settingsfile {
struct ReadReport;
}

// The forms a measurement or settings file is shown in: a readable
// listing, CSV, JSON. tvkdump prints them; the web page downloads the CSV.
namespace formats {

std::string MeasurementListing(const MeasurementFile& file);
// The table of IntervalCsv.h: a header line, then one row per interval
// with its test number, job and area.
std::string MeasurementCsv(const MeasurementFile& file);
std::string MeasurementJson(const MeasurementFile& file);

std::string SettingsListing(const PersistedSettings& s, const settingsfile::ReadReport& report);
std::string SettingsJson(const PersistedSettings& s, const settingsfile::ReadReport& report);

}  // namespace formats
