/*
 * Wraps a POSIX descriptor as a file object that turns failed system calls into return values.
 * Both ways of opening meet in OpenAs, which closes the previous file, checks the sharing rules
 * and records a claim; Close takes that claim back using the same flags. The claims sit in one
 * process-wide table, so two objects opened on the same file see each other. Reads, writes and
 * seeks go straight to the descriptor, without a buffer.
 */
#include "platform/files/File.h"

#include "platform/files/FileFaults.h"
#include "platform/kernel/DeviceFileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Share modes hold between the opens of this process, as on the device:
// a file opened with shareDenyWrite cannot also be opened for writing.
struct OpenCounts {
    int writers = 0;
    int denyWriters = 0;
};

// Guards g_open. OpenAs holds it from the share check until the claim is recorded, so two threads
// cannot both pass the check.
std::mutex g_shareLock;
// Keyed by device and inode rather than by path, so links and different spellings of one file
// share an entry.
std::map<std::pair<dev_t, ino_t>, OpenCounts> g_open;

bool Writes(unsigned flags) { return (flags & (CFile::modeWrite | CFile::modeReadWrite)) != 0; }

}  // namespace

CFile::~CFile() { Close(); }

bool CFile::Fail(const std::string& what)
{
    m_error = what;
    return false;
}

bool CFile::FailErrno(int error) { return Fail(m_name + ": " + std::strerror(error)); }

bool CFile::Open(const std::string& devicePath, unsigned flags)
{
    std::string error;
    auto host = DeviceFileSystem::ToHost(devicePath, &error);
    if (!host)
        return Fail(error);
    return OpenAs(*host, devicePath, flags);
}

bool CFile::OpenHost(const std::filesystem::path& hostPath, unsigned flags)
{
    return OpenAs(hostPath, hostPath.string(), flags);
}

bool CFile::OpenAs(const std::filesystem::path& hostPath, const std::string& name, unsigned flags)
{
    // Must come before the lock below: Close takes the same non-recursive mutex and would
    // deadlock. The old file is therefore closed even if this open fails.
    Close();
    m_name = name;
    m_error.clear();
    int oflags = O_CLOEXEC;
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    if (flags & modeAppend)
        oflags |= O_APPEND;
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }

    // Check the share rules before O_TRUNC can touch the content.
    std::lock_guard lock(g_shareLock);
    struct stat st {};
    // A path that does not exist yet has no claims to clash with. With one denyWriters claim, an
    // open with modeWrite is refused while a plain modeRead open passes.
    if (::stat(hostPath.c_str(), &st) == 0) {
        auto it = g_open.find({st.st_dev, st.st_ino});
        if (it != g_open.end()) {
            const OpenCounts& c = it->second;
            if ((Writes(flags) && c.denyWriters > 0) || ((flags & shareDenyWrite) && c.writers > 0))
                return Fail(name + ": sharing violation");
        }
    }

    int fd = ::open(hostPath.c_str(), oflags, 0644);
    if (fd < 0)
        return FailErrno(errno);
    // Queried again because the earlier stat found nothing if open has just created the file, and
    // the claim needs the real inode.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Fail(name + ": not a file");
    }
    // A first open gets an entry starting at zero. modeReadWrite with shareDenyWrite adds 1 to
    // both counts, which shuts out later writers and other deniers.
    OpenCounts& c = g_open[{st.st_dev, st.st_ino}];
    c.writers += Writes(flags) ? 1 : 0;
    c.denyWriters += (flags & shareDenyWrite) ? 1 : 0;
    m_fd = fd;
    m_flags = flags;
    m_hostPath = hostPath;
    return true;
}

std::size_t CFile::Read(void* buffer, std::size_t count)
{
    // Cleared so that a short count with an empty LastError() means end of file, not a failure.
    m_error.clear();
    if (m_fd < 0) {
        Fail("read from a closed file");
        return 0;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            FailErrno(errno);
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool CFile::Write(const void* buffer, std::size_t count)
{
    if (m_fd < 0)
        return Fail("write to a closed file");
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // With 30 bytes of room, a 100-byte write stores at most 30, then gets 0 here and fails,
        // leaving what was stored in the file.
        std::size_t room = FileFaults::Take(count - done);
        if (room == 0)
            return FailErrno(ENOSPC);
        ssize_t n = ::write(m_fd, in + done, room);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FailErrno(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t CFile::Seek(std::int64_t offset, SeekPosition from)
{
    if (m_fd < 0) {
        Fail("seek on a closed file");
        return -1;
    }
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(m_fd, offset, whence);
    if (pos < 0)
        FailErrno(errno);
    return pos;
}

std::int64_t CFile::GetPosition() const { return m_fd < 0 ? -1 : ::lseek(m_fd, 0, SEEK_CUR); }

std::int64_t CFile::GetLength() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return st.st_size;
}

bool CFile::SetLength(std::int64_t length)
{
    if (m_fd < 0)
        return Fail("set length of a closed file");
    if (::ftruncate(m_fd, length) != 0)
        return FailErrno(errno);
    return true;
}

bool CFile::Flush()
{
    if (m_fd < 0)
        return Fail("flush of a closed file");
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return FailErrno(errno);
    return true;
}

bool CFile::Close()
{
    if (m_fd < 0)
        return true;
    {
        std::lock_guard lock(g_shareLock);
        struct stat st {};
        // Identity comes from the descriptor, so the claim is found even if the file was renamed
        // or removed since it was opened.
        if (::fstat(m_fd, &st) == 0) {
            auto it = g_open.find({st.st_dev, st.st_ino});
            if (it != g_open.end()) {
                it->second.writers -= Writes(m_flags) ? 1 : 0;
                it->second.denyWriters -= (m_flags & shareDenyWrite) ? 1 : 0;
                if (it->second.writers == 0 && it->second.denyWriters == 0)
                    g_open.erase(it);
            }
        }
    }
    bool ok = ::close(m_fd) == 0;
    int error = errno;
    // The descriptor is given up even when close fails, so a second Close returns true instead of
    // closing a number that may by then belong to another file.
    m_fd = -1;
    if (!ok)
        return FailErrno(error);
    return true;
}

bool CFile::IsSameFile(const std::string& devicePath) const
{
    struct stat mine {
    }, other{};
    auto host = DeviceFileSystem::ToHost(devicePath);
    if (m_fd < 0 || !host || ::fstat(m_fd, &mine) != 0 || ::stat(host->c_str(), &other) != 0)
        return false;
    return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

bool CFile::Rename(const std::string& from, const std::string& to, std::string* error)
{
    auto hostFrom = DeviceFileSystem::ToHost(from, error);
    // Skipped when from did not convert, so the first reason stays in error and the one test below
    // covers both paths.
    auto hostTo = hostFrom ? DeviceFileSystem::ToHost(to, error) : std::nullopt;
    if (!hostTo)
        return false;
    if (std::rename(hostFrom->c_str(), hostTo->c_str()) != 0) {
        if (error)
            *error = from + " -> " + to + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CFile::Remove(const std::string& devicePath, std::string* error)
{
    auto host = DeviceFileSystem::ToHost(devicePath, error);
    if (!host)
        return false;
    if (::unlink(host->c_str()) != 0) {
        if (error)
            *error = devicePath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
