/*
 * Checks how cli::SpooledInput gives a tool a real path for an input that may be a pipe. Open uses
 * a regular file where it lies and copies a FIFO into a spool file that goes when the object does;
 * a callback given to Open can end the copying early. FifoWriter feeds the FIFO from a second
 * thread, since its open and the reader's wait for each other.
 */
#include "tools/cli/SpooledInput.h"

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Writes bytes into a FIFO from another thread, as a pipe's writer would.
class FifoWriter {
public:
    FifoWriter(const fs::path& fifo, std::string bytes)
        : m_thread([fifo, bytes = std::move(bytes)] {
              int fd = ::open(fifo.c_str(), O_WRONLY);
              if (fd < 0)
                  return;
              // write may take fewer bytes than it is offered, so the loop goes on from what was
              // accepted; a broken pipe gives -1 and ends it.
              for (std::size_t done = 0; done < bytes.size();) {
                  ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                  if (n <= 0)
                      break;
                  done += static_cast<std::size_t>(n);
              }
              ::close(fd);
          })
    {
    }
    ~FifoWriter() { m_thread.join(); }

private:
    std::thread m_thread;
};

TEST(SpooledInput, ARegularFileIsReadInPlace)
{
    TempDir dir;
    auto p = dir.path() / "m.tvk";
    std::ofstream(p) << "abc";
    cli::SpooledInput in;
    std::string error;
    ASSERT_TRUE(in.Open(p.string(), error)) << error;
    EXPECT_FALSE(in.Spooled());
    EXPECT_EQ(in.Path(), p);
    EXPECT_EQ(in.Name(), p.string());
}

TEST(SpooledInput, AFifoIsReadToItsEnd)
{
    TempDir dir;
    auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // 300000 bytes are more than a Linux pipe holds by default (65536), so the copy has to keep
    // pace with a writer that blocks.
    std::string bytes(300000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    fs::path spool;
    {
        cli::SpooledInput in;
        std::string error;
        {
            FifoWriter writer(fifo, bytes);
            ASSERT_TRUE(in.Open(fifo.string(), error)) << error;
        }
        EXPECT_TRUE(in.Spooled());
        EXPECT_FALSE(in.StoppedEarly());
        EXPECT_EQ(Slurp(in.Path()), bytes);
        // Copied out now, because the path is looked up after the input is gone.
        spool = in.Path();
    }
    EXPECT_FALSE(fs::exists(spool)) << "the spool goes with its input";
}

TEST(SpooledInput, CopyingStopsOnceTheOutcomeIsSettled)
{
    TempDir dir;
    auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    cli::SpooledInput in;
    std::string error;
    std::uint64_t asked = 0;
    // The writer then ends on a broken pipe, which must not end the test.
    auto previous = std::signal(SIGPIPE, SIG_IGN);
    {
        // The writer is joined at the end of this block, before the old SIGPIPE handling comes
        // back. Its 1048576 bytes do not fit in the pipe, so a spool smaller than that shows the
        // copy was cut short.
        FifoWriter writer(fifo, std::string(1 << 20, 'x'));
        ASSERT_TRUE(in.Open(fifo.string(), error, [&](const fs::path&, std::uint64_t length) {
            asked = length;
            return true;
        })) << error;
    }
    std::signal(SIGPIPE, previous);
    EXPECT_TRUE(in.StoppedEarly());
    EXPECT_GE(asked, 4096u);
    EXPECT_LT(fs::file_size(in.Path()), std::uint64_t{1} << 20);
}

TEST(SpooledInput, ErrorsSayWhatFailedOnce)
{
    TempDir dir;
    cli::SpooledInput in;
    std::string error;
    EXPECT_FALSE(in.Open(dir.path().string(), error));
    EXPECT_EQ(error, dir.path().string() + ": is a directory");
    const std::string missing = (dir.path() / "none.tvk").string();
    EXPECT_FALSE(in.Open(missing, error));
    EXPECT_EQ(error, missing + ": no such file");
}

}  // namespace
