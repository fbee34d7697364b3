#pragma once

#include "formats/MeasurementReport.h"

#include <filesystem>
#include <optional>
#include <string>

// What a report reads besides the measurement, from host files: the
// sidecar beside it and a settings file.
namespace formats {

// The sidecar beside a measurement file on the host (NAME.json): empty data
// when there is none, nothing with the reason when it cannot be read or is
// damaged.
std::optional<MeasurementSidecarData> ReadSidecarBeside(const std::filesystem::path& measurement, std::string& error);

// A settings file, named in the report as `shownAs`. Nothing with the
// reason when it cannot be read or is no settings file; a damaged one is
// given with its damage in `read` (the report says so).
std::optional<InstrumentSettings> ReadInstrumentSettings(const std::filesystem::path& file, const std::string& shownAs,
                                                         std::string& error);

}  // namespace formats
