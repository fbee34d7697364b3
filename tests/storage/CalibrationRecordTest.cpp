/*
 * Tests an append-only text record and the JSON sidecar files that accompany measurement files,
 * using real files below a temporary device root. Record tests append through AppendLine or plant
 * raw bytes, then look at the bytes on disk and at what ReadLines makes of them. One test forks
 * writers and kills them to check that a torn line stays apart from the lines after it. Sidecar
 * tests follow a file as it is written, copied, moved and kept together with its measurement.
 */
#include "storage/CalibrationRecord.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "storage/DataFile.h"
#include "storage/MeasurementSidecar.h"
#include "storage/UnsavedMeasurement.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test runs on a fresh fixture object, so SetUp points the device file system at a new
// directory and no record carries over.
class CalibrationRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path())); }
    std::filesystem::path Host(const std::string& device) { return *DeviceFileSystem::ToHost(device); }
    // Reads the raw bytes without the record's own reader. A missing file gives an empty string,
    // so absence is checked with exists instead.
    std::string Bytes(const std::string& device)
    {
        std::ifstream in(Host(device), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A failed read is reported as a test failure and yields an empty list, which lets the caller
    // go on to its own comparison.
    std::vector<std::string> Lines()
    {
        std::string error;
        std::optional<std::vector<std::string>> lines = calibrationrecord::ReadLines(calibrationrecord::kPath, error);
        EXPECT_TRUE(lines) << error;
        return lines.value_or(std::vector<std::string>{});
    }
    TempDir dir;
};

TEST_F(CalibrationRecordTest, AppendsLinesAndNeverTruncates)
{
    EXPECT_TRUE(Lines().empty());  // no record yet
    std::string error;
    ASSERT_TRUE(calibrationrecord::AppendLine(calibrationrecord::kPath, R"({"n":1})", error)) << error;
    ASSERT_TRUE(calibrationrecord::AppendLine(calibrationrecord::kPath, R"({"n":2})", error)) << error;
    EXPECT_EQ(Bytes(calibrationrecord::kPath), "{\"n\":1}\n{\"n\":2}\n");
    EXPECT_EQ(Lines(), (std::vector<std::string>{R"({"n":1})", R"({"n":2})"}));
    // A line break inside the text would turn one entry into two, so the append is refused and the
    // record keeps its two lines.
    EXPECT_FALSE(calibrationrecord::AppendLine(calibrationrecord::kPath, "two\nlines", error));
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(CalibrationRecordTest, ACutShortLastLineIsLeftOut)
{
    std::ofstream(Host(calibrationrecord::kPath), std::ios::binary) << "{\"n\":1}\n{\"n\":2}\n{\"n\":";
    EXPECT_EQ(Lines(), (std::vector<std::string>{R"({"n":1})", R"({"n":2})"}));
    // The next append ends the cut line first: the new line stands alone.
    std::string error;
    ASSERT_TRUE(calibrationrecord::AppendLine(calibrationrecord::kPath, R"({"n":3})", error)) << error;
    EXPECT_EQ(Lines(), (std::vector<std::string>{R"({"n":1})", R"({"n":2})", R"({"n":)", R"({"n":3})"}));
}

// Writers killed at any moment, one after another, leave a reader whole
// lines, each exactly as written, and at most the start of one for each
// kill: never a line run into another.
TEST_F(CalibrationRecordTest, KilledWritersLeaveNoHalfLineInAnother)
{
    const std::string body(60000, 'x');
    const std::filesystem::path record = Host(calibrationrecord::kPath);
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        // The wait below measures growth from here. In round 0 a line takes 60005 bytes with its
        // prefix and newline, so 180000 new bytes mean at least two whole lines; this gives the
        // lower bound of 16 for eight rounds.
        const std::uintmax_t start = std::filesystem::exists(record) ? std::filesystem::file_size(record) : 0;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            // The child loops until the signal ends it, so it does not return into the test runner
            // as a second copy of the tests.
            for (int n = 0;; ++n)
                calibrationrecord::AppendLine(calibrationrecord::kPath,
                                              std::to_string(round) + ":" + std::to_string(n) + ":" + body, error);
        }
        // Killed once it has written a few lines, while it writes more.
        while (!std::filesystem::exists(record) || std::filesystem::file_size(record) < start + 3 * body.size())
            ::usleep(500);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    // round and next name the line due now. After a cut line next stays put, and the following
    // line has to be the first of the next round.
    int whole = 0, cut = 0, round = 0, next = 0;
    for (const std::string& line : Lines()) {
        const std::string expected = std::to_string(round) + ":" + std::to_string(next) + ":" + body;
        if (line == expected) {
            ++whole;
            ++next;
        } else if (line == std::to_string(round + 1) + ":0:" + body) {
            ++whole;
            ++round;
            next = 1;
        } else {
            // Only the start of the line that was being written.
            EXPECT_EQ(expected.compare(0, line.size(), line), 0) << "a line that was never written";
            ++cut;
        }
    }
    EXPECT_EQ(round, kRounds - 1);
    EXPECT_GE(whole, 2 * kRounds);
    // The last round's torn tail has no later append to end it, so the reader leaves it out and it
    // does not count here.
    EXPECT_LE(cut, kRounds);
}

TEST_F(CalibrationRecordTest, ASidecarIsNamedAfterItsMeasurement)
{
    // The extension is replaced whatever its case. A name without it gets .json appended, and the
    // dot in the folder a.b is not taken for an extension.
    const struct {
        const char* measurement;
        const char* sidecar;
    } cases[] = {
        {"\\My Documents\\a.tvk", "\\My Documents\\a.json"},
        {"\\My Documents\\A.TVK", "\\My Documents\\A.json"},
        {"\\My Documents\\b.Tvk", "\\My Documents\\b.json"},
        {"\\My Documents\\a.b\\c", "\\My Documents\\a.b\\c.json"},
        {"\\My Documents\\data", "\\My Documents\\data.json"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measurementsidecar::PathFor(c.measurement), c.sidecar) << c.measurement;
}

TEST_F(CalibrationRecordTest, ASidecarFollowsItsMeasurement)
{
    std::filesystem::create_directories(dir.path() / "My Documents");
    std::string error;
    ASSERT_TRUE(measurementsidecar::Write("\\a.tvk", "{\"checks\":{}}\n", error)) << error;
    EXPECT_EQ(Bytes("\\a.json"), "{\"checks\":{}}\n");
    EXPECT_FALSE(std::filesystem::exists(Host("\\a.json.new")));
    ASSERT_TRUE(measurementsidecar::CopyBeside("\\a.tvk", "\\My Documents\\b.tvk", error)) << error;
    EXPECT_EQ(Bytes("\\My Documents\\b.json"), "{\"checks\":{}}\n");
    ASSERT_TRUE(measurementsidecar::MoveBeside("\\a.tvk", "\\My Documents\\c.tvk", error)) << error;
    EXPECT_FALSE(std::filesystem::exists(Host("\\a.json")));
    EXPECT_EQ(Bytes("\\My Documents\\c.json"), "{\"checks\":{}}\n");
    // A measurement without a sidecar takes none, and loses a stale one.
    ASSERT_TRUE(measurementsidecar::CopyBeside("\\a.tvk", "\\My Documents\\c.tvk", error)) << error;
    // a.json was moved away above, so this copy had no source and had to delete the c.json of the
    // earlier move.
    EXPECT_FALSE(std::filesystem::exists(Host("\\My Documents\\c.json")));
    std::string none;
    EXPECT_FALSE(measurementsidecar::Read("\\a.tvk", none));
    EXPECT_TRUE(none.empty());
}

// The unsaved measurement kept at a start takes its checks along.
TEST_F(CalibrationRecordTest, TheKeptUnsavedMeasurementTakesItsSidecar)
{
    std::filesystem::create_directories(dir.path() / "My Documents");
    const std::string data = "\\tempdata.tvk";
    {
        DataFile file;
        std::string error;
        ASSERT_TRUE(file.Open(data, error)) << error;
        ASSERT_TRUE(file.WriteStartOfTest("job", "area", 1, error)) << error;
        ASSERT_TRUE(file.Close(error)) << error;
    }
    std::string error;
    ASSERT_TRUE(measurementsidecar::Write(data, "{\"checks\":{}}\n", error)) << error;
    UnsavedMeasurement::Result kept = UnsavedMeasurement::Keep(data, 1700000000);
    ASSERT_TRUE(kept.kept) << kept.message;
    // The expected sidecar path is derived from keptPath, so the test does not depend on the name
    // Keep chooses.
    EXPECT_EQ(Bytes(measurementsidecar::PathFor(kept.keptPath)), "{\"checks\":{}}\n");
    EXPECT_FALSE(std::filesystem::exists(Host("\\tempdata.json")));
}

}  // namespace
