// Runs the meter program headless, as a user would, and looks at the files
// it leaves in the device root.
#include "analysis/IntervalRecord.h"
#include "app/files/MeasurementReader.h"
#include "app/files/SettingsFile.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class MeterProgram : public ::testing::Test {
protected:
    ProgramResult Run(const std::string& script, const std::string& options = "")
    {
        auto path = dir.path() / "run.script";
        std::ofstream(path) << script;
        return RunProgram(TVK7, "--ui headless --root " + root.string() + " --script " + path.string() + " " + options,
                          dir.path());
    }
    std::filesystem::path ProgramFile(const char* name) { return root / "Program Files" / "TVK-7" / name; }

    TempDir dir;
    std::filesystem::path root = dir.path() / "root";
};

TEST_F(MeterProgram, FirstStartAndExitLeaveSettingsAndAnEndedDataFile)
{
    std::filesystem::create_directories(root / "My Documents");
    std::ofstream(root / "My Documents" / "JX7v1.cfg") << "Calibrations: 40 40 40 40 40 40 40 40 40\n";
    ProgramResult r = Run("wait 300\nquit\n", "--pace fast");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Slurp(ProgramFile("tempdata.tvk")), "\x85");

    ASSERT_TRUE(DeviceFileSystem::SetRoot(root));
    PersistedSettings s;
    settingsfile::ReadReport report;
    ASSERT_EQ(settingsfile::Load(s, DeviceFileSystem::ProgramDirectory(), &report), settingsfile::LoadResult::loaded);
    EXPECT_EQ(report.version, 4);
    EXPECT_EQ(s.m_dataPath, "\\Program Files\\TVK-7\\tempdata.tvk");
    EXPECT_EQ(s.m_jobName, "Untitled Job");
    EXPECT_NEAR(s.m_calibration[0], 40.7, 1e-5);  // seeded from the constants file
    EXPECT_EQ(s.m_calibration[7], 42.8);
}

TEST_F(MeterProgram, QuitsPromptlyWithTheJacketAbsent)
{
    ProgramResult r = Run("wait 200\nquit\n", "--jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(ProgramFile("settings.dat")));
}

TEST_F(MeterProgram, AnUnopenableDataFileIsToldAndTheRunGoesOn)
{
    ASSERT_TRUE(DeviceFileSystem::SetRoot(root));
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    PersistedSettings s;
    s.m_dataPath = "\\no such folder\\data.tvk";
    ASSERT_TRUE(settingsfile::Save(s, DeviceFileSystem::ProgramDirectory()));
    ProgramResult r = Run("wait 300\nsnapshot " + (dir.path() / "told.png").string() + "\nkey enter\nwait 200\nquit\n",
                          "--jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "told.png"));
    EXPECT_FALSE(std::filesystem::exists(root / "no such folder"));
}

TEST_F(MeterProgram, AStartKeepsTheMeasurementThatWasNotSaved)
{
    ASSERT_TRUE(DeviceFileSystem::SetRoot(root));
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    std::filesystem::create_directories(root / "My Documents");
    // What a power loss leaves: whole items, then half of one, no end.
    std::filesystem::path tempdata = ProgramFile("tempdata.tvk");
    {
        CFile file;
        ASSERT_TRUE(file.OpenHost(tempdata, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        ar.WriteU8(0x7A);
        for (int i = 0; i < 8; ++i)
            ar.WriteU8(0);
        ar.WriteString("Job");
        ar.WriteString("Area");
        ar.WriteI32(1);
        IntervalRecord record{};
        for (int i = 0; i < 3; ++i) {
            ar.WriteU8(0x6F);
            record.Store(ar);
        }
        ar.WriteU8(0x6F);
        ar.WriteBytes("\x01\x01\x00", 3);
        ASSERT_TRUE(ar.Close());
    }

    ProgramResult r = Run("wait 300\nquit\n", "--jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Slurp(tempdata), "\x85") << "the data file itself starts empty";
    std::vector<std::filesystem::path> kept;
    for (const auto& e : std::filesystem::directory_iterator(root / "My Documents"))
        kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << "the unsaved measurement is kept";
    EXPECT_EQ(kept[0].extension(), ".tvk");
    CFile file;
    ASSERT_TRUE(file.OpenHost(kept[0], CFile::modeRead));
    CArchive ar(file, CArchive::load);
    MeasurementFile m = ReadMeasurementFile(ar);
    EXPECT_EQ(m.error, "") << "at offset " << m.errorOffset;
    EXPECT_TRUE(m.ended);
    ASSERT_EQ(m.tests.size(), 1u);
    EXPECT_EQ(m.tests[0].job, "Job");
    EXPECT_EQ(m.tests[0].intervals.size(), 3u);

    // The next start finds nothing to keep: only the end item of the exit.
    r = Run("wait 300\nquit\n", "--jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "My Documents"), {}), 1);
}

TEST_F(MeterProgram, ADamagedSettingsFileTakesTheConstantsFile)
{
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    std::filesystem::create_directories(root / "My Documents");
    std::ofstream(ProgramFile("settings.dat"), std::ios::binary) << "";
    std::ofstream(root / "My Documents" / "JX7v1.cfg") << "Calibrations: 40 40 40 40 40 40 40 40 40\n";
    ProgramResult r = Run("wait 300\nkey enter\nwait 200\nquit\n", "--jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(DeviceFileSystem::SetRoot(root));
    PersistedSettings s;
    ASSERT_EQ(settingsfile::Load(s, DeviceFileSystem::ProgramDirectory()), settingsfile::LoadResult::loaded);
    EXPECT_NEAR(s.m_calibration[0], 40.7, 1e-5);
    EXPECT_NEAR(s.m_calibration[5], 40.7, 1e-5);
    EXPECT_EQ(s.m_calibration[6], 42.8);
}

TEST_F(MeterProgram, BadJacketSourceIsRefusedNamingTheForms)
{
    ProgramResult r = Run("quit\n", "--jacket scene:moon");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("scene:street"), std::string::npos) << r.err;
}

}  // namespace
