/*
 * Drives a DataFile over a device root in a temporary folder and judges it by the exact bytes left
 * on the host disk. Each test opens or tries to open a file, writes items, then ends with SaveAs,
 * Restart, Move or Close and reads the files back through Bytes. The end item 0x85 is the
 * recurring check: SaveAs puts it in the copy and Close in the data file, while Restart and Move
 * write none. Failed calls must lose nothing already written.
 */
#include "app/files/DataFile.h"

#include "analysis/IntervalRecord.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
        // Made by hand because SaveAs does not create a missing folder; the refused "\\missing
        // folder" destination further down relies on that.
        std::filesystem::create_directories(dir.path() / "My Documents");
    }
    std::string Bytes(const std::string& device)
    {
        // A file that cannot be opened also reads as "", so an empty result alone does not prove
        // that the file exists.
        std::ifstream in(*DeviceFileSystem::ToHost(device), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempDir dir;
    DataFile data;
    IntervalRecord record{};
    std::string error;
};

TEST_F(DataFileTest, SaveAsRightAfterStartHoldsOnlyTheEndItem)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", &error)) << error;
    ASSERT_TRUE(data.SaveAs("\\My Documents\\a.tvk", &error)) << error;
    EXPECT_EQ(Bytes("\\My Documents\\a.tvk"), "\x85");
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "");
}

TEST_F(DataFileTest, SaveAsCopiesTheTestAndEmptiesTheDataFile)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", &error));
    data.WriteMarker(3);  // no test running: still written
    data.WriteStartOfTest("A", "B", 1);
    for (int i = 0; i < 20; ++i)  // more than one 4096-byte buffer
        data.WriteInterval(record);
    ASSERT_TRUE(data.SaveAs("\\My Documents\\m.tvk", &error)) << error;
    std::string m = Bytes("\\My Documents\\m.tvk");
    // Marker 2, start of test 25, twenty intervals of 345 and the end item: 6928 bytes. The first
    // interval's tag 0x6F therefore sits at 2 + 25 = 27.
    ASSERT_EQ(m.size(), 2u + 25 + 20 * 345 + 1);
    EXPECT_EQ(m.substr(0, 3), "\x90\x03\x7A");
    EXPECT_EQ(static_cast<unsigned char>(m[27]), 0x6F);
    EXPECT_EQ(static_cast<unsigned char>(m.back()), 0x85);
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "");

    // The writer goes on in the emptied file.
    data.WriteMarker(1);
    ASSERT_TRUE(data.Close(&error));
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "\x90\x01\x85");
}

TEST_F(DataFileTest, RestartAndMoveWriteNoEndItem)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", &error));
    data.WriteMarker(5);
    ASSERT_TRUE(data.Restart(&error));
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "");
    data.WriteMarker(6);
    ASSERT_TRUE(data.Move("\\My Documents\\moved.tvk", &error)) << error;
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "\x90\x06");  // flushed, no end item
    EXPECT_EQ(Bytes("\\My Documents\\moved.tvk"), "");
    EXPECT_EQ(data.Path(), "\\My Documents\\moved.tvk");
}

TEST_F(DataFileTest, UnopenableDataFileDropsItemsAndStaysUsable)
{
    EXPECT_FALSE(data.Open("\\no such folder\\d.tvk", &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(data.IsOpen());
    // Reports success though the item is dropped; the last check of this test finds marker 2
    // alone, so marker 1 was not held back for the next file.
    EXPECT_TRUE(data.WriteMarker(1));
    EXPECT_FALSE(data.SaveAs("\\My Documents\\x.tvk", &error));
    EXPECT_NE(error.find("not open"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "My Documents" / "x.tvk"));

    EXPECT_FALSE(data.Open("", &error));
    ASSERT_TRUE(data.Move("\\d.tvk", &error)) << error;
    data.WriteMarker(2);
    ASSERT_TRUE(data.Close(&error));
    EXPECT_EQ(Bytes("\\d.tvk"), "\x90\x02\x85");
}

TEST_F(DataFileTest, FailedSaveAsLeavesTheDataFileUntouched)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", &error));
    data.WriteStartOfTest("A", "B", 1);
    data.WriteInterval(record);
    // A folder that is not there, a path climbing out of the root, and a name that is itself a
    // folder.
    const char* refused[] = {"\\missing folder\\m.tvk", "\\..\\m.tvk", "\\My Documents"};
    for (const char* destination : refused) {
        EXPECT_FALSE(data.SaveAs(destination, &error)) << destination;
        EXPECT_FALSE(error.empty());
    }
    ASSERT_TRUE(data.SaveAs("\\My Documents\\ok.tvk", &error)) << error;
    EXPECT_EQ(Bytes("\\My Documents\\ok.tvk").size(), 25u + 345 + 1) << "one end item, nothing lost";
}

TEST_F(DataFileTest, MoveToAnUnopenablePathKeepsTheOldFile)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", &error));
    data.WriteMarker(8);
    EXPECT_FALSE(data.Move("C:\\elsewhere.tvk", &error));
    EXPECT_EQ(data.Path(), "\\tempdata.tvk");
    data.WriteMarker(9);
    ASSERT_TRUE(data.Close(&error));
    // Marker 8 from before the refused move and 9 from after it, in order, with one end item.
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "\x90\x08\x90\x09\x85");
}

}  // namespace
