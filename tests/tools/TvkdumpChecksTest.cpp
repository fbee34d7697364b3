// tvkdump over a measurement file with the calibrator checks kept beside it.
#include "formats/CalibrationRecordJson.h"
#include "formats/JsonValue.h"
#include "formats/MeasurementSidecarJson.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItems.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Builds one calibrator check in which only the reading varies. Time, input, calibrator level and
// both constants are fixed, so any difference between two checks comes from their readings alone.
CalibrationEntry Check(double reading)
{
    CalibrationEntry e;
    e.kind = CalibrationEntry::Kind::check;
    e.time = 1798988645;
    e.inputName = "JX7M";
    e.calibratorDb = 94.0;
    e.readingDb = reading;
    e.constantBefore = e.constantAfter = 42.8;
    return e;
}

// gtest builds a new fixture for each test, so each starts with its own directory holding a valid
// m.tvk and no m.json until it calls Sidecar.
class TvkdumpChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The archive is declared after the file and so is destroyed first, while the file it
        // writes to still exists.
        CFile file;
        ASSERT_TRUE(file.OpenHost(dir.path() / "m.tvk", CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        items::WriteStartOfTest(ar, "Job", "Area", 1);
        items::WriteEnd(ar);
    }
    ProgramResult Run(const std::string& args) { return RunProgram(TVKDUMP, args, dir.path()); }
    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // later Run.
    void Sidecar(const std::string& text) { std::ofstream(dir.path() / "m.json", std::ios::binary) << text; }
    TempDir dir;
};

TEST_F(TvkdumpChecks, TheChecksAreListedAndInTheJson)
{
    formats::MeasurementChecks checks;
    // The drift is after minus before: 94.8 - 94.1 = 0.7 dB, past the 0.5 dB limit named in the
    // listing, so drifted must be true.
    checks.before = Check(94.1);
    checks.after = Check(94.8);
    Sidecar(formats::MeasurementChecksJson(checks));
    const std::string tvk = (dir.path() / "m.tvk").string();

    ProgramResult json = Run(tvk + " --json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    std::string error;
    std::optional<formats::JsonValue> v = formats::JsonValue::ParseObject(json.out, error);
    ASSERT_TRUE(v) << error << "\n" << json.out;
    ASSERT_TRUE(v->Find("tests"));
    const formats::JsonValue* kept = v->Find("calibratorChecks");
    ASSERT_TRUE(kept) << json.out;
    EXPECT_TRUE(kept->Find("drifted")->AsBool());
    // Neither reading is exact in binary, so their difference is compared within a tolerance.
    EXPECT_NEAR(kept->Find("drift")->AsNumber(), 0.7, 1e-9);
    EXPECT_NEAR(kept->Find("checks")->Find("before")->Find("reading")->AsNumber(), 94.1, 1e-9);

    ProgramResult text = Run(tvk);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("calibrator check before"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("calibrator check after"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("calibrator drift +0.70 dB: more than 0.5 dB"), std::string::npos) << text.out;

    // Standard input has no place beside it; the CSV's table has no room.
    ProgramResult piped = Run("- --json < " + tvk);
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(piped.out.find("calibratorChecks"), std::string::npos);
    ProgramResult csv = Run(tvk + " --csv");
    EXPECT_EQ(csv.out.find("calibrator"), std::string::npos);
}

TEST_F(TvkdumpChecks, ADamagedSidecarIsToldAndTheFileStillListed)
{
    // The text stops after a key, so it cannot parse. The run must still exit with 0, name m.json
    // on stderr and leave the checks out of the JSON.
    Sidecar("{\"checks\":");
    ProgramResult r = Run((dir.path() / "m.tvk").string() + " --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("m.json"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("calibratorChecks"), std::string::npos);
    EXPECT_NE(r.out.find("\"tests\""), std::string::npos);
}

}  // namespace
