// The leftovers a meter removes at start, and what it leaves alone.
#include "host/CrashLeftovers.h"
#include "host/RootLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(CrashLeftovers, OnlyTheExactNamesAreLeftovers)
{
    const struct {
        const char* name;
        bool upload, saveAs;
    } cases[] = {
        {".upload-a1B2c3.wav", true, false},
        {".upload-ZZZZZZ.flac", true, false},
        {".upload-a1B2c3.wav.keep", false, false},
        {".upload-short.wav", false, false},
        {".upload-a1B2c3", false, false},
        {"upload-a1B2c3.wav", false, false},
        {".upload-a1-2c3.wav", false, false},
        {"street.wav", false, false},
        {"m.tvk.new", false, true},
        {"Night shift.TVK.new", false, true},
        {".tvk.new", false, false},
        {"m.tvk", false, false},
        {"m.tvk.new.tvk", false, false},
        {"settings.dat.new", false, false},
        {"m.json.new", false, true},
        {"Night shift-event007.wav.new", false, true},
        {"m-event007.WAV.new", false, true},
        {"m-event007.wav", false, false},
        {"m-event07.wav.new", false, false},
        {"m-eventABC.wav.new", false, false},
        {"-event007.wav.new", false, false},
        {"street.wav.new", false, false},
        {".json.new", false, false},
    };
    for (const auto& c : cases) {
        // Both checks run on every row, so a name that one accepts is also shown to be refused by
        // the other.
        EXPECT_EQ(crashleftovers::IsUploadLeftover(c.name), c.upload) << c.name;
        EXPECT_EQ(crashleftovers::IsSaveAsLeftover(c.name), c.saveAs) << c.name;
    }
}

class CrashLeftoversRoot : public ::testing::Test {
protected:
    // Returns the full path, so a test can compare it with what Remove reports. The parent folders
    // come first because an ofstream does not create them.
    fs::path Put(const fs::path& relative)
    {
        fs::path p = root / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "left";
        return p;
    }
    // Sorting both sides keeps the comparison free of the order in which the files are found.
    std::vector<fs::path> Sorted(std::vector<fs::path> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Must stay declared before root, whose initializer calls dir.path(). With root one level
    // down, a test can also put files or a lock above it.
    TempDir dir;
    fs::path root = dir.path() / "root";
};

TEST_F(CrashLeftoversRoot, RemovesUploadsAndSaveAsCopiesOnly)
{
    fs::path upload = Put("Sources/.upload-a1B2c3.wav");
    fs::path copy = Put("My Documents/m.tvk.new");
    fs::path deep = Put("My Documents/site/day 2.TVK.new");
    const fs::path kept[] = {Put("Sources/street.wav"), Put("Sources/.upload-short.wav"), Put("My Documents/m.tvk"),
                             Put("My Documents/.tvk.new"), Put("Program Files/TVK-7/settings.dat.new"),
                             // An upload's name outside \Sources is no upload.
                             Put("My Documents/.upload-a1B2c3.wav")};
    // A link is never followed nor removed.
    fs::path outside = dir.path() / "outside.tvk";
    std::ofstream(outside) << "mine";
    // The link's own name fits a Save As copy, so only its being a link can spare it.
    fs::create_symlink(outside, root / "My Documents" / "link.tvk.new");

    EXPECT_EQ(Sorted(crashleftovers::Remove(root)), Sorted({upload, copy, deep}));
    for (const fs::path& p : {upload, copy, deep})
        EXPECT_FALSE(fs::exists(p)) << p;
    for (const fs::path& p : kept)
        EXPECT_TRUE(fs::exists(p)) << p;
    // is_symlink looks at the link itself, where exists would follow it to its target.
    EXPECT_TRUE(fs::is_symlink(root / "My Documents" / "link.tvk.new"));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(CrashLeftoversRoot, TheFilesOfAnotherRunningMeterAreLeftAlone)
{
    // A meter runs on a root inside this one: its Save As copy may be in the making.
    fs::path nested = Put("nested/My Documents/m.tvk.new");
    fs::path mine = Put("My Documents/m.tvk.new");
    std::string error;
    {
        // The lock is held in a local of this block, so it covers the Remove below and ends before
        // the parent is locked.
        auto running = RootLock::Take(root / "nested", error);
        ASSERT_TRUE(running) << error;
        // The nested copy also lies under root and has a matching name, yet only mine may be
        // reported.
        EXPECT_EQ(crashleftovers::Remove(root), std::vector<fs::path>{mine});
        EXPECT_TRUE(fs::exists(nested));
    }
    // One runs on a root above this one: nothing here is removed.
    mine = Put("My Documents/m.tvk.new");
    auto above = RootLock::Take(dir.path(), error);
    ASSERT_TRUE(above) << error;
    EXPECT_TRUE(crashleftovers::Remove(root).empty());
    EXPECT_TRUE(fs::exists(mine));
}

}  // namespace
