/*
 * Checks how CFile and DeviceFileSystem treat backslash device paths, which are mapped to host
 * files below a root folder. Every test runs on the DeviceFiles fixture, whose SetUp points the
 * static root into its own TempDir before the body starts. The tests then make files through CFile
 * or directly through std::filesystem and check results, lengths and the text of LastError.
 */
#include "platform/files/File.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class DeviceFiles : public ::testing::Test {
protected:
    // The root is a subfolder, so dir.path() itself lies outside it; LinksOutOfTheRootAreRefused
    // depends on that. A failed assertion here keeps the test body from running against a wrong
    // root.
    void SetUp() override { ASSERT_TRUE(DeviceFileSystem::SetRoot(dir.path() / "root")); }
    TempDir dir;
};

TEST_F(DeviceFiles, DevicePathsMapBelowTheRoot)
{
    // The leading backslash stands for the root, not for the host's own root folder, and ToDevice
    // must give back the same spelling.
    auto host = DeviceFileSystem::ToHost("\\My Documents\\JX7v1.cfg");
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, DeviceFileSystem::Root() / "My Documents" / "JX7v1.cfg");
    EXPECT_EQ(DeviceFileSystem::ToDevice(*host), "\\My Documents\\JX7v1.cfg");
    EXPECT_EQ(DeviceFileSystem::ProgramDirectory(), "\\Program Files\\TVK-7\\");
}

TEST_F(DeviceFiles, PathsThatWouldLeaveTheRootAreRefused)
{
    // The second path goes down one folder and up two, so it ends one level above the root even
    // though it starts inside it. The others have a drive letter, a forward slash at the start, no
    // leading separator, no text at all, or a colon in a name.
    const char* refused[] = {
        "\\..\\etc\\passwd", "\\My Documents\\..\\..\\x",
        "C:\\x.tvk",         "/etc/passwd",
        "relative.tvk",      "",
        "\\x:stream",        "KDX1:",
    };
    for (const char* path : refused) {
        std::string error;
        EXPECT_FALSE(DeviceFileSystem::ToHost(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
        CFile file;
        // modeCreate would make a missing file, so Open has to refuse these paths before it
        // touches the host.
        EXPECT_FALSE(file.Open(path, CFile::modeCreate | CFile::modeWrite)) << path;
        EXPECT_FALSE(file.LastError().empty());
    }
}

TEST_F(DeviceFiles, LinksOutOfTheRootAreRefused)
{
    // The link leads to the parent of the root. The device path below has no ".." in it, so only
    // following the link shows that it leaves the root.
    std::filesystem::create_symlink(dir.path(), DeviceFileSystem::Root() / "out");
    std::string error;
    EXPECT_FALSE(DeviceFileSystem::ToHost("\\out\\secret", &error));
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
}

TEST_F(DeviceFiles, ReadWriteSeekAndLength)
{
    CFile file;
    ASSERT_TRUE(file.Open("\\data.bin", CFile::modeCreate | CFile::modeReadWrite));
    ASSERT_TRUE(file.Write("abcdef", 6));
    // Seek returns the new position counted from the start of the file.
    EXPECT_EQ(file.Seek(1, CFile::begin), 1);
    char buf[8] = {};
    // Eight bytes are asked for, but from offset 1 of 6 only 5 are left; a short read is a normal
    // result. The zeroed buffer supplies the terminator that EXPECT_STREQ needs.
    EXPECT_EQ(file.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "bcdef");
    ASSERT_TRUE(file.SetLength(2));
    EXPECT_EQ(file.GetLength(), 2);
    EXPECT_EQ(file.Seek(0, CFile::end), 2);
    EXPECT_TRUE(file.Close());
    // After Close the object must still answer: Write reports failure and Read returns no bytes.
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(file.Read(buf, 1), 0u);
}

TEST_F(DeviceFiles, CreateTruncatesUnlessAskedNotTo)
{
    {
        // The block ends this CFile before the same path is opened again below.
        CFile file;
        ASSERT_TRUE(file.Open("\\t.bin", CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(file.Write("1234", 4));
    }
    CFile keep;
    ASSERT_TRUE(keep.Open("\\t.bin", CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(keep.GetLength(), 4);
    keep.Close();
    // The same flags without modeNoTruncate empty the existing file: its length goes from 4 to 0.
    CFile trunc;
    ASSERT_TRUE(trunc.Open("\\t.bin", CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_EQ(trunc.GetLength(), 0);
}

TEST_F(DeviceFiles, ShareDenyWriteKeepsWritersOut)
{
    {
        CFile f;
        ASSERT_TRUE(f.Open("\\cfg.txt", CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(f.Write("keep", 4));
    }
    CFile reader;
    // This open is held while the others are tried; it keeps out writers but not readers.
    ASSERT_TRUE(reader.Open("\\cfg.txt", CFile::modeRead | CFile::shareDenyWrite));
    CFile otherReader;
    EXPECT_TRUE(otherReader.Open("\\cfg.txt", CFile::modeRead));
    CFile writer;
    // The sharing check has to come before the truncation that modeCreate brings, or the refused
    // open would still destroy the four bytes.
    EXPECT_FALSE(writer.Open("\\cfg.txt", CFile::modeCreate | CFile::modeWrite));
    EXPECT_NE(writer.LastError().find("sharing"), std::string::npos);
    EXPECT_EQ(reader.GetLength(), 4) << "a refused create must not truncate";
    reader.Close();
    // otherReader is still open here but denies nothing, so closing the denying reader is enough
    // to let the writer in.
    EXPECT_TRUE(writer.Open("\\cfg.txt", CFile::modeWrite));
    CFile denier;
    // The rule works in both directions: writing cannot be denied while a writer already has the
    // file open.
    EXPECT_FALSE(denier.Open("\\cfg.txt", CFile::modeRead | CFile::shareDenyWrite));
}

TEST_F(DeviceFiles, MissingFileAndFolderAreClearErrors)
{
    CFile file;
    EXPECT_FALSE(file.Open("\\nope.bin", CFile::modeRead));
    EXPECT_NE(file.LastError().find("No such file"), std::string::npos) << file.LastError();
    std::filesystem::create_directory(DeviceFileSystem::Root() / "folder");
    // The folder exists, so this is a different failure from the missing file: a folder cannot be
    // opened as a file.
    EXPECT_FALSE(file.Open("\\folder", CFile::modeRead));
}

TEST_F(DeviceFiles, MessagesNameTheDevicePathNotTheHost)
{
    CFile file;
    EXPECT_FALSE(file.Open("\\My Documents\\nope.tvk", CFile::modeRead));
    // rfind with position 0 matches only at the start, so the message must begin with the device
    // path, a colon and a space.
    EXPECT_EQ(file.LastError().rfind("\\My Documents\\nope.tvk: ", 0), 0u) << file.LastError();
    EXPECT_EQ(file.LastError().find(DeviceFileSystem::Root().string()), std::string::npos) << file.LastError();
}

TEST_F(DeviceFiles, SameFileComparesTheFilesNotTheSpelling)
{
    std::filesystem::create_directories(DeviceFileSystem::Root() / "My Documents");
    CFile file;
    ASSERT_TRUE(file.Open("\\My Documents\\a.tvk", CFile::modeCreate | CFile::modeReadWrite));
    std::filesystem::create_hard_link(DeviceFileSystem::Root() / "My Documents" / "a.tvk",
                                      DeviceFileSystem::Root() / "hard.tvk");
    // The first four are spellings of one path: as opened, with a doubled separator, with a "."
    // step and with a forward slash. The hard link has another name altogether, so only the
    // identity of the file on the host can match it.
    for (const char* same : {"\\My Documents\\a.tvk", "\\My Documents\\\\a.tvk", "\\My Documents\\.\\a.tvk",
                             "\\My Documents/a.tvk", "\\hard.tvk"})
        EXPECT_TRUE(file.IsSameFile(same)) << same;
    // A missing file, a folder, a path out of the root and an empty path all simply count as not
    // the same.
    for (const char* other : {"\\My Documents\\b.tvk", "\\My Documents", "\\..\\a.tvk", ""})
        EXPECT_FALSE(file.IsSameFile(other)) << other;
    file.Close();
    // With no file open there is nothing to compare, so even its own former path gives false.
    EXPECT_FALSE(file.IsSameFile("\\My Documents\\a.tvk"));
}

}  // namespace
