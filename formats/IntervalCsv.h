#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct IntervalMaxima;
struct IntervalRecord;

// The one table of intervals that every CSV of ours is: tvk7-analyze
// --csv, tvkdump --csv and the page's download. Columns: interval (from 1),
// time_s (the interval's end, in decimal tenths), under, over, the three
// level groups, Lavg and the dose figures, the four band arrays, 8 kHz
// first, then the interval's maxima (LAFmax, LASmax, LAFmin, LCpeak,
// LZpeak), which only an analysis gives. A table of a measurement file has the test number, job and
// area of its start-of-test item before them. Floats are written as %.9g
// writes them, which restores the exact single value.
namespace formats {

// The header line and one row of tvk7-analyze's table, each with its line
// end.
std::string IntervalCsvHeader();
std::string IntervalCsvRow(std::int64_t interval, const IntervalRecord& record, const IntervalMaxima& maxima);

// The header line and one row of a measurement file's table, each with
// its line end. interval counts from 1 within each test. under, over and
// the maxima stay empty: a measurement file does not store them. Before any
// start-of-test item the test is 0 and job and area are empty.
std::string MeasurementCsvHeader();
std::string MeasurementCsvRow(std::int32_t test, std::string_view job, std::string_view area, std::int64_t interval,
                              const IntervalRecord& record);

// A text field as RFC 4180 writes it: in quotes, its quotes doubled, when it
// holds a comma, a quote or a line break; as it is otherwise.
std::string CsvField(std::string_view text);

// The level columns alone, without a line end.
std::string LevelHeader();
std::string LevelValues(const IntervalRecord& record);

std::string FormatFloat(float v);
// A count of 100 ms intervals as seconds: "0.1", "12.0", exactly.
std::string Tenths(std::int64_t intervals);

}  // namespace formats
