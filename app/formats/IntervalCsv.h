#pragma once

#include <string>

struct IntervalRecord;

// The level columns of one interval, shared by every CSV the tools write:
// the three level groups, the dose figures, then the four band arrays,
// 8 kHz first. Floats use %.9g, which restores the exact single value.
namespace formats {

std::string LevelHeader();
std::string LevelValues(const IntervalRecord& record);
std::string FormatFloat(float v);

}  // namespace formats
