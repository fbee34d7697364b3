#pragma once

#include "analysis/IntervalFigures.h"
#include "analysis/PeriodicLeq.h"

#include <cstdint>
#include <string>
#include <vector>

// The periodic table and the figures with and without excluded spans, in
// the CSV and JSON every tool and the page give them.
namespace formats {

class JsonWriter;

// {"periods":[{"start_s","end_s","covered_s","LAeq","LAFmax","LAFmin","L10","L50","L90"},...]}
// (a period without a counted interval has null figures; times in tenths
// of a second, levels with the digits that give the value back); the CSV
// has those columns in that order, with a header line, and a test column
// first when `test` is not 0 (a figure that is null stays empty).
std::string PeriodsJson(const std::vector<PeriodFigures>& periods);
// The array alone, as the value of a member the caller names.
void WritePeriods(JsonWriter& json, const std::vector<PeriodFigures>& periods);
std::string PeriodsCsvHeader(bool withTest);
std::string PeriodsCsvRows(const std::vector<PeriodFigures>& periods, std::int32_t test);

// One set of figures as a JSON object: intervals, covered_s, LAeq, LCeq,
// LZeq, LAFmax, LAFmin, LCpeak, L10, L50, L90, bandEq (8 kHz first); NaN as null.
void WriteFigures(JsonWriter& json, const IntervalFigureValues& figures);

}  // namespace formats
