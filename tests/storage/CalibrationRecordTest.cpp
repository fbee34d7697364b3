#include "storage/CalibrationRecord.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "storage/MeasurementSidecar.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class CalibrationRecordTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path())); }
    std::filesystem::path Host(const std::string& device) { return *DeviceFileSystem::ToHost(device); }
    std::string Bytes(const std::string& device)
    {
        std::ifstream in(Host(device), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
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
    EXPECT_FALSE(calibrationrecord::AppendLine(calibrationrecord::kPath, "two\nlines", error));
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(CalibrationRecordTest, ACutShortLastLineIsLeftOut)
{
    std::ofstream(Host(calibrationrecord::kPath), std::ios::binary) << "{\"n\":1}\n{\"n\":2}\n{\"n\":";
    EXPECT_EQ(Lines(), (std::vector<std::string>{R"({"n":1})", R"({"n":2})"}));
    // The next append follows the torn tail on a line of its own.
    std::string error;
    ASSERT_TRUE(calibrationrecord::AppendLine(calibrationrecord::kPath, R"({"n":3})", error)) << error;
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "{\"n\":{\"n\":3}");  // the torn line and the new one: one bad line, no lost one
}

// A writer killed at any moment leaves only whole lines for a reader, each
// exactly as it was written.
TEST_F(CalibrationRecordTest, AKilledWriterLeavesNoHalfLine)
{
    const std::string body(60000, 'x');
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        for (int n = 0;; ++n)
            calibrationrecord::AppendLine(calibrationrecord::kPath, std::to_string(n) + ":" + body, error);
    }
    // Kill it once it has written a few lines, while it is writing more.
    while (std::filesystem::exists(Host(calibrationrecord::kPath)) == false ||
           std::filesystem::file_size(Host(calibrationrecord::kPath)) < 5 * body.size())
        ::usleep(1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 5u);
    for (std::size_t n = 0; n < lines.size(); ++n)
        EXPECT_EQ(lines[n], std::to_string(n) + ":" + body) << "line " << n;
}

TEST_F(CalibrationRecordTest, ASidecarIsNamedAfterItsMeasurement)
{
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
    EXPECT_FALSE(std::filesystem::exists(Host("\\My Documents\\c.json")));
    std::string none;
    EXPECT_FALSE(measurementsidecar::Read("\\a.tvk", none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
