// The program killed outright (SIGKILL) at random moments of its start,
// of a recording and of its exit, again and again in one device root:
// settings.dat always reads, the data file always reads up to its last
// whole item, and the next start keeps what the data file held as a
// measurement file of its own, byte for byte.
//
// make test runs 10 kills; the full 100 (any number, any seed):
//   TVK_KILL_RUNS=100 build/asan/tests/app/tvk_app_tests --gtest_filter='KillSafety.*'
// TVK_KILL_SEED=N repeats the kill times of a run (the program's own
// timing still varies).
#include "formats/MeasurementSidecarData.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "storage/MeasurementItems.h"
#include "storage/MeasurementReader.h"
#include "storage/PersistedSettings.h"
#include "storage/SettingsFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

int EnvNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// A data file as the next start finds it.
struct DataFileState {
    bool there = false;
    bool ended = false;
    std::string damage;  // anything but a cut through the last item
    std::string kept;    // what a start keeps of it: its whole items, ended; empty when it holds none
};

DataFileState Look(const fs::path& dataFile)
{
    DataFileState state;
    CFile file;
    if (!file.OpenHost(dataFile, CFile::modeRead))
        return state;
    state.there = true;
    CArchive ar(file, CArchive::load);
    MeasurementScan scan = ScanMeasurementFile(ar);
    if (!scan.error.empty() && (scan.error.rfind("truncated", 0) != 0 || scan.errorOffset != scan.wholeLength))
        state.damage = scan.error + " at offset " + std::to_string(scan.errorOffset);
    state.ended = scan.ended;
    if (scan.items > 0) {
        state.kept = Slurp(dataFile).substr(0, scan.wholeLength);
        if (!scan.ended)
            state.kept += static_cast<char>(items::kEnd);
    }
    return state;
}

// Where the kill fell, as the files tell it.
std::string WhenKilled(bool killed, const DataFileState& now, bool oldOneStillThere)
{
    if (!killed)
        return "ended before the kill";
    if (!now.there)
        return "start-up: the old data file kept, the new one not yet made";
    if (oldOneStillThere)
        return "start-up: before the old data file was kept";
    if (now.kept.empty())
        return "start-up or the first moments of recording: no item in the file yet";
    if (!now.ended)
        return "recording: the file ends without its end item";
    return "exit: after the end item";
}

// The measurement files kept there (their sidecars beside them aside).
std::set<fs::path> Documents(const fs::path& root)
{
    std::set<fs::path> files;
    for (const auto& e : fs::directory_iterator(root / "My Documents"))
        if (e.path().extension() == ".tvk")
            files.insert(e.path());
    return files;
}

class KillSafety : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "My Documents");
        // The notice of a kept measurement, when there is one, then Start, a
        // recording and Exit.
        std::ofstream(record) << "key enter\nwait 300\ntap 431 529\nwait 600\nquit\n";
        std::ofstream(look) << "key enter\nwait 300\nquit\n";
        ASSERT_TRUE(DeviceFileSystem::SetRoot(root));
    }

    // Starts the meter; kills it after `killAfter` unless it ends first.
    // True when it was killed.
    bool RunAndKill(const fs::path& script, Clock::duration killAfter, int& exitCode)
    {
        const std::string rootArg = root.string(), scriptArg = script.string(), out = (dir.path() / "out").string();
        std::vector<std::string> args = {TVK7,    "--ui",     "headless", "--pace",   "fast",        "--root",
                                         rootArg, "--script", scriptArg,  "--jacket", "scene:street"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, TVK7, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            return false;
        const auto until = Clock::now() + killAfter;
        int status = 0;
        for (;;) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return false;
            }
            if (Clock::now() >= until)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        // It may have ended on its own in the last moment.
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return WIFSIGNALED(status);
    }

    fs::path ProgramFile(const char* name) const { return root / "Program Files" / "TVK-7" / name; }

    TempDir dir;
    fs::path root = dir.path() / "root";
    fs::path record = dir.path() / "record.script";
    fs::path look = dir.path() / "look.script";
};

TEST_F(KillSafety, NothingIsLostWhereverTheProgramIsKilled)
{
    const int runs = EnvNumber("TVK_KILL_RUNS", 10);
    const unsigned seed = static_cast<unsigned>(EnvNumber("TVK_KILL_SEED", int(std::random_device{}() & 0x7FFFFFFF)));
    std::mt19937 random(seed);

    // Two runs to their end: a measurement to keep, and how long a run
    // that keeps one takes.
    int exitCode = -1;
    ASSERT_FALSE(RunAndKill(record, std::chrono::seconds(120), exitCode));
    ASSERT_EQ(exitCode, 0) << Slurp(dir.path() / "out");
    const auto started = Clock::now();
    ASSERT_FALSE(RunAndKill(record, std::chrono::seconds(120), exitCode));
    ASSERT_EQ(exitCode, 0) << Slurp(dir.path() / "out");
    const long lifetimeUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
    ASSERT_EQ(Documents(root).size(), 1u) << "the second start kept the first run's measurement";
    // A fifth of the kills fall in the start, the rest in the waiting, the
    // recording and the exit.
    std::uniform_int_distribution<int> fifth(0, 4);
    std::uniform_int_distribution<long> early(0, lifetimeUs / 4), late(lifetimeUs / 4, lifetimeUs * 21 / 20);
    auto moment = [&] { return std::chrono::microseconds(fifth(random) == 0 ? early(random) : late(random)); };

    std::string unkept = Look(ProgramFile("tempdata.tvk")).kept;
    ASSERT_FALSE(unkept.empty());
    std::map<std::string, int> outcomes;
    int keptFiles = 0;
    // The last start only looks, so that the last kill's measurement is kept too.
    for (int run = 0; run <= runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + " of seed " + std::to_string(seed));
        const std::set<fs::path> before = Documents(root);
        const bool last = run == runs;
        const bool killed =
            last ? RunAndKill(look, std::chrono::seconds(120), exitCode) : RunAndKill(record, moment(), exitCode);
        if (!killed) {
            ASSERT_EQ(exitCode, 0) << Slurp(dir.path() / "out");
        }

        if (fs::exists(ProgramFile("settings.dat"))) {
            PersistedSettings settings;
            EXPECT_EQ(settingsfile::Load(settings, DeviceFileSystem::ProgramDirectory()),
                      settingsfile::LoadResult::loaded)
                << "settings.dat is damaged";
        }
        const DataFileState now = Look(ProgramFile("tempdata.tvk"));
        ASSERT_EQ(now.damage, "") << "the data file";

        std::vector<fs::path> added;
        for (const fs::path& p : Documents(root))
            if (!before.count(p))
                added.push_back(p);
        ASSERT_LE(added.size(), 1u);
        const bool keptBefore = !unkept.empty() && added.empty();
        if (!added.empty()) {
            // The last run's measurement, kept byte for byte, readable.
            ASSERT_FALSE(unkept.empty()) << added[0] << " was kept from nothing";
            EXPECT_EQ(Slurp(added[0]), unkept) << added[0];
            CFile file;
            ASSERT_TRUE(file.OpenHost(added[0], CFile::modeRead));
            CArchive ar(file, CArchive::load);
            MeasurementFile m = ReadMeasurementFile(ar);
            EXPECT_EQ(m.error, "") << added[0];
            EXPECT_TRUE(m.ended) << added[0];
            // What is noted beside it (the clock of its test's start) reads whole.
            std::string why;
            EXPECT_TRUE(formats::ReadSidecar("\\My Documents\\" + added[0].filename().string(), why)) << why;
            ++keptFiles;
        } else if (!unkept.empty()) {
            // Killed before the start kept it: the data file still holds it.
            ASSERT_EQ(now.kept, unkept) << "the last run's measurement is neither kept nor in the data file";
        }
        if (!last)
            ++outcomes[WhenKilled(killed, now, keptBefore)];
        unkept = now.kept;
    }
    EXPECT_EQ(unkept, "") << "the last start kept the last measurement";
    std::cout << "kill safety, seed " << seed << ": " << runs << " kills, " << keptFiles
              << " measurements kept by the next start, settings.dat and the data file sound after each\n";
    for (const auto& [what, n] : outcomes)
        std::cout << "  " << n << " x " << what << "\n";
}

}  // namespace
