#pragma once

#include "formats/MeasurementReport.h"

#include <filesystem>
#include <optional>
#include <string>

// What a report reads besides the measurement and its sidecar, from host
// files: a settings file.
namespace formats {

// A settings file, named in the report as `shownAs`. Nothing with the
// reason when it cannot be read or is no settings file; a damaged one is
// given with its damage in `read` (the report says so).
std::optional<InstrumentSettings> ReadInstrumentSettings(const std::filesystem::path& file, const std::string& shownAs,
                                                         std::string& error);

}  // namespace formats
