#include "formats/IntervalCsv.h"
#include "analysis/IntervalMaxima.h"
#include "analysis/IntervalRecord.h"
#include "formats/MeasurementFormats.h"
#include "storage/MeasurementReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

std::size_t Columns(const std::string& line)
{
    return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
}

TEST(IntervalCsv, TimesAreExactDecimalTenths)
{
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
    EXPECT_NE(header.find(",bandEqs_31.5,LAFmax,LASmax,LAFmin,LCpeak,LZpeak\n"), std::string::npos);
    EXPECT_EQ(Columns(header), 4u + 21 + 4 + 36 + 5);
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
    EXPECT_NE(row.find(",nan,91.25,88.5,60.125,101,nan\n"), std::string::npos) << row;

    const std::string stored = formats::MeasurementCsvRow(2, "Site", "Hall", 7, r);
    EXPECT_EQ(stored.rfind("2,Site,Hall,7,0.7,,,3.39999995e+38,0,", 0), 0u) << stored;
    EXPECT_EQ(Columns(stored), Columns(formats::MeasurementCsvHeader()));
    const std::string lavgColumn = ",80.5,";
    EXPECT_NE(stored.find(lavgColumn), std::string::npos);
    EXPECT_EQ(stored.substr(stored.size() - 10), ",nan,,,,,\n") << stored;
}

TEST(IntervalCsv, MeasurementTableNumbersTheIntervalsOfEachTestFromOne)
{
    MeasurementFile file;
    file.tests.resize(2);
    file.tests[0].number = 1;
    file.tests[0].job = "Bridge Rd";
    file.tests[0].area = "North, kerb";
    file.tests[0].intervals.resize(2, IntervalRecord{});
    file.tests[1].number = 5;
    file.tests[1].intervals.resize(1, IntervalRecord{});
    const std::string csv = formats::MeasurementCsv(file);
    // Each row up to its empty range flags.
    const std::string rows[] = {"1,Bridge Rd,\"North, kerb\",1,0.1,,,", "1,Bridge Rd,\"North, kerb\",2,0.2,,,",
                                "5,,,1,0.1,,,"};
    std::size_t at = csv.find('\n') + 1;
    for (const std::string& row : rows) {
        EXPECT_EQ(csv.compare(at, row.size(), row), 0) << csv.substr(at, 40);
        at = csv.find('\n', at) + 1;
    }
    EXPECT_EQ(at, csv.size());
    EXPECT_EQ(csv.rfind(formats::MeasurementCsvHeader(), 0), 0u);
}

TEST(IntervalCsv, JobAndAreaAreQuotedOnlyWhenTheyMustBe)
{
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
