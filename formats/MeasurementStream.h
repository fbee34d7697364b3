#pragma once

#include "formats/IntervalCsv.h"

#include "storage/MeasurementItemReader.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A measurement file's listing, CSV or JSON written item by item as the
// file is read, so that a file of many hours takes no more memory than one
// item and its first lines go out at once. The CSV is MeasurementCsv's;
// the listing and the JSON say a test's count and markers after its
// intervals, where the stream has them.
namespace formats {

class MeasurementStream {
public:
    enum class Form { listing, csv, json };
    using Sink = std::function<void(std::string_view text)>;

    MeasurementStream(Form form, Sink sink);
    // Text a test's end adds: lines after its count in the listing, members
    // of its object (each after a comma) in the JSON; the CSV takes none.
    using TestEnd = std::function<std::string()>;
    void OnTestEnd(TestEnd end) { m_testEnd = std::move(end); }
    void Add(const MeasurementItemReader::Item& item);
    // The stream's end: whether its end item was read, and the damage that
    // ended it (empty when none).
    void Finish(bool ended, const std::string& error, std::uint64_t errorOffset);

private:
    struct HeldMarker {
        int number;
        std::int64_t afterIntervals;
        std::uint64_t offset;
    };

    void BeginTest(std::int32_t number, const std::string& job, const std::string& area, std::uint64_t offset);
    void EndTest();
    void AddMarker(const MeasurementItemReader::Item& item);

    Form m_form;
    Sink m_sink;
    TestEnd m_testEnd;
    bool m_inTest = false;
    bool m_anyTest = false;
    bool m_anyFileMarker = false;
    std::int32_t m_test = 0;
    std::string m_job, m_area;
    std::int64_t m_intervals = 0;           // of the current test
    std::vector<HeldMarker> m_testMarkers;  // JSON: said after the test's intervals
    MeasurementCsvRows m_csvRows;           // CSV: a row waits for the markers after it
};

}  // namespace formats
