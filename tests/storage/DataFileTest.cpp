/*
 * Checks how the measurement writer keeps its file readable through saving, moving, restarting,
 * damage and a full disk. Tests write items through DataFile, then compare raw bytes or parse the
 * file with ReadBack, whose error field tells whether it consists of whole items. With the short
 * names A and B the sizes are fixed: 25 bytes for a start item, 345 for an interval, 2 for a
 * marker and 1 for the end item. Disk trouble comes from FileSizeLimit or FileFaults, both of
 * which act beyond a single file and have to be undone before writing can resume.
 */
#include "storage/DataFile.h"

#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/files/FileFaults.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "storage/MeasurementReader.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace {

// Files of this process cannot grow past a size while it lives, as on a
// full disk: the write that crosses it writes what fits, later ones fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process; with it ignored, the oversized write fails with an
        // error the writer can handle.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Only the soft limit is lowered. The hard one stays as it was, so Lift may raise the
        // limit again without privileges.
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    void Lift() { ::setrlimit(RLIMIT_FSIZE, &m_saved); }
    ~FileSizeLimit()
    {
        Lift();
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved{};
    void (*m_signal)(int);
};

// What tvkdump would find in a file: its items, or where it is damaged.
MeasurementFile ReadBack(const std::string& device)
{
    CFile file;
    EXPECT_TRUE(file.Open(device, CFile::modeRead)) << file.LastError();
    CArchive ar(file, CArchive::load);
    return ReadMeasurementFile(ar);
}

// An interval told apart from the others by its dose.
IntervalRecord Numbered(int n)
{
    // A float holds whole numbers exactly up to 16777216, far above the counts used here, so the
    // number survives the file and the cast back in Numbers.
    IntervalRecord r{};
    r.dose = static_cast<float>(n);
    return r;
}

// The numbers of a test's intervals, in file order.
std::vector<int> Numbers(const MeasurementFile::Test& test)
{
    std::vector<int> out;
    for (const auto& r : test.intervals)
        out.push_back(static_cast<int>(r.dose));
    return out;
}

// Half open: Range(140, 170) gives 140 to 169, matching the write helpers below.
std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int n = from; n < to; ++n)
        out.push_back(n);
    return out;
}

// Sums over all tests in the file, so intervals still count when one test is stored in more than
// one part.
std::size_t IntervalCount(const MeasurementFile& m)
{
    std::size_t n = 0;
    for (const auto& t : m.tests)
        n += t.intervals.size();
    return n;
}

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path()));
        std::filesystem::create_directories(dir.path() / "My Documents");
    }
    // Also runs after an ASSERT has left the test early, so a space limit does not reach the next
    // test.
    void TearDown() override { FileFaults::Clear(); }
    std::string Bytes(const std::string& device)
    {
        std::ifstream in(*DeviceFileSystem::ToHost(device), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Declared before data and therefore destroyed after it: the directory outlives the writer and
    // its open file.
    TempDir dir;
    DataFile data;
    IntervalRecord record{};
    std::string error;
};

TEST_F(DataFileTest, SaveAsRightAfterStartHoldsOnlyTheEndItem)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error)) << error;
    ASSERT_TRUE(data.SaveAs("\\My Documents\\a.tvk", error)) << error;
    EXPECT_EQ(Bytes("\\My Documents\\a.tvk"), "\x85");
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "");
}

TEST_F(DataFileTest, SaveAsCopiesTheTestAndEmptiesTheDataFile)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    data.WriteMarker(3, error);  // no test running: still written
    data.WriteStartOfTest("A", "B", 1, error);
    for (int i = 0; i < 20; ++i)  // more than one 4096-byte buffer
        data.WriteInterval(record, error);
    ASSERT_TRUE(data.SaveAs("\\My Documents\\m.tvk", error)) << error;
    std::string m = Bytes("\\My Documents\\m.tvk");
    // One marker, the start item, 20 intervals and the end item: 2 + 25 + 6900 + 1 = 6928 bytes.
    // The first interval's tag is therefore at 2 + 25 = 27.
    ASSERT_EQ(m.size(), 2u + 25 + 20 * 345 + 1);
    EXPECT_EQ(m.substr(0, 3), "\x90\x03\x7A");
    EXPECT_EQ(static_cast<unsigned char>(m[27]), 0x6F);
    // The cast matters where char is signed: 0x85 would otherwise compare as -123.
    EXPECT_EQ(static_cast<unsigned char>(m.back()), 0x85);
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "");

    // The writer goes on in the emptied file.
    data.WriteMarker(1, error);
    ASSERT_TRUE(data.Close(error));
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "\x90\x01\x85");
}

TEST_F(DataFileTest, RestartAndMoveWriteNoEndItem)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    data.WriteMarker(5, error);
    // Restart discards marker 5 instead of ending the file, so it appears nowhere below.
    ASSERT_TRUE(data.Restart(error));
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "");
    data.WriteMarker(6, error);
    ASSERT_TRUE(data.Move("\\My Documents\\moved.tvk", error)) << error;
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "\x90\x06");  // flushed, no end item
    EXPECT_EQ(Bytes("\\My Documents\\moved.tvk"), "");
    EXPECT_EQ(data.Path(), "\\My Documents\\moved.tvk");
}

TEST_F(DataFileTest, UnopenableDataFileDropsItemsAndStaysUsable)
{
    EXPECT_FALSE(data.Open("\\no such folder\\d.tvk", error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_FALSE(data.IsOpen());
    // Without an open file a write counts as success and the item is dropped, not held: marker 1
    // is missing from the file that Move opens later.
    EXPECT_TRUE(data.WriteMarker(1, error));
    EXPECT_FALSE(data.SaveAs("\\My Documents\\x.tvk", error));
    EXPECT_NE(error.find("not open"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "My Documents" / "x.tvk"));

    EXPECT_FALSE(data.Open("", error));
    ASSERT_TRUE(data.Move("\\d.tvk", error)) << error;
    data.WriteMarker(2, error);
    ASSERT_TRUE(data.Close(error));
    EXPECT_EQ(Bytes("\\d.tvk"), "\x90\x02\x85");
}

TEST_F(DataFileTest, FailedSaveAsLeavesTheDataFileUntouched)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    data.WriteStartOfTest("A", "B", 1, error);
    data.WriteInterval(record, error);
    // A missing folder, a path that climbs above the root, and a folder in place of a file.
    const char* refused[] = {"\\missing folder\\m.tvk", "\\..\\m.tvk", "\\My Documents"};
    for (const char* destination : refused) {
        EXPECT_FALSE(data.SaveAs(destination, error)) << destination;
        EXPECT_FALSE(error.empty());
    }
    ASSERT_TRUE(data.SaveAs("\\My Documents\\ok.tvk", error)) << error;
    // 25 + 345 + 1 = 371 bytes. An end item left behind by a refused attempt would make the file
    // longer.
    EXPECT_EQ(Bytes("\\My Documents\\ok.tvk").size(), 25u + 345 + 1) << "one end item, nothing lost";
}

TEST_F(DataFileTest, MoveToAnUnopenablePathKeepsTheOldFile)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    data.WriteMarker(8, error);
    EXPECT_FALSE(data.Move("C:\\elsewhere.tvk", error));
    EXPECT_EQ(data.Path(), "\\tempdata.tvk");
    data.WriteMarker(9, error);
    ASSERT_TRUE(data.Close(error));
    EXPECT_EQ(Bytes("\\tempdata.tvk"), "\x90\x08\x90\x09\x85");
}

TEST_F(DataFileTest, AFullDiskCutsTheFileBackToItsLastWholeItemAndWritingResumes)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    ASSERT_TRUE(data.WriteStartOfTest("A", "B", 1, error));
    int refused = 0;
    {
        // The last item boundary that fits is 25 + 17 * 345 = 5890; an eighteenth interval would
        // end at 6235. The write that crosses 6000 leaves part of an item, which the writer has to
        // cut off again.
        FileSizeLimit full(6000);
        std::string told;
        for (int i = 0; i < 40; ++i) {
            if (!data.WriteInterval(record, error)) {
                ++refused;
                told = error;
            }
        }
        EXPECT_EQ(refused, 1) << "told once, not once per item";
        EXPECT_EQ(told.rfind("The data file \\tempdata.tvk cannot be written (", 0), 0u) << told;
        EXPECT_NE(told.find("written once there is room"), std::string::npos) << told;
        // Read while the limit still holds and the writer has the file open, so the cut has to be
        // made at once and not at Close.
        MeasurementFile now = ReadBack("\\tempdata.tvk");
        EXPECT_EQ(now.error, "") << "at offset " << now.errorOffset;
        EXPECT_LE(Bytes("\\tempdata.tvk").size(), 6000u);
        full.Lift();
        // Room again: the next items reach the file.
        for (int i = 0; i < 20; ++i)
            refused += data.WriteInterval(record, error) ? 0 : 1;
    }
    EXPECT_EQ(refused, 1);
    ASSERT_TRUE(data.Close(error)) << error;
    MeasurementFile m = ReadBack("\\tempdata.tvk");
    EXPECT_EQ(m.error, "") << "at offset " << m.errorOffset;
    EXPECT_TRUE(m.ended);
    ASSERT_EQ(m.tests.size(), 1u);
    EXPECT_EQ(m.tests[0].job, "A");
    EXPECT_EQ(IntervalCount(m), 60u) << "held while the disk was full, written once it had room";
}

// A test of 45.8 s whose disk is full from 30 s to 46 s: every interval
// reaches the file, in order, and the user is told once.
TEST_F(DataFileTest, AFullDiskFreedMidTestLosesNoInterval)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    ASSERT_TRUE(data.WriteStartOfTest("Job", "Area", 4, error));
    std::vector<std::string> told;
    // Numbers the intervals so that a loss, repeat or swap shows in the final comparison, and
    // collects a message for each refused write.
    auto write = [&](int from, int to) {
        for (int n = from; n < to; ++n)
            if (!data.WriteInterval(Numbered(n), error))
                told.push_back(error);
    };
    write(0, 300);
    FileFaults::LimitSpace(0);
    write(300, 460);
    // The 160 intervals written since the limit, plus any whose bytes were cut from the file.
    EXPECT_GE(data.HeldIntervals(), 160u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("No space left on device"), std::string::npos) << told[0];
    MeasurementFile during = ReadBack("\\tempdata.tvk");
    EXPECT_EQ(during.error, "") << "at offset " << during.errorOffset;
    EXPECT_LT(IntervalCount(during), 300u) << "the full buffer was cut back to its last whole item";
    FileFaults::Clear();
    write(460, 458 + 160);
    // 4096 bytes hold about 11.9 intervals of 345 bytes, hence 12 after rounding up.
    EXPECT_LE(data.HeldIntervals(), 12u) << "no more than one buffer once there is room";
    EXPECT_EQ(told.size(), 1u);
    ASSERT_TRUE(data.Close(error)) << error;

    MeasurementFile m = ReadBack("\\tempdata.tvk");
    EXPECT_EQ(m.error, "") << "at offset " << m.errorOffset;
    EXPECT_TRUE(m.ended);
    ASSERT_EQ(m.tests.size(), 1u);
    EXPECT_EQ(m.tests[0].number, 4);
    EXPECT_EQ(Numbers(m.tests[0]), Range(0, 618));
}

// Past what may be held, the test goes on in the file behind a start-of-test
// item of the same number, so that every interval's time stays true, and the
// user is told how much was lost.
TEST_F(DataFileTest, PastTheHeldLimitTheTestGoesOnBehindANewStartItem)
{
    // At most 50 intervals may be held here, in place of the default that the fixture's own writer
    // has.
    DataFile small(50);
    ASSERT_TRUE(small.Open("\\tempdata.tvk", error));
    ASSERT_TRUE(small.WriteStartOfTest("Job", "Area", 7, error));
    std::vector<std::string> told;
    auto write = [&](int from, int to) {
        for (int n = from; n < to; ++n)
            if (!small.WriteInterval(Numbered(n), error))
                told.push_back(error);
    };
    write(0, 20);
    FileFaults::LimitSpace(0);
    write(20, 140);  // 50 held, 70 dropped
    EXPECT_EQ(small.HeldIntervals(), 50u);
    EXPECT_TRUE(small.WriteMarker(2, error)) << "dropped with the intervals, nothing more to tell";
    // The first message came when the disk filled, the second when 50 intervals (5.0 s) were held
    // and dropping began. Writes dropped after that return true.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[1].find("no room for 5.0 s of measured data"), std::string::npos) << told[1];
    FileFaults::Clear();
    write(140, 170);
    ASSERT_TRUE(small.Close(error)) << error;

    MeasurementFile m = ReadBack("\\tempdata.tvk");
    EXPECT_EQ(m.error, "") << "at offset " << m.errorOffset;
    EXPECT_TRUE(m.ended);
    ASSERT_EQ(m.tests.size(), 2u);
    for (const auto& test : m.tests) {
        EXPECT_EQ(test.number, 7);
        EXPECT_EQ(test.job, "Job");
        EXPECT_EQ(test.area, "Area");
        EXPECT_TRUE(test.markers.empty());
    }
    // The file held what the buffer had written out when the disk filled,
    // then 50 intervals more; the rest until there was room is lost.
    const int kept = static_cast<int>(m.tests[0].intervals.size());
    // 50 were held, and up to 20 were written before the limit; how many of those were already on
    // disk depends on the buffer.
    EXPECT_GE(kept, 50);
    EXPECT_LE(kept, 20 + 50);
    EXPECT_EQ(Numbers(m.tests[0]), Range(0, kept));
    EXPECT_EQ(Numbers(m.tests[1]), Range(140, 170));
    ASSERT_EQ(told.size(), 3u);
    // Everything from kept up to 139 is gone. With 11 intervals on disk and 50 held, kept is 61
    // and the message has to name 79.
    const std::string lost = std::to_string(140 - kept) + " intervals) could not be saved";
    EXPECT_NE(told[2].find(lost), std::string::npos) << told[2];
}

TEST_F(DataFileTest, AnHourOfIntervalsIsHeldWhileTheDiskIsFull)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    ASSERT_TRUE(data.WriteStartOfTest("A", "B", 1, error));
    FileFaults::LimitSpace(0);
    int told = 0;
    // Exactly as many as may be held, so the limit is reached without a drop and the full disk is
    // told once.
    for (int n = 0; n < static_cast<int>(DataFile::kHeldIntervals); ++n)
        told += data.WriteInterval(Numbered(n), error) ? 0 : 1;
    EXPECT_EQ(told, 1);
    EXPECT_EQ(data.HeldIntervals(), DataFile::kHeldIntervals);
    // Save As cannot succeed yet and says what is held.
    EXPECT_FALSE(data.SaveAs("\\My Documents\\m.tvk", error));
    EXPECT_NE(error.find("60 min 0 s of measured data is held in memory"), std::string::npos) << error;
    FileFaults::Clear();
    // The held intervals have to reach the data file before it is copied, as the saved file must
    // show the whole range.
    ASSERT_TRUE(data.SaveAs("\\My Documents\\m.tvk", error)) << error;
    MeasurementFile m = ReadBack("\\My Documents\\m.tvk");
    EXPECT_EQ(m.error, "") << "at offset " << m.errorOffset;
    ASSERT_EQ(m.tests.size(), 1u);
    EXPECT_EQ(Numbers(m.tests[0]), Range(0, static_cast<int>(DataFile::kHeldIntervals)));
}

TEST_F(DataFileTest, SaveAsWhileTheDiskIsFullNeverReportsSuccess)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    data.WriteStartOfTest("A", "B", 1, error);
    {
        FileSizeLimit full(6000);
        for (int i = 0; i < 40; ++i)
            data.WriteInterval(record, error);
        // Part of the test exists only in memory at this point, so a copy of the file would be
        // incomplete.
        EXPECT_FALSE(data.SaveAs("\\My Documents\\m.tvk", error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "My Documents" / "m.tvk"));
    }
    // With room again Save As gives a whole file of what the data file held.
    ASSERT_TRUE(data.SaveAs("\\My Documents\\m.tvk", error)) << error;
    MeasurementFile m = ReadBack("\\My Documents\\m.tvk");
    EXPECT_EQ(m.error, "") << "at offset " << m.errorOffset;
    EXPECT_TRUE(m.ended);
    // One 4096-byte buffer has room for the start item and 11 whole intervals, 25 + 11 * 345 =
    // 3820 bytes; a twelfth would end at 4165. This is a lower bound, since held intervals may be
    // saved too.
    EXPECT_GE(IntervalCount(m), 11u);
}

TEST_F(DataFileTest, SaveAsChecksTheCopyReadsBackWhole)
{
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    data.WriteStartOfTest("A", "B", 1, error);
    for (int i = 0; i < 20; ++i)
        data.WriteInterval(record, error);
    // Something else damages the data file behind the writer's back.
    {
        // Opened for reading and writing so that the file is not truncated. The 20 intervals
        // exceed one buffer, so byte 25 is already on disk, and leaving the block closes the
        // stream before SaveAs reads the file.
        std::fstream f(*DeviceFileSystem::ToHost("\\tempdata.tvk"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(25);  // the first interval's tag
        f.put('\x01');
    }
    EXPECT_FALSE(data.SaveAs("\\My Documents\\m.tvk", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "My Documents" / "m.tvk"));
}

TEST_F(DataFileTest, SaveAsOntoTheDataFileItselfIsRefused)
{
    ASSERT_TRUE(data.Open("\\My Documents\\data.tvk", error));
    // A hard link is the same file under an unrelated name, so comparing paths as text would not
    // recognise it.
    std::filesystem::create_hard_link(dir.path() / "My Documents" / "data.tvk", dir.path() / "link.tvk");
    data.WriteStartOfTest("A", "B", 1, error);
    data.WriteInterval(record, error);
    // Apart from the link, these spell one path in different ways: as opened, with a doubled
    // separator, a dot folder and a forward slash.
    for (const char* same : {"\\My Documents\\data.tvk", "\\My Documents\\\\data.tvk", "\\My Documents\\.\\data.tvk",
                             "\\My Documents/data.tvk", "\\link.tvk"}) {
        EXPECT_FALSE(data.SaveAs(same, error)) << same;
        EXPECT_NE(error.find("data file"), std::string::npos) << error;
    }
    // Nothing was lost: the measurement is still there and saves elsewhere.
    ASSERT_TRUE(data.SaveAs("\\My Documents\\m.tvk", error)) << error;
    EXPECT_EQ(Bytes("\\My Documents\\m.tvk").size(), 25u + 345 + 1);
}

TEST_F(DataFileTest, MovingToTheCurrentPathIsNothingToDo)
{
    ASSERT_TRUE(data.Open("\\My Documents\\data.tvk", error));
    data.WriteMarker(1, error);
    // Reopening the current file as if it were new would lose marker 1, so these calls succeed and
    // change nothing, not even the spelling that Path returns.
    for (const char* same : {"\\My Documents\\data.tvk", "\\My Documents\\\\data.tvk", "\\My Documents/data.tvk"})
        EXPECT_TRUE(data.Move(same, error)) << same << ": " << error;
    EXPECT_EQ(data.Path(), "\\My Documents\\data.tvk");
    data.WriteMarker(2, error);
    ASSERT_TRUE(data.Close(error));
    EXPECT_EQ(Bytes("\\My Documents\\data.tvk"), "\x90\x01\x90\x02\x85");
}

TEST_F(DataFileTest, AFailedSaveAsKeepsTheOldMeasurementFile)
{
    std::ofstream(dir.path() / "My Documents" / "old.tvk", std::ios::binary) << "\x90\x07\x85";
    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    data.WriteStartOfTest("A", "B", 1, error);
    {
        FileSizeLimit full(6000);
        for (int i = 0; i < 40; ++i)
            data.WriteInterval(record, error);
        EXPECT_FALSE(data.SaveAs("\\My Documents\\old.tvk", error));
    }
    EXPECT_EQ(Bytes("\\My Documents\\old.tvk"), "\x90\x07\x85");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "My Documents" / "old.tvk.new"));
    // A successful one replaces it whole.
    ASSERT_TRUE(data.SaveAs("\\My Documents\\old.tvk", error)) << error;
    EXPECT_EQ(ReadBack("\\My Documents\\old.tvk").error, "");
    EXPECT_GE(IntervalCount(ReadBack("\\My Documents\\old.tvk")), 11u);
}

TEST_F(DataFileTest, MessagesNameDevicePathsOnly)
{
    // The temporary directory's real path. Messages must name the path the caller gave and not
    // where it lies on the host.
    const std::string host = dir.path().string();
    EXPECT_FALSE(data.Open("\\no such folder\\d.tvk", error));
    EXPECT_NE(error.find("\\no such folder\\d.tvk"), std::string::npos) << error;
    EXPECT_EQ(error.find(host), std::string::npos) << error;

    ASSERT_TRUE(data.Open("\\tempdata.tvk", error));
    EXPECT_FALSE(data.SaveAs("\\missing folder\\m.tvk", error));
    EXPECT_NE(error.find("\\missing folder\\m.tvk"), std::string::npos) << error;
    EXPECT_EQ(error.find(host), std::string::npos) << error;
    EXPECT_FALSE(data.Move("\\missing folder\\d.tvk", error));
    EXPECT_NE(error.find("\\missing folder\\d.tvk"), std::string::npos) << error;
    EXPECT_EQ(error.find(host), std::string::npos) << error;
}

}  // namespace
