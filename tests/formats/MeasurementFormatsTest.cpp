/*
 * Builds small measurements and settings in memory, turns them into listings and JSON, and checks
 * the values that are hard to print: names with control characters, NaN, infinities and very large
 * numbers. The listings are searched as text, line ends included. The JSON is parsed back with
 * JsonValue, which also proves that it is valid.
 */
#include "formats/MeasurementFormats.h"
#include "analysis/IntervalRecord.h"
#include "formats/JsonValue.h"
#include "storage/MeasurementReader.h"
#include "storage/SettingsFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A measurement with one test and one interval, marked as ended. The listing tests count on that:
// they expect the line "end" last.
MeasurementFile OneTest(const std::string& job, const IntervalRecord& r)
{
    MeasurementFile file;
    file.tests.resize(1);
    file.tests[0].number = 1;
    file.tests[0].job = job;
    file.tests[0].area = "Hall";
    file.tests[0].intervals.push_back(r);
    file.ended = true;
    return file;
}

TEST(MeasurementFormats, ListingEscapesNamesSoThatNothingAfterANulIsLost)
{
    // The length 7 is needed, as without it the string would stop after the A.
    const std::string job("A\0B\n\"C\\", 7);
    const std::string listing = formats::MeasurementListing(OneTest(job, IntervalRecord{}));
    EXPECT_NE(listing.find("job \"A\\x00B\\x0A\\\"C\\\\\"  area \"Hall\""), std::string::npos) << listing;
    EXPECT_EQ(listing.find('\0'), std::string::npos);
    // A line feed from the name that went out raw would make this five.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << listing;  // test, heading, interval, end
    EXPECT_EQ(listing.substr(listing.size() - 4), "end\n");
}

TEST(MeasurementFormats, ListingPrintsHugeValuesInFullAndEndsEveryRow)
{
    IntervalRecord r{};
    r.levelA.F = 3.4e38f;
    r.levelA.S = -3.4e38f;
    r.levelA.eq = kNaN;
    r.dose = kInf;
    const std::string listing = formats::MeasurementListing(OneTest("J", r));
    // The float nearest 3.4e38 has 39 digits before the point, and the sign and the decimal come
    // on top. Two such columns side by side show that neither is cut or runs into the other.
    EXPECT_NE(listing.find(" 339999995214436424907732413799364296704.0 -339999995214436424907732413799364296704.0 "),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("nan"), std::string::npos);
    // The dose is the last column, so its inf must be followed directly by the line end, even in a
    // row this wide.
    EXPECT_NE(listing.find("inf\nend\n"), std::string::npos) << listing;
}

TEST(MeasurementFormats, JsonStaysValidForNaNAndInfinities)
{
    IntervalRecord r{};
    // JSON has no way to write NaN or an infinity, so these must come out as null or the parse
    // below fails.
    r.levelA.F = kNaN;
    r.bandEq[0] = -kInf;
    std::string error;
    auto m = formats::JsonValue::Parse(formats::MeasurementJson(OneTest("J", r)), error);
    ASSERT_TRUE(m) << error;
    const auto& interval = m->Find("tests")->Items()[0].Find("intervals")->Items()[0];
    EXPECT_EQ(interval.Find("levelA")->Find("F")->type(), formats::JsonValue::Type::Null);
    EXPECT_EQ(interval.Find("bandEq")->Items()[0].type(), formats::JsonValue::Type::Null);
    EXPECT_NE(interval.Find("Lavg"), nullptr);

    PersistedSettings s;
    s.m_calibration[0] = std::numeric_limits<double>::quiet_NaN();
    s.m_calibration[1] = std::numeric_limits<double>::infinity();
    s.m_calibration[2] = 1e300;
    s.m_jobName = std::string("x\0y", 3);
    settingsfile::ReadReport report;
    report.version = 4;
    report.complete = true;
    auto settings = formats::JsonValue::Parse(formats::SettingsJson(s, report), error);
    ASSERT_TRUE(settings) << error;
    const auto& constants = settings->Find("calibration")->Items();
    EXPECT_EQ(constants[0].type(), formats::JsonValue::Type::Null);
    EXPECT_EQ(constants[1].type(), formats::JsonValue::Type::Null);
    EXPECT_DOUBLE_EQ(constants[2].AsNumber(), 1e300);
    EXPECT_EQ(settings->Find("jobName")->AsString(), std::string("x\0y", 3));

    // The same settings as text: here NaN and infinity are written as words, and the NUL in the
    // job name as an escape. The 42.8000 after the big number is the fourth constant, which this
    // test leaves at its default.
    const std::string listing = formats::SettingsListing(s, report);
    // 1e300 in full: 301 digits before the point.
    const std::string big = "100000000000000005250476025520442024870446858110815915491585411551180245798890819578637137"
                            "508044786404370444383288387817694252323536043057564479218478670698284838720092657580373783"
                            "023379478809005936895323497079994508111903896764088007465274278014249457925878882005684283"
                            "8115669472196386865459400540160.0000";
    EXPECT_NE(listing.find(" nan inf " + big + " 42.8000"), std::string::npos) << listing;
    EXPECT_NE(listing.find("job              \"x\\x00y\"\n"), std::string::npos) << listing;
}

}  // namespace
