#pragma once

#include <filesystem>
#include <memory>
#include <string>

// One meter to a device root: the root's lock file is held (flock) for as
// long as the meter runs and names its process, so that a second meter on
// the same root can tell which one has it. The lock goes with the process,
// however it ends.
class RootLock {
public:
    static constexpr const char* kFileName = ".tvk7.lock";

    // Takes the root's lock; null with the reason (naming the meter that
    // holds it) when it cannot.
    static std::unique_ptr<RootLock> Take(const std::filesystem::path& root, std::string& error);
    ~RootLock();
    RootLock(const RootLock&) = delete;
    RootLock& operator=(const RootLock&) = delete;

private:
    explicit RootLock(int fd) : m_fd(fd) {}
    int m_fd;
};
