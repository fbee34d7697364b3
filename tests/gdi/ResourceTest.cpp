/*
 * Tests how bitmaps are found by id in a resource table, decoded into a CBitmap and reported when
 * absent or damaged. LoadBitmap looks in the table that is current for the whole process, so the
 * fixture installs the embedded test table before each test and puts the former one back
 * afterwards. The last test needs no table, since it loads BMP files by path.
 */
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/BitmapResourceTable.h"
#include "platform/gdi/Surface.h"
#include "res/ProgramBitmaps.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

// The fixtures of tests/gdi/fixtures, embedded by the build.
const BitmapResourceTable& TestBitmaps();

namespace {

class ResourceTest : public ::testing::Test {
protected:
    // SetCurrent hands back the table it replaces. Keeping that pointer lets TearDown undo the
    // change even after a test has installed null or the program's own table.
    void SetUp() override { m_previous = BitmapResourceTable::SetCurrent(&TestBitmaps()); }
    void TearDown() override { BitmapResourceTable::SetCurrent(m_previous); }

private:
    const BitmapResourceTable* m_previous = nullptr;
};

}  // namespace

TEST_F(ResourceTest, EveryFixtureIsEmbeddedUnderTheIdItsNameStartsWith)
{
    const BitmapResourceTable& table = TestBitmaps();
    ASSERT_EQ(table.Entries().size(), 3u);
    const BitmapResource* swatch = table.Find(7);
    ASSERT_TRUE(swatch);
    EXPECT_STREQ(swatch->name, "7-swatch.bmp");
    EXPECT_EQ(swatch->size, std::filesystem::file_size(std::filesystem::path(TVK_TEST_DIR) / "fixtures/7-swatch.bmp"));
    EXPECT_TRUE(table.Find(8));
    // 70 begins with the digit of an existing id, so a lookup by name prefix instead of by number
    // would be caught here.
    EXPECT_FALSE(table.Find(70));
}

TEST_F(ResourceTest, LoadBitmapDecodesTheResource)
{
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(7)) << bitmap.LastError();
    EXPECT_EQ(bitmap.GetSize(), CSize(5, 3));
    const Surface& s = *bitmap.GetSurface();
    EXPECT_EQ(s.At(0, 0), 0xFF0000u);
    EXPECT_EQ(s.At(4, 0), 0x0000FFu);
    EXPECT_EQ(s.At(2, 2), 0x0000FFu);
    CBitmap gray;
    ASSERT_TRUE(gray.LoadBitmap(8)) << gray.LastError();
    EXPECT_EQ(gray.GetSurface()->At(1, 0), 0xFFFFFFu);
    EXPECT_EQ(gray.GetSurface()->At(0, 1), 0x808080u);
}

TEST_F(ResourceTest, MissingOrDamagedResourcesFailWithTheirId)
{
    CBitmap bitmap;
    EXPECT_FALSE(bitmap.LoadBitmap(200));
    EXPECT_EQ(bitmap.LastError(), "bitmap resource 200 is missing");
    EXPECT_FALSE(bitmap.GetSafeHandle());
    EXPECT_FALSE(bitmap.LoadBitmap(9));
    EXPECT_NE(bitmap.LastError().find("bitmap resource 9 (9-cut.bmp): truncated BMP"), std::string::npos)
        << bitmap.LastError();

    // With no table installed even the good id 7 fails, and with a message of its own rather than
    // "is missing".
    BitmapResourceTable::SetCurrent(nullptr);
    EXPECT_FALSE(bitmap.LoadBitmap(7));
    EXPECT_NE(bitmap.LastError().find("no bitmap resources are installed"), std::string::npos);
}

TEST_F(ResourceTest, VerifyNamesEveryMissingAndDamagedId)
{
    const BitmapResourceTable& table = TestBitmaps();
    std::string error;
    const std::array<unsigned, 2> good{7, 8};
    EXPECT_TRUE(table.Verify(good, &error));
    // Good, missing and damaged ids are interleaved: Verify has to go on after the first bad one
    // and group its findings, so 200 and 201 appear side by side although 9 and 8 stand between
    // them.
    const std::array<unsigned, 5> bad{7, 200, 9, 8, 201};
    EXPECT_FALSE(table.Verify(bad, &error));
    EXPECT_NE(error.find("missing: 200, 201"), std::string::npos) << error;
    EXPECT_NE(error.find("damaged: 9 (9-cut.bmp)"), std::string::npos) << error;
}

TEST_F(ResourceTest, InstallingTheProgramBitmapsChecksEveryRequiredId)
{
    std::string error;
    const bool ok = InstallProgramBitmaps(&error);
    // The table becomes current whether or not the check succeeded, so this is tested before
    // looking at ok.
    EXPECT_EQ(BitmapResourceTable::Current(), &ProgramBitmaps());
    // 131 to 162 inclusive is 162 - 131 + 1 = 32 numbers, so an ascending list without repeats has
    // no gap.
    ASSERT_EQ(RequiredBitmapIds().size(), 32u);
    EXPECT_EQ(RequiredBitmapIds().front(), 131u);
    EXPECT_EQ(RequiredBitmapIds().back(), 162u);
    // Whatever res/ holds today, each absent id must be named.
    bool allPresent = true;
    for (unsigned id : RequiredBitmapIds()) {
        if (!ProgramBitmaps().Find(id)) {
            allPresent = false;
            EXPECT_NE(error.find(std::to_string(id)), std::string::npos) << id << ": " << error;
        }
    }
    // Works in both directions: one absent id must give false, and a complete set must give true.
    EXPECT_EQ(ok, allPresent) << error;
}

TEST(BitmapTest, LoadsBmpFilesAndReportsUnreadableOnes)
{
    CBitmap bitmap;
    const auto dir = std::filesystem::path(TVK_TEST_DIR) / "fixtures";
    ASSERT_TRUE(bitmap.LoadBmpFile(dir / "7-swatch.bmp")) << bitmap.LastError();
    EXPECT_EQ(bitmap.GetSize(), CSize(5, 3));
    BITMAP info{};
    EXPECT_GT(bitmap.GetBitmap(&info), 0);
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    EXPECT_EQ(info.bmBitsPixel, 32);

    CBitmap missing;
    EXPECT_FALSE(missing.LoadBmpFile(dir / "absent.bmp"));
    EXPECT_NE(missing.LastError().find("cannot be opened"), std::string::npos);
    // The failed load left this object without a bitmap, which GetBitmap reports as 0.
    EXPECT_EQ(missing.GetBitmap(&info), 0);

    // A failed load keeps the bitmap that was there.
    EXPECT_FALSE(bitmap.LoadBmpFile(dir / "9-cut.bmp"));
    EXPECT_EQ(bitmap.GetSize(), CSize(5, 3));
}
