/*
 * Checks that cli::OutputFile keeps the old target until the new content is complete. Open picks a
 * temporary path beside the target, the caller writes to WritePath, and Commit puts the finished
 * file in the target's place; without Commit the object's end removes the temporary file. The
 * tests break that order off by scope, by signal or by refusal, then look at the target's content
 * and the names left in the folder. A device is written directly instead.
 */
#include "tools/cli/OutputFile.h"
#include "tools/cli/TemporaryFiles.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    fs::path Make(const std::string& name, const std::string& content)
    {
        auto p = dir.path() / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // Every name in the folder, to see that no temporary file is left.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
};

TEST_F(OutputFileTest, TargetIsReplacedOnlyWhenTheOutputIsComplete)
{
    auto target = Make("out.csv", "old");
    ::chmod(target.c_str(), 0640);
    cli::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open(target.string(), error)) << error;
    // The temporary file shares the target's folder because a rename can replace a file in one
    // step only within one file system.
    EXPECT_EQ(out.WritePath().parent_path(), target.parent_path());
    EXPECT_NE(out.WritePath(), target);
    std::ofstream(out.WritePath()) << "new";
    EXPECT_EQ(Slurp(target), "old");
    ASSERT_TRUE(out.Commit(error)) << error;
    EXPECT_EQ(Slurp(target), "new");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 0640 is neither the 0600 of a private temporary file nor the 0644 a new file gets under the
    // common umask 022, so it must have been carried over from the old target.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(OutputFileTest, AFailedRunLeavesTheOldFileWhole)
{
    auto target = Make("out.tvk", "old");
    {
        cli::OutputFile out;
        std::string error;
        ASSERT_TRUE(out.Open(target.string(), error)) << error;
        std::ofstream(out.WritePath()) << "half";
    }
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.tvk"});
}

TEST_F(OutputFileTest, ASignalRemovesTheTemporaryFileAndKeepsTheOldOne)
{
    auto target = Make("out.csv", "old");
    // The signal has to kill a process, so the output is opened in a child and the parent looks at
    // what is left.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        cli::TemporaryFiles::RemoveOnSignals();
        cli::OutputFile out;
        std::string error;
        if (!out.Open(target.string(), error))
            ::_exit(3);
        // The unnamed stream is closed at the end of this statement, so the temporary file holds
        // data when the signal arrives.
        std::ofstream(out.WritePath()) << "half";
        ::raise(SIGTERM);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.csv"});
}

// A file its owner made read-only is not replaced behind his back, though
// the folder would let it be renamed over.
TEST_F(OutputFileTest, AFileThatMayNotBeWrittenIsNotReplaced)
{
    // mkdtemp makes the folder 0700; opened to 0777 it lets the other user in, which leaves the
    // file's own 0444 as the reason for the refusal.
    auto target = Make("kept.csv", "old");
    ::chmod(target.c_str(), 0444);
    ::chmod(dir.path().c_str(), 0777);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The group is changed first, as a process that has given up root may no longer change it.
    // Exit code 3 means the switch failed, 4 that Open did not refuse as expected.
    if (child == 0) {
        // Root may write anything: the check runs as another user.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        cli::OutputFile out;
        std::string error;
        bool refused = !out.Open(target.string(), error) && error == target.string() + ": permission denied";
        ::_exit(refused ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.csv"});
}

TEST_F(OutputFileTest, ThroughASymbolicLinkTheFileIsReplacedAndTheLinkKept)
{
    fs::create_directory(dir.path() / "data");
    auto real = Make("data/real.csv", "old");
    fs::create_symlink(real, dir.path() / "link.csv");
    cli::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open((dir.path() / "link.csv").string(), error)) << error;
    std::ofstream(out.WritePath()) << "new";
    ASSERT_TRUE(out.Commit(error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.csv"));
    EXPECT_EQ(Slurp(real), "new");
}

TEST_F(OutputFileTest, ADeviceIsWrittenDirectlyAndAFolderIsRefused)
{
    cli::OutputFile out;
    std::string error;
    ASSERT_TRUE(out.Open("/dev/null", error)) << error;
    EXPECT_EQ(out.WritePath(), "/dev/null");
    EXPECT_TRUE(out.Commit(error)) << error;

    EXPECT_FALSE(out.Open(dir.path().string(), error));
    EXPECT_EQ(error, dir.path().string() + ": is a directory");
    const std::string missing = (dir.path() / "no" / "x.csv").string();
    EXPECT_FALSE(out.Open(missing, error));
    EXPECT_EQ(error, missing + ": cannot be created: no such directory");
}

}  // namespace
