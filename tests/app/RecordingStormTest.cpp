// The whole program recording while the jacket is pulled out and plugged in
// again and again, with codec losses between, all on one CPU. The source
// is a recording whose level steps by 1 dB every chunk, up and down, so
// that an interval repeated, lost or made up shows in the data file against
// the chunks the jacket delivered, which its call
// trace says which chunks were delivered: the file must hold every one of
// them once, in order, and nothing else.
#include "jacket/Transducer.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementReader.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kChunk = 4410;
constexpr int kRise = 39;  // chunks from the lowest level to the highest
constexpr int kPeriod = 2 * kRise;
constexpr double kLowestDb = 70.0;
constexpr int kPriming = 20;
constexpr int kCycles = 100;

// The level of chunk k: up 1 dB a chunk to the top, then down again, so
// that neighbours always differ by 1 dB and no step leaves a loud tail in
// the analyzer's filters over a quiet chunk.
double LevelOfChunk(std::size_t k)
{
    const int j = static_cast<int>(k % kPeriod);
    return kLowestDb + (j <= kRise ? j : kPeriod - j);
}

// One period of chunks: 1 kHz (a whole number of periods per chunk) at
// the chunk's level, as 32-bit float samples so that none is rounded.
void WriteSteppedTone(const std::filesystem::path& path)
{
    std::vector<float> samples;
    for (int j = 0; j < kPeriod; ++j) {
        const double pascals = 20e-6 * std::pow(10.0, LevelOfChunk(j) / 20.0) * std::numbers::sqrt2;
        const double fullScale = pascals * Transducer::kReferenceSensitivity / 32768.0;
        for (int i = 0; i < kChunk; ++i)
            samples.push_back(static_cast<float>(fullScale * std::sin(2 * std::numbers::pi * 1000.0 * i / 44100.0)));
    }
    auto u32 = [](std::ostream& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(static_cast<char>(v >> (8 * i)));
    };
    auto u16 = [](std::ostream& out, std::uint16_t v) {
        out.put(static_cast<char>(v));
        out.put(static_cast<char>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 4);
    std::ofstream out(path, std::ios::binary);
    out << "RIFF";
    u32(out, 36 + bytes);
    out << "WAVEfmt ";
    u32(out, 16);
    u16(out, 3);  // IEEE float
    u16(out, 1);
    u32(out, 44100);
    u32(out, 44100 * 4);
    u16(out, 4);
    u16(out, 32);
    out << "data";
    u32(out, bytes);
    for (float f : samples) {
        std::uint32_t v;
        std::memcpy(&v, &f, 4);
        u32(out, v);
    }
}

// Per chunk the jacket delivered, oldest first: whether it was zeros (the
// codec had lost its set-up).
std::vector<bool> DeliveredChunks(const std::filesystem::path& trace)
{
    std::vector<bool> zeros;
    std::istringstream lines(Slurp(trace));
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" samples ") != std::string::npos && line.find(" ok bytes=") != std::string::npos)
            zeros.push_back(line.find("(zeros:") != std::string::npos);
    }
    return zeros;
}

std::string StormScript(const std::filesystem::path& recording)
{
    std::ostringstream s;
    // Held at both ends, so that exactly the chunks after the priming fall
    // inside the test; free-running in between, at the machine's speed.
    s << "jacket hold\njacket source wav:" << recording.string() << "\njacket attach\n"
      << "jacket release " << kPriming << "\n"
      << "tap 431 529\n"  // Start
      << "jacket release 5\njacket resume\n";
    std::mt19937 random(17);
    std::uniform_int_distribution<int> pause(0, 60);
    for (int i = 0; i < kCycles; ++i) {
        s << "wait " << pause(random) << "\njacket detach\nwait " << pause(random) << "\njacket attach\nwait "
          << pause(random) << "\njacket codec-loss\n";
        // Now and then long enough for the device to set the codec up again.
        if (i % 10 == 9)
            s << "wait 700\n";
    }
    s << "wait 100\njacket hold\njacket release 5\n"
      << "tap 431 529\n"  // Stop
      << "quit\n";
    return s.str();
}

TEST(RecordingStorm, EveryChunkDeliveredDuringTheTestIsRecordedOnceInOrder)
{
    ASSERT_EQ(std::system("command -v taskset >/dev/null"), 0) << "taskset (util-linux) is needed";
    TempDir dir;
    const auto recording = dir.path() / "steps.wav";
    WriteSteppedTone(recording);
    const auto script = dir.path() / "storm.script";
    std::ofstream(script) << StormScript(recording);
    const auto root = dir.path() / "root";
    const auto trace = dir.path() / "trace.txt";
    // A deadlock is ended by the time-out (exit 124 or 137).
    ProgramResult r = RunProgram("taskset -c 0 timeout -k 10 600 " + std::string(TVK7),
                                 "--ui headless --pace fast --jacket none --root " + root.string() +
                                     " --jacket-trace " + trace.string() + " --script " + script.string(),
                                 dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* report : {"Sanitizer", "runtime error"})
        EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;

    const auto data = root / "Program Files" / "TVK-7" / "tempdata.tvk";
    ProgramResult dump = RunProgram(TVKDUMP, "'" + data.string() + "'", dir.path());
    EXPECT_EQ(dump.exitCode, 0) << dump.err;
    CFile file;
    ASSERT_TRUE(file.OpenHost(data, CFile::modeRead));
    CArchive ar(file, CArchive::load);
    MeasurementFile m = ReadMeasurementFile(ar);
    ASSERT_EQ(m.error, "") << "at offset " << m.errorOffset;
    ASSERT_EQ(m.tests.size(), 1u);
    const std::vector<IntervalRecord>& intervals = m.tests[0].intervals;

    const std::vector<bool> zeros = DeliveredChunks(trace);
    ASSERT_GE(zeros.size(), std::size_t(kPriming));
    const std::size_t expected = zeros.size() - kPriming;
    std::size_t silent = 0;
    double heard = kLowestDb;  // the level of the last chunk that was not zeros
    for (std::size_t i = 0; i < intervals.size() && i < expected; ++i) {
        const std::size_t chunk = kPriming + i;
        const double level = intervals[i].levelA.eqs;
        if (zeros[chunk]) {
            // The filters' tail of the last sound, then nothing.
            ++silent;
            ASSERT_LT(level, heard - 20) << "interval " << i << " should be the silent chunk " << chunk;
            continue;
        }
        heard = LevelOfChunk(chunk);
        ASSERT_NEAR(level, heard, 0.3) << "interval " << i << " should be chunk " << chunk;
    }
    EXPECT_EQ(intervals.size(), expected) << "intervals found against chunks delivered during the test";
    std::cout << "storm: " << kCycles << " removals and codec losses, " << zeros.size() << " chunks delivered, "
              << expected << " during the test, " << intervals.size() << " intervals recorded (" << silent
              << " of them silent)\n";
}

}  // namespace
