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
// LZpeak), which only an analysis gives, and last the marker column. A
// table of a measurement file has the test number, job and area of its
// start-of-test item before them. Floats are written as %.9g writes them,
// which restores the exact single value.
namespace formats {

// The header line and one row of tvk7-analyze's table, each with its line
// end. A recording has no markers: the marker column stays empty.
std::string IntervalCsvHeader();
std::string IntervalCsvRow(std::int64_t interval, const IntervalRecord& record, const IntervalMaxima& maxima);

// The header line and one row of a measurement file's table, each with
// its line end. interval counts from 1 within each test. under, over and
// the maxima stay empty: a measurement file does not store them. Before any
// start-of-test item the test is 0 and job and area are empty. markers
// are the numbers of the markers written after the interval, in order and
// separated by spaces ("3 0"), or empty.
std::string MeasurementCsvHeader();
std::string MeasurementCsvRow(std::int32_t test, std::string_view job, std::string_view area, std::int64_t interval,
                              const IntervalRecord& record, std::string_view markers);

// A measurement file's table made item by item as the file is read: each
// interval's row waits for the items after it, so that the markers written
// after it reach its marker column. A marker before the first interval of
// its test has no row. Finished rows are appended to `out`.
class MeasurementCsvRows {
public:
    void StartOfTest(std::int32_t test, std::string_view job, std::string_view area, std::string& out);
    void Interval(const IntervalRecord& record, std::string& out);
    void Marker(int number);
    // The row still waiting, once the file has ended.
    void Finish(std::string& out);

private:
    std::int32_t m_test = 0;
    std::string m_job, m_area;
    std::int64_t m_interval = 0;  // within the test, from 1
    std::string m_held;           // the newest row up to its marker column
    std::string m_markers;
    bool m_holding = false;
};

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
