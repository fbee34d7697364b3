/*
 * Turns a measurement's items, one at a time, into listing, CSV or JSON text handed to a sink. Add
 * opens a test at its start item, or at an interval that comes before any, and the test stays open
 * until the next one begins or Finish is called. The JSON is a single object left open from the
 * constructor on, so Finish must come last to complete it. The flags for a running test and for
 * any test so far decide which brackets and commas are due.
 */
#include "formats/MeasurementStream.h"

#include "formats/IntervalCsv.h"
#include "formats/JsonWriter.h"
#include "formats/MeasurementFormats.h"

namespace formats {
namespace {

std::string MarkerJson(int number, const std::int64_t* afterIntervals, std::uint64_t offset)
{
    JsonWriter j;
    j.BeginObject().Member("number", number);
    if (afterIntervals)
        j.Member("afterIntervals", *afterIntervals);
    return j.Member("offset", offset).EndObject().Take();
}

}  // namespace

MeasurementStream::MeasurementStream(Form form, Sink sink) : m_form(form), m_sink(std::move(sink))
{
    // The sink is called from here already, so it must be ready before the stream is made. The
    // JSON begins with the markers that belong to no test, as these can only come ahead of the
    // first test.
    if (m_form == Form::csv)
        m_sink(MeasurementCsvHeader());
    else if (m_form == Form::json)
        m_sink("{\"markers\":[");
}

void MeasurementStream::BeginTest(std::int32_t number, const std::string& job, const std::string& area,
                                  std::uint64_t offset)
{
    // The previous test has to be closed first: its tail needs the count and the held markers that
    // are reset below.
    EndTest();
    if (m_form == Form::csv) {
        std::string rows;
        m_csvRows.StartOfTest(number, job, area, rows);
        if (!rows.empty())
            m_sink(rows);
    } else if (m_form == Form::json) {
        JsonWriter j;
        j.BeginObject().Member("job", job).Member("area", area).Member("number", number).Member("offset", offset);
        std::string head = j.Take();  // the object stays open for the intervals
        // The first test closes the file's "markers" array and opens "tests"; a later one needs
        // only a comma.
        m_sink(std::string(m_anyTest ? "," : "],\"tests\":[") + head + ",\"intervals\":[");
    } else if (m_form == Form::listing) {
        m_sink("test " + std::to_string(number) + "  job " + ListingName(job) + "  area " + ListingName(area) + "\n" +
               kListingColumns);
    }
    m_inTest = m_anyTest = true;
    m_test = number;
    m_job = job;
    m_area = area;
    m_intervals = 0;
    m_testMarkers.clear();
}

void MeasurementStream::EndTest()
{
    // BeginTest and Finish call this without asking whether a test is open.
    if (!m_inTest)
        return;
    m_inTest = false;
    const std::string extra = m_testEnd && m_form != Form::csv ? m_testEnd() : std::string();
    if (m_form == Form::json) {
        std::string tail = "],\"markers\":[";
        for (std::size_t i = 0; i < m_testMarkers.size(); ++i)
            tail += (i ? "," : "") +
                MarkerJson(m_testMarkers[i].number, &m_testMarkers[i].afterIntervals, m_testMarkers[i].offset);
        m_sink(tail + "]" + extra + "}");
    } else if (m_form == Form::listing) {
        m_sink("  " + std::to_string(m_intervals) + " intervals (" + Tenths(m_intervals) + " s)\n" + extra);
    }
}

void MeasurementStream::AddMarker(const MeasurementItemReader::Item& item)
{
    // Only markers ahead of the first test come here, as a test is closed just to open another or
    // to finish. The CSV leaves them out.
    if (!m_inTest) {
        if (m_form == Form::json)
            m_sink((m_anyFileMarker ? "," : "") + MarkerJson(item.marker, nullptr, item.offset));
        else if (m_form == Form::listing)
            m_sink("marker " + std::to_string(item.marker) + " (no test running)\n");
        m_anyFileMarker = true;
        return;
    }
    // In the JSON the "intervals" array is still open, so the marker is held with the count so
    // far: one that follows the 40th interval gets afterIntervals 40.
    if (m_form == Form::csv)
        m_csvRows.Marker(item.marker);
    else if (m_form == Form::json)
        m_testMarkers.push_back({item.marker, m_intervals, item.offset});
    else if (m_form == Form::listing)
        m_sink("  marker " + std::to_string(item.marker) + "\n");
}

void MeasurementStream::Add(const MeasurementItemReader::Item& item)
{
    switch (item.kind) {
    case MeasurementItemReader::Kind::StartOfTest:
        BeginTest(item.number, item.job, item.area, item.offset);
        break;
    case MeasurementItemReader::Kind::Interval:
        // Intervals taken after a Save As may precede any test item.
        if (!m_inTest)
            BeginTest(0, "", "", item.offset);
        // Counted after BeginTest, which sets the count to zero, so a test's first interval is 1
        // and takes no comma in the JSON.
        ++m_intervals;
        if (m_form == Form::csv) {
            std::string rows;
            m_csvRows.Interval(item.record, rows);
            if (!rows.empty())
                m_sink(rows);
        } else if (m_form == Form::json)
            m_sink((m_intervals > 1 ? "," : "") + IntervalJson(item.record));
        else
            m_sink(ListingRow(m_intervals, item.record));
        break;
    case MeasurementItemReader::Kind::Marker:
        AddMarker(item);
        break;
    // Nothing is written here; Finish is told whether the end item was read.
    case MeasurementItemReader::Kind::EndItem:
        break;
    }
}

void MeasurementStream::Finish(bool ended, const std::string& error, std::uint64_t errorOffset)
{
    EndTest();
    if (m_form == Form::csv) {
        std::string rows;
        m_csvRows.Finish(rows);
        if (!rows.empty())
            m_sink(rows);
    } else if (m_form == Form::listing) {
        m_sink(ended ? "end\n" : "(no end item)\n");
    } else if (m_form == Form::json) {
        JsonWriter j;
        j.BeginObject().Member("ended", ended);
        if (!error.empty())
            j.Member("error", error).Member("errorOffset", errorOffset);
        // {"ended":true} without its first character is "ended":true}, and that last brace closes
        // the object the constructor opened. With no test at all, the "markers" array is closed
        // here and an empty "tests" is written.
        std::string members = j.EndObject().Take();  // {"ended":...}: its members join the open object
        m_sink(std::string(m_anyTest ? "]," : "],\"tests\":[],") + members.substr(1) + "\n");
    }
}

}  // namespace formats
