#include "formats/IntervalCsv.h"
#include "analysis/IntervalMaxima.h"
#include "analysis/IntervalRecord.h"
#include "formats/MeasurementFormats.h"
#include "storage/MeasurementReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

// Counts commas and adds one, so it is right only for lines without a quoted comma. The job and
// area passed in the row test have none.
std::size_t Columns(const std::string& line)
{
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

TEST(IntervalCsv, TimesAreExactDecimalTenths)
{
    // The last case has more digits than a double can hold, so it passes only if the tenths are
    // split off with whole numbers: 9223372036854775807 becomes 922337203685477580 and 7.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0.0"},          {1, "0.1"},
        {2, "0.2"},          {3, "0.3"},
        {10, "1.0"},         {123, "12.3"},
        {288000, "28800.0"}, {std::numeric_limits<std::int64_t>::max(), "922337203685477580.7"},
    };
    for (const auto& [intervals, text] : cases)
        EXPECT_EQ(formats::Tenths(intervals), text) << intervals;
}

TEST(IntervalCsv, HeaderNamesEveryColumnOnceWithTheBandsEightKilohertzFirst)
{
    const std::string header = formats::IntervalCsvHeader();
    ASSERT_EQ(header.back(), '\n');
    EXPECT_EQ(header.rfind("interval,time_s,under,over,LApk,LAI,LAF,LAS,LAeq,LAeqs,LApks,LCpk,", 0), 0u);
    EXPECT_NE(header.find(",LZpks,Lavg,dose,projectedDose,exposure,bandFast_8000,bandFast_4000,"), std::string::npos);
    EXPECT_EQ(header.find("avgLevel"), std::string::npos);
    EXPECT_NE(header.find(",bandFast_31.5,bandSlow_8000,"), std::string::npos);
    EXPECT_NE(header.find(",bandEqs_31.5,LAFmax,LASmax,LAFmin,LCpeak,LZpeak,marker\n"), std::string::npos);
    EXPECT_EQ(Columns(header), 4u + 21 + 4 + 36 + 5 + 1);
    EXPECT_EQ(formats::MeasurementCsvHeader(), "test,job,area," + header);
}

TEST(IntervalCsv, RowsMatchTheHeaderAndOnlyTheAnalyzersCarryTheRangeFlagsAndMaxima)
{
    IntervalRecord r{};
    r.under = 0;
    r.over = 1;
    r.levelA.pk = 3.4e38f;
    r.avgLevel = 80.5f;
    r.bandEqs[8] = std::numeric_limits<float>::quiet_NaN();
    IntervalMaxima m;
    m.LAFmax = 91.25f;
    m.LASmax = 88.5f;
    m.LAFmin = 60.125f;
    m.LCpeak = 101.0f;
    m.LZpeak = std::numeric_limits<float>::quiet_NaN();
    const std::string row = formats::IntervalCsvRow(7, r, m);
    EXPECT_EQ(row.rfind("7,0.7,0,1,3.39999995e+38,0,", 0), 0u) << row;
    EXPECT_EQ(Columns(row), Columns(formats::IntervalCsvHeader()));
    // The maxima, then an empty marker column: a recording has no markers.
    EXPECT_NE(row.find(",nan,91.25,88.5,60.125,101,nan,\n"), std::string::npos) << row;

    const std::string stored = formats::MeasurementCsvRow(2, "Site", "Hall", 7, r, "3 0");
    EXPECT_EQ(stored.rfind("2,Site,Hall,7,0.7,,,3.39999995e+38,0,", 0), 0u) << stored;
    EXPECT_EQ(Columns(stored), Columns(formats::MeasurementCsvHeader()));
    const std::string lavgColumn = ",80.5,";
    EXPECT_NE(stored.find(lavgColumn), std::string::npos);
    // bandEqs_31.5, the maxima a file does not store, then the markers.
    EXPECT_EQ(stored.substr(stored.size() - 14), ",nan,,,,,,3 0\n") << stored;
}

TEST(IntervalCsv, MeasurementTableNumbersTheIntervalsOfEachTestFromOne)
{
    MeasurementFile file;
    file.tests.resize(2);
    file.tests[0].number = 1;
    file.tests[0].job = "Bridge Rd";
    file.tests[0].area = "North, kerb";
    file.tests[0].intervals.resize(2, IntervalRecord{});
    // Job and area stay empty for this test, which gives the run of commas in "5,,,1". Its
    // interval number starts again at 1.
    file.tests[1].number = 5;
    file.tests[1].intervals.resize(1, IntervalRecord{});
    const std::string csv = formats::MeasurementCsv(file);
    // Each row up to its empty range flags.
    const std::string rows[] = {"1,Bridge Rd,\"North, kerb\",1,0.1,,,", "1,Bridge Rd,\"North, kerb\",2,0.2,,,",
                                "5,,,1,0.1,,,"};
    // Start just after the header. Each turn compares the beginning of one row and then moves past
    // its newline, which works because no field here contains one.
    std::size_t at = csv.find('\n') + 1;
    for (const std::string& row : rows) {
        EXPECT_EQ(csv.compare(at, row.size(), row), 0) << csv.substr(at, 40);
        at = csv.find('\n', at) + 1;
    }
    // Ending exactly at the end of the text shows that no further rows follow.
    EXPECT_EQ(at, csv.size());
    EXPECT_EQ(csv.rfind(formats::MeasurementCsvHeader(), 0), 0u);
}

// The marker column of each row: the markers written after its interval,
// whatever comes next (an interval, a test, the end).
TEST(IntervalCsv, MarkersJoinTheRowOfTheIntervalBeforeThem)
{
    MeasurementFile file;
    file.markers = {{4, 0, 0}};  // before any test: no row
    file.tests.resize(2);
    file.tests[0].number = 1;
    file.tests[0].intervals.resize(4, IntervalRecord{});
    // Before the first interval (no row), two after the first, one after the last.
    file.tests[0].markers = {{9, 0, 0}, {3, 1, 0}, {0, 1, 0}, {5, 4, 0}};
    file.tests[1].number = 2;
    file.tests[1].intervals.resize(2, IntervalRecord{});
    file.tests[1].markers = {{1, 1, 0}, {2, 2, 0}};
    const std::string csv = formats::MeasurementCsv(file);
    std::vector<std::string> markers;
    for (std::size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1) {
        const std::size_t end = csv.find('\n', at);
        const std::size_t comma = csv.rfind(',', end);
        markers.push_back(csv.substr(comma + 1, end - comma - 1));
    }
    const std::vector<std::string> want = {"3 0", "", "", "5", "1", "2"};
    EXPECT_EQ(markers, want) << csv;
}

TEST(IntervalCsv, RowsMadeItemByItemWaitForTheMarkersAfterThem)
{
    IntervalRecord r{};
    std::string out;
    formats::MeasurementCsvRows rows;
    rows.Marker(8);  // nothing to join
    rows.Interval(r, out);
    EXPECT_EQ(out, "");  // held until the next item
    rows.Marker(2);
    rows.Marker(6);
    rows.StartOfTest(3, "J", "A", out);
    EXPECT_EQ(out, formats::MeasurementCsvRow(0, "", "", 1, r, "2 6"));
    out.clear();
    rows.Marker(1);  // before the test's first interval
    rows.Interval(r, out);
    rows.Interval(r, out);
    EXPECT_EQ(out, formats::MeasurementCsvRow(3, "J", "A", 1, r, ""));
    rows.Marker(9);
    rows.Finish(out);
    EXPECT_EQ(out,
              formats::MeasurementCsvRow(3, "J", "A", 1, r, "") + formats::MeasurementCsvRow(3, "J", "A", 2, r, "9"));
    rows.Finish(out);  // nothing held any more
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
}

TEST(IntervalCsv, JobAndAreaAreQuotedOnlyWhenTheyMustBe)
{
    // A comma, a quote, a line feed or a carriage return forces quotes, and a quote inside is
    // doubled: a lone quote becomes four. Spaces at the ends, apostrophes and UTF-8 letters do
    // not.
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"Untitled Job", "Untitled Job"},
        {" leading and trailing ", " leading and trailing "},
        {"North, kerb", "\"North, kerb\""},
        {"Job \"1\"", "\"Job \"\"1\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"Zoë's room; 100%", "Zoë's room; 100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formats::CsvField(c.text), c.field) << c.text;
}

}  // namespace
