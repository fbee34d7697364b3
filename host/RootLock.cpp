/*
 * Keeps a device root to one process through a non-blocking flock. Take locks the file before
 * writing its process id there, and a refused Take reads that id for its message. The lock
 * decides, not the file's existence, so a file left behind blocks nobody.
 */
#include "host/RootLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The process id the lock file names, or "" when it names none.
std::string HolderOf(int fd)
{
    char text[32] = {};
    ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    std::string pid;
    for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
        pid += text[i];
    return pid;
}

}  // namespace

std::unique_ptr<RootLock> RootLock::Take(const std::filesystem::path& root, std::string& error)
{
    const std::filesystem::path path = root / kFileName;
    // Opened without O_TRUNC, since the lock is not yet held and truncating would erase the
    // holder's id. O_CLOEXEC keeps an exec'd program from inheriting the lock.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + path.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before later calls can change errno.
        int why = errno;
        if (why == EWOULDBLOCK) {
            std::string pid = HolderOf(fd);
            error = "another meter is running on this root" + (pid.empty() ? "" : " (pid " + pid + ")");
        } else {
            error = "cannot lock " + path.string() + ": " + std::strerror(why);
        }
        ::close(fd);
        return nullptr;
    }
    // Without its holder's name written the lock holds all the same.
    const std::string pid = std::to_string(::getpid()) + "\n";
    bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
    (void)named;
    return std::unique_ptr<RootLock>(new RootLock(fd));
}

RootLock::~RootLock() { ::close(m_fd); }
