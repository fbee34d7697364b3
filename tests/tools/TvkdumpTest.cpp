// Runs tvkdump over measurement and settings files made here, sound and damaged.
#include "analysis/IntervalRecord.h"
#include "app/files/MeasurementItems.h"
#include "app/files/SettingsFile.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace {

using Result = ProgramResult;

class Tvkdump : public ::testing::Test {
protected:
    Result Run(const std::string& args) { return RunProgram(TVKDUMP, args, dir.path()); }

    // Two tests: one with three intervals and a marker after the second,
    // one with one interval; a marker before both; the end item.
    std::string MakeMeasurement()
    {
        auto path = dir.path() / "m.tvk";
        CFile file;
        EXPECT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        IntervalRecord r{};
        items::WriteMarker(ar, 4);
        items::WriteStartOfTest(ar, "Job \"1\"", "Hall", 1);
        for (int i = 0; i < 3; ++i) {
            r.levelA.F = 60.0f + static_cast<float>(i);
            r.bandEqs[8] = 30.5f;
            items::WriteInterval(ar, r);
            if (i == 1)
                items::WriteMarker(ar, 7);
        }
        items::WriteStartOfTest(ar, "Job", "Yard", 2);
        r.levelA.F = 70.25f;
        items::WriteInterval(ar, r);
        items::WriteEnd(ar);
        EXPECT_TRUE(ar.Close());
        return path.string();
    }

    std::string Truncated(const std::string& source, std::size_t length)
    {
        std::string bytes = Slurp(source).substr(0, length);
        auto path = dir.path() / ("cut" + std::to_string(length) + ".tvk");
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::string Patched(const std::string& source, std::size_t offset, char value)
    {
        std::string bytes = Slurp(source);
        bytes[offset] = value;
        auto path = dir.path() / ("patched" + std::to_string(offset) + ".tvk");
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    TempDir dir;
};

// Layout of MakeMeasurement: marker 0..1, test at 2 (job 7 units, area 4
// units: 1+8+(4+14)+(4+8)+4 = 43 bytes), intervals at 45, 390, marker at
// 735, interval at 737, second test at 1082.
TEST_F(Tvkdump, ListsTestsIntervalsAndMarkers)
{
    Result r = Run(MakeMeasurement());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("marker 4 (no test running)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("test 1  job \"Job \"1\"\"  area \"Hall\"  3 intervals"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("test 2  job \"Job\"  area \"Yard\"  1 intervals"), std::string::npos) << r.out;
    EXPECT_LT(r.out.find("  marker 7"), r.out.find("         3   62.0")) << r.out;
    EXPECT_NE(r.out.find("end\n"), std::string::npos);
}

TEST_F(Tvkdump, CsvHasATestColumnThenTheLevelColumns)
{
    Result r = Run(MakeMeasurement() + " --csv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("test,LApk,LAI,LAF,", 0), 0u) << r.out.substr(0, 80);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5);
    EXPECT_NE(r.out.find("\n2,0,0,70.25,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",30.5\n"), std::string::npos);  // bandEqs_31.5 is the last column
}

TEST_F(Tvkdump, JsonCarriesTheWholeStructure)
{
    Result r = Run(MakeMeasurement() + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("{\"markers\":[{\"number\":4,\"offset\":0}],\"tests\":[{\"job\":\"Job \\\"1\\\"\","
                          "\"area\":\"Hall\",\"number\":1,\"offset\":2,\"markers\":[{\"number\":7,"
                          "\"afterIntervals\":2,\"offset\":735}],\"intervals\":[{\"levelA\":{\"pk\":0,\"I\":0,"
                          "\"F\":60,",
                          0),
              0u)
        << r.out.substr(0, 300);
    EXPECT_NE(r.out.find("\"ended\":true}"), std::string::npos);
}

TEST_F(Tvkdump, DamageNamesTheOffsetAndKeepsWhatCameBefore)
{
    std::string good = MakeMeasurement();
    struct Case {
        std::string path;
        const char* message;
        int intervalsListed;
    };
    const Case cases[] = {
        {Truncated(good, 390 + 100), "offset 390: truncated interval item", 1},
        {Truncated(good, 20), "offset 2: truncated start-of-test item", 0},
        {Truncated(good, 736), "offset 735: truncated marker item", 2},
        {Patched(good, 390, 0x42), "offset 390: unknown item tag 0x42", 1},
        {Patched(good, 391, 2), "offset 390: interval item with a bad version byte", 1},
        {Patched(good, 392, 9), "offset 390: interval item with a bad version byte", 1},  // group version
        {Patched(good, 736, 12), "offset 735: marker number 12 is not 0 to 9", 2},
    };
    for (const auto& c : cases) {
        Result r = Run(c.path);
        EXPECT_EQ(r.exitCode, 1) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("test 1") != std::string::npos, c.intervalsListed > 0) << c.message;
        int listed = 0;
        for (std::size_t at = r.out.find("\n         "); at != std::string::npos;
             at = r.out.find("\n         ", at + 1))
            ++listed;
        EXPECT_EQ(listed, c.intervalsListed) << c.message << "\n" << r.out;
    }
    std::ofstream(dir.path() / "extra.tvk", std::ios::binary) << Slurp(good) << '\x85';
    Result extra = Run((dir.path() / "extra.tvk").string());
    EXPECT_EQ(extra.exitCode, 1);
    EXPECT_NE(extra.err.find("data after the end item"), std::string::npos) << extra.err;
}

TEST_F(Tvkdump, SettingsFilesOfEveryVersion)
{
    auto path = dir.path() / "settings.dat";
    auto write = [&](std::int32_t version) {
        CFile file;
        ASSERT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        ar.WriteI32(version);
        for (int i = 0; i < 14; ++i)
            ar.WriteI32(i == 13 ? 2 : 1);
        for (int i = 0; i < (version >= 3 ? 8 : 7); ++i)
            ar.WriteF64(41.5);
        if (version >= 2) {
            ar.WriteString("J");
            ar.WriteString("A");
        }
        if (version >= 4)
            ar.WriteString("\\My Documents\\d.tvk");
    };
    for (int version = 1; version <= 4; ++version) {
        write(version);
        Result r = Run(path.string() + " --json");
        ASSERT_EQ(r.exitCode, 0) << version << r.err;
        EXPECT_EQ(r.out.rfind("{\"version\":" + std::to_string(version) + ",", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("\"input\":2"), std::string::npos);
        EXPECT_NE(r.out.find(version >= 3 ? "41.5]" : "41.5,42.799999999999997]"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(version >= 2 ? "\"jobName\":\"J\"" : "\"jobName\":\"Untitled Job\""), std::string::npos);
        if (version == 4) {
            EXPECT_NE(r.out.find("\"dataPath\":\"\\\\My Documents\\\\d.tvk\""), std::string::npos) << r.out;
        }
    }
    std::string cut = Slurp(path).substr(0, 70);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << cut;
    Result r = Run(path.string());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("offset 68"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("settings version 4"), std::string::npos);
}

TEST_F(Tvkdump, BadCommandLines)
{
    EXPECT_EQ(Run("").exitCode, 2);
    EXPECT_EQ(Run(MakeMeasurement() + " --csv --json").exitCode, 2);
    EXPECT_EQ(Run(MakeMeasurement() + " --xml").exitCode, 2);
    Result missing = Run((dir.path() / "none.tvk").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("No such file"), std::string::npos) << missing.err;
}

}  // namespace
