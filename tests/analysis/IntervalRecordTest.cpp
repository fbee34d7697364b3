/*
 * Checks the 344-byte stored form of an interval record at the level of single bytes. Records go
 * through a store archive into a temporary file, whose raw bytes are compared, or cut and edited
 * and then given to the load path. The layout is a version byte, three groups of 61 bytes at 1, 62
 * and 123, four floats from 184 and nine band quadruples from 200.
 */
#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class StoredForm : public ::testing::Test {
protected:
    Bytes Store(const IntervalRecord& r)
    {
        {
            // The inner scope ends the archive and the file before the same path is opened again
            // for reading.
            CFile file;
            EXPECT_TRUE(file.OpenHost(path, CFile::modeCreate | CFile::modeReadWrite));
            CArchive ar(file, CArchive::store);
            r.Store(ar);
            EXPECT_TRUE(ar.Close());
        }
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const Bytes& b)
    {
        // Truncating matters: without it a short prefix would keep the tail of the full record
        // written before it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    bool Load(IntervalRecord& out, std::string* error = nullptr)
    {
        CFile file;
        EXPECT_TRUE(file.OpenHost(path, CFile::modeRead));
        CArchive ar(file, CArchive::load);
        return IntervalRecord::Load(ar, out, error);
    }
    static float At(const Bytes& b, std::size_t offset)
    {
        // Assembles the bytes little-endian, so 00 00 80 3F reads as 1.0f. The top byte is widened
        // first because a shift by 24 in int could reach the sign bit.
        std::uint32_t u =
            b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 | static_cast<std::uint32_t>(b[offset + 3]) << 24;
        return std::bit_cast<float>(u);
    }
    // Distinct values in every stored field.
    static IntervalRecord Sample()
    {
        IntervalRecord r{};
        float v = 1.0f;
        // v grows before each assignment, from 2.25 in levelA.pk to 27.25 in levelZ.pks. All these
        // values are exact in a float, so tests can compare for equality.
        for (LevelGroup* g : {&r.levelA, &r.levelC, &r.levelZ})
            for (float* f : {&g->pk, &g->I, &g->F, &g->S, &g->eq, &g->eqs, &g->pks})
                *f = (v += 1.25f);
        r.avgLevel = 81.5f;
        r.dose = 12.5f;
        r.projectedDose = 250.0f;
        r.exposure = 0.003f;
        // The thousands name the array and the last digit the band: 3004 is bandEq[4].
        for (int k = 0; k < kBandCount; ++k) {
            r.bandFast[k] = 1000.0f + k;
            r.bandSlow[k] = 2000.0f + k;
            r.bandEq[k] = 3000.0f + k;
            r.bandEqs[k] = 4000.0f + k;
        }
        // Set so that the round trip can show that the flags are not stored.
        r.under = 1;
        r.over = 1;
        return r;
    }
    TempDir dir;
    // Must stay declared after dir, which has to be constructed before its path is used.
    std::filesystem::path path = dir.path() / "record.bin";
};

TEST_F(StoredForm, AllZeroRecordIsVersionThenThreeBareGroupsThenZeros)
{
    Bytes b = Store(IntervalRecord{});
    ASSERT_EQ(b.size(), 344u);
    Bytes expected(344, 0);
    // Even an empty record carries version 1, once for itself and once at the head of each group.
    expected[0] = 1;
    for (std::size_t group : {1u, 62u, 123u})
        expected[group] = 1;
    EXPECT_EQ(b, expected);
}

TEST_F(StoredForm, FieldsSitAtTheirOffsets)
{
    IntervalRecord r = Sample();
    Bytes b = Store(r);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(kStoredSize));
    const std::size_t groups[] = {1, 62, 123};
    const LevelGroup* g[] = {&r.levelA, &r.levelC, &r.levelZ};
    for (int i = 0; i < 3; ++i) {
        std::size_t o = groups[i];
        EXPECT_EQ(b[o], 1);
        // In stored order. One version byte, seven floats and 32 reserved bytes make up the 61
        // bytes of a group.
        const float want[] = {g[i]->pk, g[i]->I, g[i]->F, g[i]->S, g[i]->eq, g[i]->eqs, g[i]->pks};
        for (int f = 0; f < 7; ++f)
            EXPECT_EQ(At(b, o + 1 + 4 * f), want[f]) << "group " << i << " field " << f;
        for (std::size_t z = o + 29; z < o + 61; ++z)
            EXPECT_EQ(b[z], 0) << "reserved byte " << z;
    }
    // The third group starts at 123 and ends 61 bytes later, at 184.
    EXPECT_EQ(At(b, 184), r.avgLevel);
    EXPECT_EQ(At(b, 188), r.dose);
    EXPECT_EQ(At(b, 192), r.projectedDose);
    EXPECT_EQ(At(b, 196), r.exposure);
}

TEST_F(StoredForm, BandQuadruplesRunFromEightKilohertzAt200To31HzAt328)
{
    Bytes b = Store(Sample());
    for (int k = 0; k < kBandCount; ++k) {
        // The record keeps four arrays, but the file holds the four values of one band side by
        // side. Band 8 starts at 200 + 128 = 328 and ends at 344, the end of the record.
        std::size_t o = 200 + 16 * static_cast<std::size_t>(k);
        EXPECT_EQ(At(b, o), 1000.0f + k);
        EXPECT_EQ(At(b, o + 4), 2000.0f + k);
        EXPECT_EQ(At(b, o + 8), 3000.0f + k);
        EXPECT_EQ(At(b, o + 12), 4000.0f + k);
    }
    EXPECT_EQ(At(b, 328), 1008.0f);
    EXPECT_STREQ(BandLabel(0), "8000");
    EXPECT_STREQ(BandLabel(8), "31.5");
}

TEST_F(StoredForm, RoundTripKeepsEveryStoredFieldAndDropsFlagsAndLinks)
{
    IntervalRecord r = Sample();
    // A link that is not null, so that a stored or copied pointer would be noticed.
    r.next = &r;
    Store(r);
    IntervalRecord back;
    // With this fill, a field that Load leaves unset differs from the sample, and flags or links
    // that it does not clear are not zero.
    std::memset(&back, 0x5A, sizeof back);
    ASSERT_TRUE(Load(back));
    // Compares raw bytes from offset 4 up to kRecordBlockSize. The flags and links differ between
    // the two records, so they must lie outside that range.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&back) + 4, reinterpret_cast<const char*>(&r) + 4,
                          kRecordBlockSize - 4),
              0);
    EXPECT_EQ(back.under, 0);
    EXPECT_EQ(back.over, 0);
    EXPECT_EQ(back.next, nullptr);
    EXPECT_EQ(back.prev, nullptr);
}

TEST_F(StoredForm, TruncatedFormsFailAndLeaveTheRecordAlone)
{
    Bytes full = Store(Sample());
    // The cuts fall at the edges of the layout: 61 lacks the last byte of the first group, 62 ends
    // right after it, 184 ends after the groups, 200 before the bands, and 343 is one byte short.
    for (std::size_t size : {0u, 1u, 2u, 61u, 62u, 184u, 200u, 343u}) {
        Put(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size)));
        IntervalRecord out{};
        out.avgLevel = -1.0f;
        std::string error;
        EXPECT_FALSE(Load(out, &error)) << size << " bytes";
        EXPECT_NE(error.find("truncated"), std::string::npos) << error;
        EXPECT_EQ(out.avgLevel, -1.0f);
        // From 62 bytes on the first group is complete in the file, yet it must not show up in
        // out. Load therefore may not leave partly read data in the caller's record.
        EXPECT_EQ(out.levelA.pk, 0.0f);
    }
}

TEST_F(StoredForm, AVersionOtherThanOneFails)
{
    Bytes full = Store(Sample());
    struct Case {
        std::size_t offset;
        std::uint8_t version;
        const char* what;
    };
    // The offsets are those of the four version bytes. The message has to name the part that
    // failed and the position of its version byte.
    for (Case c : {Case{0, 2, "interval record"}, Case{0, 0, "interval record"}, Case{1, 2, "level group"},
                   Case{62, 0, "level group"}, Case{123, 255, "level group"}}) {
        Bytes b = full;
        b[c.offset] = c.version;
        Put(b);
        IntervalRecord out{};
        std::string error;
        EXPECT_FALSE(Load(out, &error)) << "offset " << c.offset;
        EXPECT_NE(error.find(c.what), std::string::npos) << error;
        EXPECT_NE(error.find("offset " + std::to_string(c.offset)), std::string::npos) << error;
    }
}

TEST(IntervalRecord, BandLabelsRunInDescendingFrequency)
{
    const char* expected[] = {"8000", "4000", "2000", "1000", "500", "250", "125", "63", "31.5"};
    for (int k = 0; k < kBandCount; ++k)
        EXPECT_STREQ(BandLabel(k), expected[k]);
    // An index outside the table gives an empty string, not a null pointer; EXPECT_STREQ tells the
    // two apart.
    EXPECT_STREQ(BandLabel(-1), "");
    EXPECT_STREQ(BandLabel(9), "");
}

}  // namespace
