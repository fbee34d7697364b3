#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "tests/support/StoredBytes.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Puts raw bytes in the file without CArchive, so a test can load input that the archive itself
// would not write.
void WriteAll(const std::filesystem::path& p, const Bytes& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ArchiveTest : public ::testing::Test {
protected:
    // Leaves the stored file at path, so a test can open it again for loading after checking the
    // returned bytes.
    template <class F> Bytes Store(F&& write) { return StoredBytes(path, write); }

    TempDir dir;
    // Built from dir, so it must be declared after it.
    std::filesystem::path path = dir.path() / "a.bin";
};

TEST_F(ArchiveTest, NumbersAreLittleEndianByteByByte)
{
    Bytes b = Store([](CArchive& ar) {
        ar.WriteU8(0x12);
        ar.WriteI16(-2);
        ar.WriteU32(0x01020304);
        ar.WriteI32(-1);
        ar.WriteF32(1.0f);
        ar.WriteF64(-2.0);
    });
    // In order: one byte, two for -2, four each for 0x01020304 and -1, then 1.0f as 0x3F800000 and
    // -2.0 as 0xC000000000000000, lowest byte first. That makes 1 + 2 + 4 + 4 + 4 + 8 = 23 bytes,
    // the offset expected after loading.
    Bytes expected = {0x12, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                      0x00, 0x80, 0x3F, 0,    0,    0,    0,    0,    0,    0x00, 0xC0};
    EXPECT_EQ(b, expected);

    CFile file;
    ASSERT_TRUE(file.OpenHost(path, CFile::modeRead));
    CArchive ar(file, CArchive::load);
    std::uint8_t u8;
    std::int16_t i16;
    std::uint32_t u32;
    std::int32_t i32;
    float f;
    double d;
    ASSERT_TRUE(ar.ReadU8(u8) && ar.ReadI16(i16) && ar.ReadU32(u32) && ar.ReadI32(i32) && ar.ReadF32(f) &&
                ar.ReadF64(d));
    EXPECT_EQ(u8, 0x12);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i32, -1);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(d, -2.0);
    EXPECT_EQ(ar.Offset(), 23u);
    // One read past the end is enough to put the archive in the failed state.
    EXPECT_FALSE(ar.ReadU8(u8));
    EXPECT_TRUE(ar.Failed());
}

// Each count form, at both sides of its limits.
TEST_F(ArchiveTest, StringCountForms)
{
    struct Case {
        std::size_t length;
        Bytes countBytes;
    };
    // Up to 254 the count is one byte. From 255 it is 0xFF and a 16-bit number, and from 65534 it
    // is 0xFF, 0xFFFF and a 32-bit number. 65534 cannot use the 16-bit form, because FF FE FF is
    // the marker for wide strings.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {300, {0xFF, 0x2C, 0x01}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        std::string text(c.length, 'x');
        Bytes b = Store([&](CArchive& ar) { ar.WriteString(text); });
        Bytes head = {0xFF, 0xFE, 0xFF};
        for (std::uint8_t b : c.countBytes)
            head.push_back(b);
        // The marker and count are followed by two bytes for each unit: length 300 gives 3 + 3 +
        // 600 = 606 bytes.
        ASSERT_EQ(b.size(), head.size() + 2 * c.length) << c.length;
        EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(head.size())), head) << c.length;

        CFile file;
        ASSERT_TRUE(file.OpenHost(path, CFile::modeRead));
        CArchive ar(file, CArchive::load);
        std::string back;
        ASSERT_TRUE(ar.ReadString(back)) << c.length;
        EXPECT_EQ(back, text);
        // Nothing may be left over, which shows that the reader took the count in the same form as
        // the writer.
        EXPECT_EQ(ar.Remaining(), 0u);
    }
}

// Holds answers as Remaining would, whether the bytes are buffered, partly
// buffered or still in the file, up to the end and past it.
TEST_F(ArchiveTest, HoldsIsRemainingAskedCheaply)
{
    WriteAll(path, Bytes(100, 7));
    CFile file;
    ASSERT_TRUE(file.OpenHost(path, CFile::modeRead));
    CArchive ar(file, CArchive::load, 16);
    std::uint8_t byte = 0;
    for (int read = 0; read <= 100; ++read) {
        for (std::uint64_t count : {0, 1, 15, 16, 17, 99, 100, 101}) {
            EXPECT_EQ(ar.Holds(count), ar.Remaining() >= count) << read << " read, " << count;
        }
        if (read < 100) {
            ASSERT_TRUE(ar.ReadU8(byte));
        }
    }
    EXPECT_FALSE(ar.Holds(1));
}

TEST_F(ArchiveTest, WideStringsCarryUtf16)
{
    std::string text = "Ölmühle \xF0\x9F\x94\x8A";  // a non-BMP character takes two units
    Bytes b = Store([&](CArchive& ar) { ar.WriteString(text); });
    // The count follows the three marker bytes and is in UTF-16 units: seven letters, a space and
    // a surrogate pair make 10.
    ASSERT_EQ(b[3], 10);
    EXPECT_EQ(b[4], 0xD6);  // Ö
    EXPECT_EQ(b[5], 0x00);
    CFile file;
    ASSERT_TRUE(file.OpenHost(path, CFile::modeRead));
    CArchive ar(file, CArchive::load);
    std::string back;
    ASSERT_TRUE(ar.ReadString(back));
    EXPECT_EQ(back, text);
}

TEST_F(ArchiveTest, NarrowStringsAreWindows1252)
{
    // Without the wide marker each character is one byte: 0x80 is the euro sign and 0xE9 is é. The
    // second string gives its length of 2 in the 16-bit form, which the reader accepts though one
    // byte would do.
    WriteAll(path, {0x04, 'C', 0x80, 0xE9, 'x', 0xFF, 0x02, 0x00, 'o', 'k'});
    CFile file;
    ASSERT_TRUE(file.OpenHost(path, CFile::modeRead));
    CArchive ar(file, CArchive::load);
    std::string a, b;
    ASSERT_TRUE(ar.ReadString(a));
    ASSERT_TRUE(ar.ReadString(b));
    EXPECT_EQ(a, "C\u20AC\u00E9x");
    EXPECT_EQ(b, "ok");
}

TEST_F(ArchiveTest, CountBeyondTheFileIsDamageNotAnAllocation)
{
    // The first count is 0x7FFFFFFF units with two bytes behind it, the second needs 10 bytes and
    // has 2, and the third ends inside the 16-bit number after 0xFF.
    const Bytes damaged[] = {
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},  // 2^31 units
        {0xFF, 0xFE, 0xFF, 0x05, 'a', 0},                                      // 5 units, 1 there
        {0xFF, 0xFE},                                                          // cut in the marker
    };
    for (const auto& bytes : damaged) {
        WriteAll(path, bytes);
        CFile file;
        ASSERT_TRUE(file.OpenHost(path, CFile::modeRead));
        CArchive ar(file, CArchive::load);
        std::string s = "unchanged";
        EXPECT_FALSE(ar.ReadString(s));
        EXPECT_TRUE(ar.Failed());
        EXPECT_FALSE(ar.LastError().empty());
    }
}

TEST_F(ArchiveTest, BufferReachesTheFileOnlyWhenFullOrFlushed)
{
    CFile file;
    ASSERT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeReadWrite));
    CArchive ar(file, CArchive::store);
    // Fills the buffer exactly. A full buffer is not written until the next byte needs room, so
    // the length is still 0 here and becomes 4096 after one more write.
    for (int i = 0; i < 4096; ++i)
        ar.WriteU8(static_cast<std::uint8_t>(i));
    EXPECT_EQ(file.GetLength(), 0);
    ar.WriteU8(1);
    EXPECT_EQ(file.GetLength(), 4096);
    // Flush writes the single byte still held, which makes 4097.
    EXPECT_TRUE(ar.Flush());
    EXPECT_EQ(file.GetLength(), 4097);
}

// A full disk: the archive fails, reports it, and drops later writes.
TEST(ArchiveFailure, FullDeviceFailsAndStaysFailed)
{
    CFile file;
    // On Linux this device opens normally but fails each write with "No space left on device".
    ASSERT_TRUE(file.OpenHost("/dev/full", CFile::modeWrite));
    CArchive ar(file, CArchive::store);
    ar.WriteU32(7);
    // The four bytes fit in the buffer, so the error shows up at the flush and not at WriteU32.
    EXPECT_FALSE(ar.Flush());
    EXPECT_TRUE(ar.Failed());
    EXPECT_NE(ar.LastError().find("No space"), std::string::npos) << ar.LastError();
    ar.WriteU32(8);
    // Close still reports the failure, although the write before it came after the error.
    EXPECT_FALSE(ar.Close());
}

TEST(ArchiveFailure, ClosedFileIsNeverWritten)
{
    // The file is never opened, so the byte is buffered and the flush is what fails.
    CFile file;
    CArchive ar(file, CArchive::store);
    ar.WriteU8(1);
    EXPECT_FALSE(ar.Flush());
    EXPECT_NE(ar.LastError().find("closed"), std::string::npos);
}

}  // namespace
