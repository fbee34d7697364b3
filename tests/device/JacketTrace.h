#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The jacket's trace file as a test reads it: the lines without their
// times, and the register writes among them as "reg=value" words.
class JacketTrace {
public:
    explicit JacketTrace(std::filesystem::path path) : m_path(std::move(path)) {}

    std::vector<std::string> Lines() const;
    std::size_t Count() const { return Lines().size(); }
    // The driver calls from line `from` on (the jacket's own lines left out).
    std::vector<std::string> CallsFrom(std::size_t from) const;
    // "1=0x043F", "7=0x0001", "format enable=1,0 frames=4410", ... from line `from` on.
    std::vector<std::string> WritesFrom(std::size_t from) const;
    // Waits (wall time, up to 5 s) until some line from `from` on contains `text`.
    bool WaitFor(const std::string& text, std::size_t from = 0) const;

private:
    std::filesystem::path m_path;
};
