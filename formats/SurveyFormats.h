#pragma once

#include "analysis/IntervalFigures.h"
#include "analysis/PeriodicLeq.h"

#include <string>
#include <vector>

// The periodic table and the figures with and without excluded spans, in
// the CSV and JSON every tool and the page give them.
namespace formats {

class JsonWriter;

// {"periods":[{"start_s","end_s","covered_s","LAeq","LAFmax","LAFmin","L10","L50","L90"},...]}
// (a period without a counted interval has null figures); the CSV has
// those columns in that order, with a header line, and a test column
// first when `test` is not 0.
std::string PeriodsJson(const std::vector<PeriodFigures>& periods);
void WritePeriods(JsonWriter& json, const std::vector<PeriodFigures>& periods);
std::string PeriodsCsvHeader(bool withTest);
std::string PeriodsCsvRows(const std::vector<PeriodFigures>& periods, std::int32_t test);

// One set of figures as a JSON object: intervals, covered_s, LAeq, LCeq,
// LZeq, LAFmax, LAFmin, LCpeak, L10, L50, L90, bandEq (8 kHz first); NaN as null.
void WriteFigures(JsonWriter& json, const IntervalFigureValues& figures);

}  // namespace formats
