#pragma once

#include <cstdint>
#include <string>

struct IntervalRecord;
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

// Pieces of the listing and the JSON, for those that write them item by
// item: a name in quotes, the column line of a test, one interval's row
// and one interval's JSON object.
std::string ListingName(const std::string& text);
inline constexpr const char* kListingColumns = "  interval   LAF    LAS   LAeq  LAeqs   LApk   LCpk   LZeq    dose %\n";
std::string ListingRow(std::int64_t interval, const IntervalRecord& record);
std::string IntervalJson(const IntervalRecord& record);

std::string SettingsListing(const PersistedSettings& s, const settingsfile::ReadReport& report);
std::string SettingsJson(const PersistedSettings& s, const settingsfile::ReadReport& report);

}  // namespace formats
