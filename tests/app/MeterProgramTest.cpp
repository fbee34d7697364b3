// Runs the meter program headless, as a user would, and looks at the files
// it leaves in the device root.
#include "analysis/IntervalRecord.h"
#include "formats/JsonValue.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/ShellMetrics.h"
#include "storage/MeasurementReader.h"
#include "storage/SettingsFile.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary directory, so no settings or data pass from one test to the
// next. Within a test the files under root stay between calls of Run, which makes a second Run a
// restart on the same device.
class MeterProgram : public ::testing::Test {
protected:
    // Comes back with the exit code once the program has ended, so a test can read the files under
    // root straight after it. Every call writes run.script anew; only the last script is left on
    // disk.
    ProgramResult Run(const std::string& script, const std::string& options = "")
    {
        auto path = dir.path() / "run.script";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before the program is started on it.
        std::ofstream(path) << script;
        return RunProgram(TVK7, "--ui headless --root " + root.string() + " --script " + path.string() + " " + options,
                          dir.path());
    }
    std::filesystem::path ProgramFile(const char* name) { return root / "Program Files" / "TVK-7" / name; }

    TempDir dir;
    // Has to stay below dir: members are initialised in the order of their declaration, and this
    // path is built from dir. Nothing creates the folder here, so tests that need files in place
    // before the first start make it with create_directories, which adds missing parents too.
    std::filesystem::path root = dir.path() / "root";
};

TEST_F(MeterProgram, FirstStartAndExitLeaveSettingsAndAnEndedDataFile)
{
    std::filesystem::create_directories(root / "My Documents");
    // Nine values of 40, but not every entry follows them: entry 0 is expected back as 40.7 and
    // entry 7 as 42.8. The test of the damaged settings file pins the boundary between entries 5
    // and 6.
    std::ofstream(root / "My Documents" / "JX7v1.cfg") << "Calibrations: 40 40 40 40 40 40 40 40 40\n";
    ProgramResult r = Run("wait 300\nquit\n", "--pace fast");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Slurp(ProgramFile("tempdata.tvk")), "\x85");

    // The program ran as a process of its own. This sets the root for the test's own
    // DeviceFileSystem, so that ProgramDirectory() leads to the settings file the program has just
    // left.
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
    // The exit code alone would not show that the exit got as far as saving the settings.
    EXPECT_TRUE(std::filesystem::exists(ProgramFile("settings.dat")));
}

// Settings that cannot be saved at exit: the previous file stays whole, the
// reason is told on the standard error and the exit code is not success.
TEST_F(MeterProgram, SettingsThatCannotBeSavedAtExitAreToldAndKeepTheOldFile)
{
    ASSERT_TRUE(DeviceFileSystem::SetRoot(root));
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    PersistedSettings s;
    s.m_jobName = "Before";
    std::string error;
    ASSERT_TRUE(settingsfile::Save(s, DeviceFileSystem::ProgramDirectory(), error)) << error;
    const std::string before = Slurp(ProgramFile("settings.dat"));
    // The save's temporary file cannot be made: a folder holds its name.
    std::filesystem::create_directories(ProgramFile("settings.dat.new") / "in the way");
    ProgramResult r = Run("wait 200\nquit\n", "--jacket none");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("tvk7: The settings cannot be saved ("), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("keeps the settings saved before"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(ProgramFile("settings.dat")), before);
}

TEST_F(MeterProgram, AnUnopenableDataFileIsToldAndTheRunGoesOn)
{
    ASSERT_TRUE(DeviceFileSystem::SetRoot(root));
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    PersistedSettings s;
    s.m_dataPath = "\\no such folder\\data.tvk";
    std::string error;
    ASSERT_TRUE(settingsfile::Save(s, DeviceFileSystem::ProgramDirectory(), error)) << error;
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
        // The inner block destroys the archive and the file before the program opens the same
        // path.
        CFile file;
        ASSERT_TRUE(file.OpenHost(tempdata, CFile::modeCreate | CFile::modeWrite));
        CArchive ar(file, CArchive::store);
        // 0x7A opens the start-of-test item: eight bytes, the job, the area and the test number
        // follow, in the order the reader expects them.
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
        // A fourth interval item breaks off after its tag and three bytes, and no 0x85 end item
        // follows. These two signs tell this file from one that a normal exit has closed.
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
    // The folder was created empty above, so the one file in it can only come from this start.
    ASSERT_EQ(kept.size(), 1u) << "the unsaved measurement is kept";
    EXPECT_EQ(kept[0].extension(), ".tvk");
    CFile file;
    ASSERT_TRUE(file.OpenHost(kept[0], CFile::modeRead));
    CArchive ar(file, CArchive::load);
    MeasurementFile m = ReadMeasurementFile(ar);
    // The copy has to read without an error and with an end item, although the file it came from
    // had neither a whole last item nor an end. Three intervals remain, so the broken fourth is
    // not counted.
    EXPECT_EQ(m.error, "") << "at offset " << m.errorOffset;
    EXPECT_TRUE(m.ended);
    ASSERT_EQ(m.tests.size(), 1u);
    EXPECT_EQ(m.tests[0].job, "Job");
    EXPECT_EQ(m.tests[0].intervals.size(), 3u);

    // The next start finds nothing to keep: only the end item of the exit.
    r = Run("wait 300\nquit\n", "--jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The braces make a default directory_iterator, which is the end position, so distance counts
    // the entries. It stays at 1 because the data file held just the end item when this run began.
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
    // Entries 5 and 6 mark the boundary: of the nine values in the constants file the sixth still
    // arrives, as 40.7, while entry 6 holds 42.8 in spite of the seventh 40.
    EXPECT_NEAR(s.m_calibration[5], 40.7, 1e-5);
    EXPECT_EQ(s.m_calibration[6], 42.8);
}

TEST_F(MeterProgram, ConstantsThatAreNoNumbersAreToldOnceAtTheStart)
{
    std::filesystem::create_directories(root / "My Documents");
    std::ofstream(root / "My Documents" / "JX7v1.cfg") << "Calibrations: nan 40 inf 40 40 40\n";
    // The message box in front is named by what a script cannot find in it.
    ProgramResult r = Run("wait 300\nclick 999\n", "--jacket none");
    // The click on 999 is meant to fail. A script error ends the program with code 2, and its text
    // carries the caption of the box in front, which is how the test learns that the box is up.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("there is no control 999 in \"Calibration\""), std::string::npos) << r.err;
    // Whatever the first run stored goes, so that the second run is a first start again and takes
    // its calibration from the constants file.
    std::filesystem::remove_all(root / "Program Files");
    r = Run("wait 300\nclick 1\nwait 300\nclick 1\n", "--jacket none");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("run.script:4: click 1: no dialog or message box is open"), std::string::npos) << r.err;
}

TEST_F(MeterProgram, BadJacketSourceIsRefusedNamingTheForms)
{
    ProgramResult r = Run("quit\n", "--jacket scene:moon");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("scene:street"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The view's client area of a snapshot: the pages, without the title bar
// and the menu bar (whose items follow the commands of the moment).
std::shared_ptr<Surface> ClientOf(const std::filesystem::path& png)
{
    std::string error;
    std::shared_ptr<Surface> screen = PngFile::Read(png, &error);
    // An EXPECT does not leave the function, and an ASSERT cannot be used in one that returns a
    // value. The null check after it keeps a failed read from being dereferenced, and callers
    // assert on the result.
    EXPECT_TRUE(screen) << error;
    if (!screen)
        return nullptr;
    const CRect r = shell::kClientArea;
    auto client = std::make_shared<Surface>(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x)
            client->Set(x, y, screen->At(r.left + x, r.top + y));
    }
    return client;
}

TEST_F(MeterProgram, AScriptedTestWritesOneStartItsIntervalsOldestFirstAndTheMarkersInOrder)
{
    // Start, the markers pictured 3 and 10, Stop: at screen coordinates.
    ProgramResult r = Run("wait 500\ntap 431 529\nwait 300\ntap 141 331\nwait 200\ntap 396 331\nwait 300\n"
                          "tap 431 529\nwait 300\nquit\n",
                          "--pace fast --jacket calibrator:94");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ProgramResult dump = RunProgram(TVKDUMP, "--json '" + ProgramFile("tempdata.tvk").string() + "'", dir.path());
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    std::string error;
    std::optional<formats::JsonValue> json = formats::JsonValue::ParseObject(dump.out, error);
    ASSERT_TRUE(json) << error;
    ASSERT_EQ(json->Find("markers")->Items().size(), 0u) << "no marker before the start";
    const auto& tests = json->Find("tests")->Items();
    ASSERT_EQ(tests.size(), 1u) << "one start-of-test item";
    EXPECT_EQ(tests[0].Find("number")->AsNumber(), 1);
    EXPECT_EQ(tests[0].Find("job")->AsString(), "Untitled Job");
    const auto& intervals = tests[0].Find("intervals")->Items();
    // The number of intervals depends on the waits and the pace, so only a lower bound is asked
    // for. Two are the least that let the loop compare neighbours.
    ASSERT_GE(intervals.size(), 2u);
    // A steady 94 dB: the run's exposure grows with every interval, so the
    // file's order is the intervals' order.
    for (std::size_t i = 1; i < intervals.size(); ++i)
        ASSERT_GT(intervals[i].Find("exposure")->AsNumber(), intervals[i - 1].Find("exposure")->AsNumber()) << i;
    EXPECT_NEAR(intervals.back().Find("levelA")->Find("F")->AsNumber(), 94.0, 0.1);
    const auto& markers = tests[0].Find("markers")->Items();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].Find("number")->AsNumber(), 3);
    // The button pictured 10 is stored as number 0.
    EXPECT_EQ(markers[1].Find("number")->AsNumber(), 0);
    // Equal counts are allowed, since both markers may fall between the same two intervals.
    EXPECT_LE(markers[0].Find("afterIntervals")->AsNumber(), markers[1].Find("afterIntervals")->AsNumber());
    EXPECT_LE(markers[1].Find("afterIntervals")->AsNumber(), double(intervals.size()));
}

// Before any test, with the calibrator's steady 94 dB in fast pace: the
// same frame every run, whatever the speed of the machine.
TEST_F(MeterProgram, EachPageBeforeAnyTestMatchesItsGolden)
{
    // One run takes all the pictures, so the order of the rows matters: each page starts from the
    // state the one before left. The last row has no tap and stays on Ln, where the down key moves
    // the range to row 3.
    const struct {
        const char* name;
        const char* before;  // script lines that bring the page up
    } pages[] = {
        {"program_main", ""},
        {"program_octave", "tap 141 567\n"},
        {"program_leq", "tap 230 567\n"},
        {"program_dose", "tap 292 567\n"},
        {"program_ln", "tap 350 567\n"},
        {"program_ln_range_row_3", "key down\n"},
    };
    std::string script = "wait 1000\n";
    for (const auto& p : pages)
        script += std::string(p.before) + "wait 400\nsnapshot " + (dir.path() / p.name).string() + ".png\n";
    script += "quit\n";
    ProgramResult r = Run(script, "--pace fast --jacket calibrator:94");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& p : pages) {
        std::shared_ptr<Surface> client = ClientOf(dir.path() / (std::string(p.name) + ".png"));
        ASSERT_TRUE(client);
        EXPECT_TRUE(MatchesGolden(*client, p.name));
    }
}

// A recorded run: the held jacket hands out an exact number of chunks of
// the street scene, and each release waits until the view has shown them,
// so every run ends in the same state whatever the speed of the machine.
TEST_F(MeterProgram, EachPageAfterARecordedRunMatchesItsGolden)
{
    // Main needs no tap because the recording ends on that page. The name serves both as the
    // snapshot's file name and as the golden's.
    const struct {
        const char* name;
        const char* tab;  // the tap that brings the page up
    } pages[] = {
        {"program_run_main", ""},
        {"program_run_octave", "tap 141 567\n"},
        {"program_run_leq", "tap 230 567\n"},
        {"program_run_dose", "tap 292 567\n"},
        {"program_run_ln", "tap 350 567\n"},
    };
    std::string script = "jacket hold\njacket source scene:street\njacket attach\n"
                         "jacket release 20\n"  // the priming
                         "jacket release 5\n"
                         "tap 431 529\n"  // Start
                         "jacket release 150\n"
                         "tap 141 331\n"  // the marker pictured 3
                         "jacket release 150\n"
                         "tap 396 331\n"  // the marker pictured 10
                         "jacket release 100\n"
                         "tap 431 529\n";  // Stop
    for (const auto& p : pages)
        script += std::string(p.tab) + "wait 400\nsnapshot " + (dir.path() / p.name).string() + ".png\n";
    script += "quit\n";
    // Started with no jacket, since the script itself attaches one after putting it on hold. No
    // chunk can then arrive that the script has not released.
    ProgramResult r = Run(script, "--pace fast --jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& p : pages) {
        std::shared_ptr<Surface> client = ClientOf(dir.path() / (std::string(p.name) + ".png"));
        ASSERT_TRUE(client);
        EXPECT_TRUE(MatchesGolden(*client, p.name));
    }
    // The file holds exactly what was released while the test ran.
    CFile file;
    ASSERT_TRUE(file.OpenHost(ProgramFile("tempdata.tvk"), CFile::modeRead));
    CArchive ar(file, CArchive::load);
    MeasurementFile m = ReadMeasurementFile(ar);
    EXPECT_EQ(m.error, "");
    ASSERT_EQ(m.tests.size(), 1u);
    // The releases between Start and Stop add up: 150 + 150 + 100 = 400. The 20 and 5 before Start
    // must not be in the file.
    EXPECT_EQ(m.tests[0].intervals.size(), 400u);
    ASSERT_EQ(m.tests[0].markers.size(), 2u);
    // Markers count the intervals of their test written before them: the first tap follows 150
    // releases, the second 150 + 150 = 300.
    EXPECT_EQ(m.tests[0].markers[0].afterIntervals, 150);
    EXPECT_EQ(m.tests[0].markers[1].afterIntervals, 300);
}

TEST_F(MeterProgram, StartWithoutTheJacketShowsTheHardwareError)
{
    const auto shot = dir.path() / "no-jacket.png";
    ProgramResult r =
        Run("wait 300\ntap 431 529\nwait 300\nsnapshot " + shot.string() + "\nkey enter\nwait 300\nquit\n",
            "--jacket none");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::shared_ptr<Surface> client = ClientOf(shot);
    ASSERT_TRUE(client);
    // The picture was taken before Enter, so it shows the error box over the main page.
    EXPECT_TRUE(MatchesGolden(*client, "program_start_without_jacket"));
    EXPECT_EQ(Slurp(ProgramFile("tempdata.tvk")), "\x85") << "no test was started";
}

}  // namespace
