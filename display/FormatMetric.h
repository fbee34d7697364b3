#pragma once

#include <string>

struct IntervalRecord;

// The text of one displayed level: the value of the code's field in the
// newest record ("%.1lf"; "0.0" while there is no record or the code names
// nothing), then a space when both are asked for, then the code's label.
// newest is null before the first interval.
std::string FormatMetric(const IntervalRecord* newest, unsigned code, bool withValue, bool withLabel);
