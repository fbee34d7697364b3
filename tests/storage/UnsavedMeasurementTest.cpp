/*
 * Checks how UnsavedMeasurement::Keep rescues the data file that the last run left behind. Put
 * lays down raw item bytes, Keep is called with a fixed time, and the tests compare the Result and
 * the files on disk with what should have been kept. A kept file leaves its old place for a dated
 * name, first in the documents folder, then beside the data file. If no name is free, mustAppend
 * tells the caller to go on writing after the old content, which the last test does through
 * DataFile.
 */
#include "storage/UnsavedMeasurement.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "storage/DataFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <utility>
#include <vector>

namespace {

const std::string kData = "\\Program Files\\TVK-7\\tempdata.tvk";
constexpr std::time_t kNow = 1700000000;

// A start-of-test item (job A, area B, test 1) and one interval of zeros.
std::string OneTest()
{
    // The length is given because the text holds zero bytes, at which a plain literal would end: 1
    // type byte, 8 zeros, two strings of 6 bytes and a 4-byte number make 25.
    std::string start("\x7A\0\0\0\0\0\0\0\0\xFF\xFE\xFF\x01\x41\x00\xFF\xFE\xFF\x01\x42\x00\x01\0\0\0", 25);
    std::string interval = "\x6F\x01";
    // Three groups of one version byte and 60 zeros, with the 2 bytes before them and the 160
    // after: 2 + 183 + 160 = 345, the size of a stored interval.
    for (int g = 0; g < 3; ++g)
        interval += '\x01' + std::string(60, '\0');
    interval += std::string(160, '\0');
    return start + interval;
}

class UnsavedMeasurementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
        std::filesystem::create_directories(dir.path() / "Program Files" / "TVK-7");
        std::filesystem::create_directories(dir.path() / "My Documents");
    }
    std::filesystem::path Host(const std::string& device) { return *DeviceFileSystem::ToHost(device); }
    void Put(const std::string& device, const std::string& bytes)
    {
        std::ofstream(Host(device), std::ios::binary) << bytes;
    }
    // The path Keep tries first. It is worked out through BaseName because the name depends on the
    // time zone in which the tests run.
    std::string Kept()
    {
        return std::string(UnsavedMeasurement::kFolder) + UnsavedMeasurement::BaseName(kNow) + ".tvk";
    }

    TempDir dir;
};

// The local date and time: 1 700 000 000 s is 14 November 2023, 22:13:20 UTC.
TEST_F(UnsavedMeasurementTest, NamesCarryTheLocalDateAndTime)
{
    const char* was = std::getenv("TZ");
    // Copied because setenv may invalidate what getenv returned; the pointer itself is later used
    // only to tell whether the variable was set.
    const std::string saved = was ? was : "";
    // The sign in TZ follows POSIX, positive to the west: YST5 is five hours behind UTC, so
    // 22:13:20 becomes 17:13:20.
    const struct {
        const char* tz;
        const char* name;
    } cases[] = {
        {"UTC0", "Unsaved 2023-11-14 22-13-20"},
        {"XST-3", "Unsaved 2023-11-15 01-13-20"},  // three hours east, past midnight
        {"YST5", "Unsaved 2023-11-14 17-13-20"},
    };
    for (const auto& c : cases) {
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        // EXPECT rather than ASSERT, so that a mismatch cannot leave the function before TZ is
        // restored.
        EXPECT_EQ(UnsavedMeasurement::BaseName(kNow), c.name) << c.tz;
    }
    if (was)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST_F(UnsavedMeasurementTest, WhatTheLastRunLeftDecidesWhatIsKept)
{
    const std::string test = OneTest();
    struct Case {
        const char* what;
        std::string data;  // "-" for no data file
        bool kept;
        std::string keptBytes;
    };
    // A file is kept if it holds at least one whole item besides the end item. An item cut short
    // is dropped, as is whatever follows an end item, and the kept file closes with a single 0x85.
    // In the power loss case, the first 40 bytes of a second interval are dropped.
    const Case cases[] = {
        {"no data file", "-", false, ""},
        {"an empty data file", "", false, ""},
        {"only the end item of a clean exit", "\x85", false, ""},
        {"no whole item", "\x7A\x00\x00", false, ""},
        {"an exit without Save As", test + "\x85", true, test + "\x85"},
        {"a crash: no end item", test, true, test + "\x85"},
        {"a power loss in an item", test + test.substr(25, 40), true, test + "\x85"},
        {"data after the end item", "\x90\x02\x85\x90", true, "\x90\x02\x85"},
        {"markers only", "\x90\x02", true, "\x90\x02\x85"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(Host(kData));
        // kNow is the same in each turn, so a file left from the turn before would push the next
        // one to a name with " (2)".
        std::filesystem::remove_all(dir.path() / "My Documents");
        std::filesystem::create_directories(dir.path() / "My Documents");
        if (c.data != "-")
            Put(kData, c.data);
        UnsavedMeasurement::Result r = UnsavedMeasurement::Keep(kData, kNow);
        EXPECT_EQ(r.kept, c.kept) << c.what;
        EXPECT_FALSE(r.mustAppend) << c.what;
        if (c.kept) {
            EXPECT_EQ(r.keptPath, Kept()) << c.what;
            EXPECT_EQ(Slurp(Host(Kept())), c.keptBytes) << c.what;
            EXPECT_FALSE(std::filesystem::exists(Host(kData))) << c.what;
            EXPECT_NE(r.message.find(Kept()), std::string::npos) << r.message;
            // The message must give the device path, not the host folder it is mapped to.
            EXPECT_EQ(r.message.find(dir.path().string()), std::string::npos) << r.message;
        } else {
            EXPECT_EQ(r.message, "") << c.what;
            EXPECT_EQ(std::filesystem::exists(Host(kData)), c.data != "-") << "left alone: " << c.what;
        }
    }
}

TEST_F(UnsavedMeasurementTest, AnOlderKeptFileIsNeverReplaced)
{
    Put(Kept(), "older");
    // A marker without an end item; Keep adds the 0x85 checked below.
    Put(kData, "\x90\x01");
    UnsavedMeasurement::Result r = UnsavedMeasurement::Keep(kData, kNow);
    ASSERT_TRUE(r.kept);
    EXPECT_EQ(r.keptPath, std::string(UnsavedMeasurement::kFolder) + UnsavedMeasurement::BaseName(kNow) + " (2).tvk");
    EXPECT_EQ(Slurp(Host(Kept())), "older");
    EXPECT_EQ(Slurp(Host(r.keptPath)), "\x90\x01\x85");
}

TEST_F(UnsavedMeasurementTest, WhatLiesBesideGoesThroughTheCallersCarryAndItsTroubleIsTold)
{
    Put(kData, OneTest());
    std::vector<std::pair<std::string, std::string>> carried;
    // The callback gets the old and the new device path. Returning false does not undo the
    // keeping: its error text is only added to the message.
    UnsavedMeasurement::Result r =
        UnsavedMeasurement::Keep(kData, kNow, [&](const std::string& from, const std::string& to, std::string& error) {
            carried.emplace_back(from, to);
            error = "the clips cannot follow";
            return false;
        });
    ASSERT_TRUE(r.kept);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].first, kData);
    EXPECT_EQ(carried[0].second, Kept());
    EXPECT_NE(r.message.find("It is kept as " + Kept() + ". the clips cannot follow"), std::string::npos) << r.message;
}

TEST_F(UnsavedMeasurementTest, WithoutTheDocumentsFolderItIsKeptBesideTheDataFile)
{
    std::filesystem::remove_all(dir.path() / "My Documents");
    Put(kData, "\x90\x01");
    UnsavedMeasurement::Result r = UnsavedMeasurement::Keep(kData, kNow);
    ASSERT_TRUE(r.kept) << r.message;
    EXPECT_EQ(r.keptPath, "\\Program Files\\TVK-7\\" + UnsavedMeasurement::BaseName(kNow) + ".tvk");
    EXPECT_EQ(Slurp(Host(r.keptPath)), "\x90\x01\x85");
}

TEST_F(UnsavedMeasurementTest, WhatCannotBeKeptIsNotEmptiedButContinued)
{
    // A data file in the documents folder, every name there taken.
    const std::string data = "\\My Documents\\site.tvk";
    // The data file's own folder is the documents folder here, so there is no second place to turn
    // to. With the plain name and the numbers 2 to 100 taken, Keep finds no name.
    Put(data, "\x90\x01\x85");
    Put(Kept(), "x");
    for (int n = 2; n <= 100; ++n)
        Put(std::string(UnsavedMeasurement::kFolder) + UnsavedMeasurement::BaseName(kNow) + " (" + std::to_string(n) +
                ").tvk",
            "x");
    UnsavedMeasurement::Result r = UnsavedMeasurement::Keep(data, kNow);
    EXPECT_FALSE(r.kept);
    ASSERT_TRUE(r.mustAppend);
    EXPECT_NE(r.message.find(data), std::string::npos) << r.message;

    // The data file then goes on after what it held.
    DataFile file;
    std::string error;
    // Opened to append, as mustAppend demands: starting the file afresh would lose the measurement
    // that could not be moved.
    ASSERT_TRUE(file.Open(data, error, DataFile::Start::append)) << error;
    file.WriteMarker(2, error);
    ASSERT_TRUE(file.Close(error)) << error;
    // The old end item has given way to the new marker, and the closed file again ends with a
    // single 0x85.
    EXPECT_EQ(Slurp(Host(data)), "\x90\x01\x90\x02\x85");
}

}  // namespace
