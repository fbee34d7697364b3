// Runs the meter program headless, as a user would, and looks at the files
// it leaves in the device root.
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

TEST_F(MeterProgram, BadJacketSourceIsRefusedNamingTheForms)
{
    ProgramResult r = Run("quit\n", "--jacket scene:moon");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("scene:street"), std::string::npos) << r.err;
}

}  // namespace
