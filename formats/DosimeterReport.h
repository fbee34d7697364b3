#pragma once

#include "analysis/Dosimeter.h"

#include <string>
#include <vector>

namespace formats {

class JsonWriter;

// A dosimeter's rule and figures as one JSON object: name, criterion,
// threshold (null for none), exchangeRate, weighting, hours, upperLevel, dose,
// projectedDose, Lavg, TWA, LEX8h (null but for 3 dB rules), exposure_Pa2h,
// ULT_s, peaks135, peaks137, peaks140. A level with nothing counted is null.
void DosimeterJson(JsonWriter& j, const CDosimeter& d);
// "dosimeters": [...] of each.
void DosimetersJson(JsonWriter& j, const std::vector<CDosimeter>& all);
// The summary's lines of dosimeter `number` (1 to 4): its rule, then its
// figures, two-space indented as tvk7-analyze's summary is.
std::string DosimeterText(int number, const CDosimeter& d);

}  // namespace formats
