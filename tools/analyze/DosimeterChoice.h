#pragma once

#include "analysis/DosimeterRule.h"
#include "tools/analyze/AnalyzeOptions.h"

#include <vector>

// The dosimeters of a run: those of --dosimeter, or else one named "meter"
// with the run's own rule (criterion, threshold, exchange rate) over the
// intervals' Leqs for 8 hours, as the analyzer's dose columns count it.
std::vector<DosimeterRule> DosimetersOf(const AnalyzeOptions& o);
