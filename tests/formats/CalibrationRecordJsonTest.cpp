#include "formats/CalibrationRecordJson.h"

#include "formats/JsonValue.h"
#include "formats/MeasurementSidecarJson.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "storage/MeasurementSidecar.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace formats {
namespace {

CalibrationEntry Check(double reading, std::int64_t time)
{
    CalibrationEntry e;
    e.kind = CalibrationEntry::Kind::check;
    e.time = time;
    e.input = 0;
    e.inputName = "JX7M";
    e.calibratorDb = 94.0;
    e.readingDb = reading;
    e.constantBefore = e.constantAfter = 42.8;
    return e;
}

TEST(CalibrationRecordJsonTest, AnEntryIsOneLineOfJson)
{
    CalibrationEntry e;
    e.time = 1798988645;  // 2027-01-03T15:04:05Z
    e.input = 2;
    e.inputName = "JX 4R - A";
    e.calibratorDb = 114.0;
    e.readingDb = 113.25;
    e.constantBefore = 42.8;
    e.constantAfter = 43.55;
    e.backgroundDb = 41.5;
    EXPECT_EQ(CalibrationEntryLine(e),
              R"({"time":"2027-01-03T15:04:05Z","kind":"calibration","input":2,"inputName":"JX 4R - A",)"
              R"("calibrator":114.000,"reading":113.250,"difference":-0.750,"constantBefore":42.800,)"
              R"("constantAfter":43.550,"background":41.500})");
    std::string error;
    std::optional<JsonValue> v = JsonValue::Parse(CalibrationEntryLine(e), error);
    ASSERT_TRUE(v) << error;
    std::optional<CalibrationEntry> back = ParseCalibrationEntry(*v, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->time, e.time);
    EXPECT_EQ(back->kind, e.kind);
    EXPECT_EQ(back->input, 2);
    EXPECT_EQ(back->inputName, e.inputName);
    EXPECT_DOUBLE_EQ(*back->readingDb, 113.25);
    EXPECT_DOUBLE_EQ(*back->backgroundDb, 41.5);
    EXPECT_DOUBLE_EQ(back->constantAfter, 43.55);

    // Without a reading or a background, neither is written.
    e.readingDb.reset();
    e.backgroundDb.reset();
    const std::string line = CalibrationEntryLine(e);
    EXPECT_EQ(line.find("reading"), std::string::npos);
    EXPECT_EQ(line.find("background"), std::string::npos);
}

TEST(CalibrationRecordJsonTest, TheRecordReadsBackItsWholeEntries)
{
    TempDir dir;
    ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
    std::string error;
    ASSERT_TRUE(AppendCalibrationEntry(calibrationrecord::kPath, Check(94.2, 1000), error)) << error;
    ASSERT_TRUE(AppendCalibrationEntry(calibrationrecord::kPath, Check(94.4, 2000), error)) << error;
    // A line that is no entry, and a torn last line.
    std::ofstream(*DeviceFileSystem::ToHost(calibrationrecord::kPath), std::ios::app) << "{\"kind\":\"x\"}\n{\"ti";
    std::optional<CalibrationRecordRead> read = ReadCalibrationRecord(calibrationrecord::kPath, error);
    ASSERT_TRUE(read) << error;
    ASSERT_EQ(read->entries.size(), 2u);
    EXPECT_EQ(read->skipped, 1);
    EXPECT_DOUBLE_EQ(*read->entries[0].Difference(), 94.2 - 94.0);
    EXPECT_EQ(read->entries[1].time, 2000);
}

TEST(CalibrationRecordJsonTest, ASidecarKeepsBothChecksAndTheirDrift)
{
    TempDir dir;
    ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
    const struct {
        double after;
        const char* drift;
        bool drifted;
    } cases[] = {
        {94.5, "\"drift\":0.300,\"drifted\":false", false},
        {94.8, "\"drift\":0.600,\"drifted\":true", true},
        {93.6, "\"drift\":-0.600,\"drifted\":true", true},
    };
    for (const auto& c : cases) {
        MeasurementChecks checks;
        checks.before = Check(94.2, 1000);
        checks.after = Check(c.after, 2000);
        EXPECT_EQ(checks.Drifted(), c.drifted);
        std::string error;
        ASSERT_TRUE(WriteMeasurementChecks("\\m.tvk", checks, error)) << error;
        std::optional<std::string> text = measurementsidecar::Read("\\m.tvk", error);
        ASSERT_TRUE(text) << error;
        EXPECT_NE(text->find(c.drift), std::string::npos) << *text;
        std::optional<MeasurementChecks> back = ReadMeasurementChecks("\\m.tvk", error);
        ASSERT_TRUE(back) << error;
        ASSERT_TRUE(back->before && back->after);
        EXPECT_DOUBLE_EQ(*back->after->readingDb, c.after);
        EXPECT_NEAR(*back->Drift(), c.after - 94.2, 1e-9);
    }
    // Nothing to keep: no sidecar.
    std::string error;
    ASSERT_TRUE(WriteMeasurementChecks("\\m.tvk", MeasurementChecks{}, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "m.json"));
    std::optional<MeasurementChecks> none = ReadMeasurementChecks("\\m.tvk", error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->Empty());
}

}  // namespace
}  // namespace formats
