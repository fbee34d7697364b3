/*
 * Checks PNG writing and reading by round trips: a surface filled with computed pixels is encoded,
 * read back from disk and compared as a whole. Write and the in-memory EncodeFast are both judged
 * through the same Read. The failure test gives Read and Write bad paths and contents and expects
 * a message in the error string. Tests of one process share a temporary directory, so each removes
 * it at its end.
 */
#include "platform/gdi/PngFile.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path TempDir()
{
    fs::path dir = fs::temp_directory_path() / ("tvk_gdi_png_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(PngFileTest, WritesAndReadsBackEveryPixel)
{
    Surface s(7, 5);
    // The three terms fill separate bytes, so a swapped channel or axis would show: pixel (6, 4)
    // is 0xDE0000 + 0xCC00 + 2 * 17 = 0xDECC22.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            s.Set(x, y, Pixel(x * 0x250000 + y * 0x003300 + (x ^ y) * 17));
    const fs::path dir = TempDir();
    const fs::path path = dir / "round.png";
    std::string error;
    ASSERT_TRUE(PngFile::Write(s, path, &error)) << error;
    EXPECT_FALSE(fs::exists(dir / "round.png.partial"));
    auto back = PngFile::Read(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Pixels(), s.Pixels());
    fs::remove_all(dir);
}

TEST(PngFileTest, FastEncodingKeepsEveryPixel)
{
    Surface s(480, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 480; ++x)
            s.Set(x, y, Pixel((x * 7919 + y * 104729) & 0xFFFFFF));
    std::vector<std::uint8_t> png;
    std::string error;
    ASSERT_TRUE(PngFile::EncodeFast(s, png, &error)) << error;
    const fs::path dir = TempDir();
    const fs::path path = dir / "fast.png";
    // The stream is a temporary, so it is flushed and closed when this statement ends, before Read
    // opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    auto back = PngFile::Read(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Pixels(), s.Pixels());
    fs::remove_all(dir);
}

TEST(PngFileTest, ReportsFilesItCannotReadOrWrite)
{
    const fs::path dir = TempDir();
    std::string error;
    EXPECT_FALSE(PngFile::Read(dir / "absent.png", &error));
    EXPECT_FALSE(error.empty());

    std::ofstream(dir / "junk.png") << "not a picture";
    // Cleared so that the message of the previous call cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(PngFile::Read(dir / "junk.png", &error));
    EXPECT_FALSE(error.empty());

    Surface s(2, 2);
    error.clear();
    EXPECT_FALSE(PngFile::Write(s, dir / "no" / "such" / "dir.png", &error));
    EXPECT_FALSE(error.empty());

    // A failed write leaves an existing image as it was.
    ASSERT_TRUE(PngFile::Write(s, dir / "keep.png", &error));
    const auto size = fs::file_size(dir / "keep.png");
    fs::create_directory(dir / "keep.png.partial");  // the temporary cannot be made
    EXPECT_FALSE(PngFile::Write(Surface(50, 50), dir / "keep.png", &error));
    EXPECT_EQ(fs::file_size(dir / "keep.png"), size);
    fs::remove_all(dir);
}
