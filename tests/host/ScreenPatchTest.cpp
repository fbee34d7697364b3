/*
 * Checks how a patch between two screens groups changed rows into bands written as start:count,
 * and how it encodes them. The first test works on geometry alone, with single pixels placed so
 * that the gaps and the outer columns are known. The second sends a patch through a PNG file and
 * compares what comes back with the new screen.
 */
#include "host/ScreenPatch.h"
#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(ScreenPatch, BandsHoldEveryChangedRowAndColumnAndNothingFar)
{
    Surface before(480, 640, 0x00FFFFFF);
    EXPECT_FALSE(ScreenPatch::Between(before, before)) << "equal screens need no patch";
    EXPECT_FALSE(ScreenPatch::Between(before, Surface(480, 320))) << "no patch bridges two sizes";

    Surface after = before;
    after.Set(100, 10, 0x00FF0000);
    // Rows 11 to 17 lie between, short enough a gap to carry along.
    after.Set(30, 18, 0x0000FF00);   // 7 unchanged rows after row 10: the same band
    after.Set(200, 27, 0x000000FF);  // 8 after row 18: still the same band
    after.Set(479, 36, 0x00123456);  // 8 after row 27 again
    after.Set(50, 45, 0x00654321);   // 8 rows apart once more
    after.Set(60, 54, 0x00ABCDEF);   // 8 rows apart: one band from 10 to 54
    after.Set(0, 100, 0x00000001);   // far below: a band of its own
    std::optional<ScreenPatch> patch = ScreenPatch::Between(before, after);
    ASSERT_TRUE(patch);
    // Rows 10 to 54 are 54 - 10 + 1 = 45 rows; with row 100 that makes the 46 of Rows().
    EXPECT_EQ(patch->BandsText(), "10:45,100:1");
    EXPECT_EQ(patch->x, 0);
    EXPECT_EQ(patch->width, 480);
    EXPECT_EQ(patch->Rows(), 46);

    Surface narrow = before;
    narrow.Set(300, 5, 0);
    narrow.Set(310, 600, 0);
    patch = ScreenPatch::Between(before, narrow);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->BandsText(), "5:1,600:1");
    EXPECT_EQ(patch->x, 300);
    // One column range serves both bands: 310 - 300 + 1 = 11.
    EXPECT_EQ(patch->width, 11);
}

TEST(ScreenPatch, ItsPictureIsTheBandsOfTheNewScreenStacked)
{
    Surface before(64, 48, 0x00202020);
    Surface after = before;
    // Red on row 3 and green on row 40 both grow with x, so swapped rows or a shifted column give
    // a wrong colour.
    for (int x = 10; x < 20; ++x) {
        after.Set(x, 3, Pixel(0x00010000 * x));
        after.Set(x, 40, Pixel(0x00000100 * x));
    }
    std::optional<ScreenPatch> patch = ScreenPatch::Between(before, after);
    ASSERT_TRUE(patch);
    TempDir dir;
    const auto path = dir.path() / "patch.png";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(path, std::ios::binary) << patch->EncodePng(after);
    std::string error;
    std::shared_ptr<Surface> picture = PngFile::Read(path, &error);
    ASSERT_TRUE(picture) << error;
    ASSERT_EQ(picture->Width(), 10);
    ASSERT_EQ(picture->Height(), 2);
    for (int x = 0; x < 10; ++x) {
        // The mask leaves the top byte out of the comparison.
        EXPECT_EQ(picture->At(x, 0) & 0x00FFFFFF, after.At(10 + x, 3) & 0x00FFFFFF) << x;
        EXPECT_EQ(picture->At(x, 1) & 0x00FFFFFF, after.At(10 + x, 40) & 0x00FFFFFF) << x;
    }
}

}  // namespace
