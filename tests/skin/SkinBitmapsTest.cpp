/*
 * Checks the program's bitmap resources against the table skinbmp::kAll, and the skingen program's
 * output against the bitmap files in the resource folder. The fixture makes ProgramBitmaps() the
 * current resource table before a test loads pictures by id, and puts the former table back
 * afterwards. The golden tests split the table at a width of 150: wider pictures get an image
 * each, and the rest share one sheet, so an entry falls into exactly one of the two.
 */
#include "skin/SkinBitmaps.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/BitmapResourceTable.h"
#include "platform/gdi/Surface.h"
#include "res/ProgramBitmaps.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

class SkinBitmaps : public ::testing::Test {
protected:
    // SetCurrent hands back the table it replaces. It is kept so that TearDown can restore it and
    // later tests see the state they started from.
    void SetUp() override { m_previous = BitmapResourceTable::SetCurrent(&ProgramBitmaps()); }
    void TearDown() override { BitmapResourceTable::SetCurrent(m_previous); }
    const BitmapResourceTable* m_previous = nullptr;
};

// An entry with id 12 and name "x" gives "12-x.bmp". The resource table's names and skingen's
// output files are both held to this form.
std::string FileName(const skinbmp::Entry& e) { return std::to_string(e.id) + "-" + std::string(e.name) + ".bmp"; }

TEST_F(SkinBitmaps, EveryPictureIsThereAtItsSize)
{
    std::string error;
    EXPECT_TRUE(InstallProgramBitmaps(&error)) << error;
    // Equal counts, together with the lookup of each required id below, make the two id lists
    // match as long as neither repeats an id.
    ASSERT_EQ(RequiredBitmapIds().size(), skinbmp::kAll.size());
    for (unsigned id : RequiredBitmapIds())
        EXPECT_NE(skinbmp::Find(int(id)), nullptr) << id;
    for (const skinbmp::Entry& e : skinbmp::kAll) {
        CBitmap b;
        ASSERT_TRUE(b.LoadBitmap(unsigned(e.id))) << e.id << ": " << b.LastError();
        EXPECT_EQ(b.GetSize(), CSize(e.width, e.height)) << e.id;
        const BitmapResource* r = ProgramBitmaps().Find(unsigned(e.id));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::string(r->name), FileName(e));
        // 8-bit palette pictures, as the decoder insists.
        ASSERT_GT(r->size, 54u);
        // A BMP's 14-byte file header and 40-byte info header make up the 54 bytes checked above;
        // offset 28 is the low byte of the bits-per-pixel field. The size check has to come first,
        // because this reads into the data.
        EXPECT_EQ(r->data[28], 8);
    }
}

TEST_F(SkinBitmaps, SkingenRedrawsEveryFileByteForByte)
{
    TempDir scratch;
    const fs::path out = scratch.path() / "skins";
    const ProgramResult run = RunProgram(TVK_SKINGEN, out.string(), scratch.path());
    // Stop on a failed run: iterating over a folder that was not made would throw.
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::set<std::string> made, committed;
    for (const auto& f : fs::directory_iterator(out))
        made.insert(f.path().filename().string());
    // The resource folder may hold other files, so only .bmp names count here. The output folder
    // is read without a filter, so a stray file there fails the comparison.
    for (const auto& f : fs::directory_iterator(TVK_RES_DIR)) {
        if (f.path().extension() == ".bmp")
            committed.insert(f.path().filename().string());
    }
    std::set<std::string> expected;
    for (const skinbmp::Entry& e : skinbmp::kAll)
        expected.insert(FileName(e));
    EXPECT_EQ(made, expected);
    EXPECT_EQ(committed, expected);
    for (const std::string& name : expected) {
        const std::string fresh = Slurp(out / name), stored = Slurp(fs::path(TVK_RES_DIR) / name);
        // Two empty strings would compare equal below, so the fresh file must be shown to have
        // content.
        EXPECT_FALSE(fresh.empty()) << name;
        // Comparing inside EXPECT_TRUE keeps the binary contents of both files out of the failure
        // message.
        EXPECT_TRUE(fresh == stored) << name << " differs from a fresh skingen run: rebuild with the "
                                     << "regenerate-skins target, look at it, and commit it";
    }
}

TEST_F(SkinBitmaps, SkingenWantsAFolder)
{
    TempDir scratch;
    const ProgramResult none = RunProgram(TVK_SKINGEN, "", scratch.path());
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find("usage"), std::string::npos);
    const fs::path file = scratch.path() / "a-file";
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // skingen is given its path.
        std::ofstream(file) << "x";
    }
    const ProgramResult notFolder = RunProgram(TVK_SKINGEN, file.string(), scratch.path());
    EXPECT_EQ(notFolder.exitCode, 1);
    EXPECT_NE(notFolder.err.find("not a folder"), std::string::npos);
}

TEST_F(SkinBitmaps, GoldenScreensAndPanels)
{
    for (const skinbmp::Entry& e : skinbmp::kAll) {
        if (e.width < 150)
            continue;  // the small pictures have a sheet of their own
        CBitmap b;
        ASSERT_TRUE(b.LoadBitmap(unsigned(e.id)));
        // Dropping the last four characters removes ".bmp", so "12-x.bmp" is compared under the
        // name "skin_12-x".
        EXPECT_TRUE(MatchesGolden(*b.GetSurface(), "skin_" + FileName(e).substr(0, FileName(e).size() - 4)));
    }
}

TEST_F(SkinBitmaps, GoldenSmallPictures)
{
    // Side by side on magenta, in id order, with a gap of four pixels.
    int width = 4, height = 0;
    for (const skinbmp::Entry& e : skinbmp::kAll) {
        if (e.width < 150) {
            // Starting from the left margin of 4, pictures 20 and 30 wide would give 4 + 24 + 34 =
            // 62.
            width += e.width + 4;
            height = std::max(height, e.height);
        }
    }
    // The extra 8 rows leave four above the pictures and four below the tallest one.
    Surface sheet(width, height + 8, 0xFF00FF);
    int x = 4;
    for (const skinbmp::Entry& e : skinbmp::kAll) {
        // This must select the same entries as the measuring loop, or x would run past the width
        // computed there.
        if (e.width >= 150)
            continue;
        CBitmap b;
        ASSERT_TRUE(b.LoadBitmap(unsigned(e.id)));
        for (int py = 0; py < e.height; ++py) {
            for (int px = 0; px < e.width; ++px)
                sheet.Set(x + px, 4 + py, b.GetSurface()->At(px, py));
        }
        x += e.width + 4;
    }
    EXPECT_TRUE(MatchesGolden(sheet, "skin_small_pictures"));
}

}  // namespace
