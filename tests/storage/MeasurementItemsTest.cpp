/*
 * Pins the exact bytes that the items functions put into a CArchive for start-of-test, interval,
 * marker and end items. The fixture's Write hands a lambda to StoredBytes along with a path in a
 * temporary folder, and the tests compare the returned bytes with sizes and values worked out by
 * hand. The last test holds StartOfTestBytes against what was really written.
 */
#include "storage/MeasurementItems.h"

#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "tests/support/StoredBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

class MeasurementItems : public ::testing::Test {
protected:
    template <class F> Bytes Write(F&& write) { return StoredBytes(path, write); }
    TempDir dir;
    // Built from dir, so it must stay declared after it.
    std::filesystem::path path = dir.path() / "m.tvk";
};

TEST_F(MeasurementItems, StartOfTestWithOneLetterNamesIs25Bytes)
{
    Bytes b = Write([](CArchive& ar) { items::WriteStartOfTest(ar, "A", "B", 1); });
    const Bytes expected = {0x7A, 0,    0,    0,    0,    0,    0,    0,    0,    0xFF, 0xFE, 0xFF, 0x01,
                            0x41, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x42, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(b, expected);
}

TEST_F(MeasurementItems, LongJobNameUsesTheSixteenBitCount)
{
    std::string job(300, 'J');
    Bytes b = Write([&](CArchive& ar) { items::WriteStartOfTest(ar, job, "B", 7); });
    // A count byte of 0xFF passes the count on to the next two bytes: 0x2C, 0x01 is 300, and 300
    // UTF-16 units take 600 bytes.
    ASSERT_EQ(b.size(), 1u + 8 + (3 + 3 + 600) + 6 + 4);
    EXPECT_EQ(Bytes(b.begin() + 9, b.begin() + 15), (Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{7, 0, 0, 0}));
}

TEST_F(MeasurementItems, IntervalMarkerAndEndItems)
{
    IntervalRecord r{};
    r.levelA.pk = 1.0f;  // 0x3F800000 at the group's offset 1
    r.under = 1;         // not stored
    Bytes b = Write([&](CArchive& ar) {
        items::WriteInterval(ar, r);
        items::WriteMarker(ar, 9);
        items::WriteEnd(ar);
    });
    ASSERT_EQ(b.size(), 345u + 2 + 1);
    EXPECT_EQ(b[0], 0x6F);
    EXPECT_EQ(b[1], 1);  // record version
    EXPECT_EQ(b[2], 1);  // group version
    EXPECT_EQ(Bytes(b.begin() + 3, b.begin() + 7), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(Bytes(b.end() - 3, b.end()), (Bytes{0x90, 9, 0x85}));
}

TEST_F(MeasurementItems, StartOfTestBytesAreKnownBeforeWriting)
{
    // 254 and 255 straddle the one-byte count, where 0xFF is the escape. The size cannot be taken
    // from job.size() either: the dash is three UTF-8 bytes but one UTF-16 unit.
    const std::string names[] = {"",
                                 "A",
                                 "Halle 3 \u2014 Presse",
                                 std::string(254, 'x'),
                                 std::string(255, 'x'),
                                 std::string(65533, 'x'),
                                 std::string(65534, 'x'),
                                 "\U0001F3B5 a clef"};
    for (const std::string& job : names) {
        Bytes b = Write([&](CArchive& ar) { items::WriteStartOfTest(ar, job, "B", 1); });
        EXPECT_EQ(items::StartOfTestBytes(job, "B"), b.size()) << job.size();
    }
}

}  // namespace
