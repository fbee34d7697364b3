/*
 * Writes an output under a temporary name and puts it in place at the end. Open chooses the path
 * to write and claims a cleanup slot for it, the caller fills WritePath, and Commit renames or
 * copies the result. Discard does the cleaning up for the other methods, and m_temporary tells it
 * whether there is a file to remove.
 */
#include "tools/cli/OutputFile.h"

#include "tools/cli/Diagnostics.h"
#include "tools/cli/TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {
namespace {

// The mode a new file gets from open(2), or the old file's own.
mode_t ModeFor(const std::filesystem::path& target)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0)
        return st.st_mode & 07777;
    // The mask can be read only by setting one, so it is cleared and put straight back. With a
    // mask of 022 a new file gets 0666 & ~022 = 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool CopyToStandardOutput(const std::filesystem::path& from, std::string& error)
{
    int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "standard output: " + Reason(errno);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            if (!ok)
                error = "standard output: " + Reason(errno);
            break;
        }
        // A write may take fewer bytes than asked, so done moves on by what was taken and the rest
        // is tried again.
        for (ssize_t done = 0; done < n && ok;) {
            ssize_t w = ::write(STDOUT_FILENO, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno, so it is reported as a full device.
            if (w <= 0) {
                error = "standard output: " + Reason(w < 0 ? errno : ENOSPC);
                ok = false;
            }
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
    }
    ::close(fd);
    return ok;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const std::string& target, std::string& error)
{
    Discard();
    m_toStdout = target == "-";
    m_name = m_toStdout ? "standard output" : target;
    std::filesystem::path directory;
    std::string base;
    mode_t mode = 0600;
    if (m_toStdout) {
        std::error_code ec;
        directory = std::filesystem::temp_directory_path(ec);
        if (ec)
            directory = "/tmp";
        base = "tvk-output";
    } else {
        // Through a symbolic link, the file it points at is replaced and the
        // link kept.
        std::error_code ec;
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
        m_target = ec ? std::filesystem::path(target) : resolved;
        struct stat st {};
        if (::stat(m_target.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                error = m_name + ": is a directory";
                return false;
            }
            if (!S_ISREG(st.st_mode)) {
                // With m_temporary still false, Commit and Discard leave this path alone.
                m_writePath = m_target;
                return true;
            }
            // Renaming would replace a file that may not be written.
            if (::access(m_target.c_str(), W_OK) != 0) {
                error = m_name + ": " + Reason(errno);
                return false;
            }
        }
        directory = m_target.parent_path();
        if (directory.empty())
            directory = ".";
        base = m_target.filename().string();
        mode = ModeFor(m_target);
    }
    // For a named target, sharing its directory keeps the later rename within one file system.
    // mkstemp overwrites the X's, so pattern then holds the real name.
    std::string pattern = (directory / (base + ".tmp.XXXXXX")).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = m_name + ": cannot be created: " + (errno == ENOENT ? "no such directory" : Reason(errno));
        return false;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    m_writePath = pattern;
    m_temporary = true;
    m_slot = TemporaryFiles::Claim(m_writePath);
    return true;
}

bool OutputFile::Commit(std::string& error)
{
    if (!m_temporary)
        return true;
    bool ok;
    if (m_toStdout) {
        ok = CopyToStandardOutput(m_writePath, error);
    } else {
        // The content reaches the disk before the name does.
        int fd = ::open(m_writePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        ok = ::rename(m_writePath.c_str(), m_target.c_str()) == 0;
        if (!ok)
            error = m_name + ": cannot be replaced: " + Reason(errno);
        else
            m_temporary = false;
    }
    // After a successful rename just the slot is left to free; after a copy or a failure the
    // temporary file goes too.
    Discard();
    return ok;
}

void OutputFile::Discard()
{
    if (m_temporary)
        ::unlink(m_writePath.c_str());
    m_temporary = false;
    // Freed after the unlink, so that a signal in between still finds the path claimed. Release
    // ignores -1, so a second Discard does nothing more.
    TemporaryFiles::Release(m_slot);
    m_slot = -1;
}

}  // namespace cli
