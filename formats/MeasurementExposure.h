#pragma once

#include "analysis/DosimeterRule.h"

#include <string>
#include <vector>

struct MeasurementFile;

// Each test of a measurement file through the dosimeters of `rules`,
// recomputed from its stored intervals: a readable listing, or JSON
// ({"tests": [{"test", "job", "area", "intervals", "dosimeters": [...]}]}).
namespace formats {

std::string ExposureListing(const MeasurementFile& file, const std::vector<DosimeterRule>& rules);
std::string ExposureJson(const MeasurementFile& file, const std::vector<DosimeterRule>& rules);

}  // namespace formats
