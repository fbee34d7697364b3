#pragma once

#include <string_view>

struct IntervalRecord;

// One displayed level, as the settings store it and the metric picker makes
// it. The numbers are stored values and never change: within a weighting
// F, S, I, then the two peaks (pks, pk for A and C, but pk, pks for Z),
// then eqs before eq; 22 to 30 the run band Leqs and 31 to 39 the interval
// band Leqs, 31.5 Hz first.
using MetricCode = unsigned;

namespace metric {
constexpr MetricCode LAF = 1, LAS = 2, LAI = 3, LApks = 4, LApk = 5, LAeqs = 6, LAeq = 7;
constexpr MetricCode LCF = 8, LCS = 9, LCI = 10, LCpks = 11, LCpk = 12, LCeqs = 13, LCeq = 14;
constexpr MetricCode LZF = 15, LZS = 16, LZI = 17, LZpk = 18, LZpks = 19, LZeqs = 20, LZeq = 21;
constexpr MetricCode kFirstRunBand = 22;       // bandEq, 31.5 Hz
constexpr MetricCode kFirstIntervalBand = 31;  // bandEqs, 31.5 Hz
constexpr MetricCode kLast = 39;
}  // namespace metric

// The name shown for a code; empty for a code that names nothing.
std::string_view MetricLabel(MetricCode code);

// The record field a code reads; null for a code that names nothing.
const float* MetricField(const IntervalRecord& record, MetricCode code);
