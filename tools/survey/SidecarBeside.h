#pragma once

#include "formats/MeasurementSidecarData.h"

#include <optional>
#include <string>

namespace survey {

// The sidecar beside a measurement file named by its host path: empty data
// when there is none (or the file is a stream), nothing with the reason
// when it cannot be read or is damaged.
std::optional<formats::MeasurementSidecarData> SidecarBeside(const std::string& path, std::string& error);

}  // namespace survey
