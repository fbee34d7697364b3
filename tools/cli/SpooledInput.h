#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace cli {

// An input file as a regular file that can be read with its length known.
// A regular file is used in place. Anything else (standard input as "-", a
// pipe, a FIFO, /dev/stdin, a terminal) is read to its end into a
// temporary file first, so that a reader that trusts the length of what it
// reads never takes a stream for an empty file.
class SpooledInput {
public:
    // Streams longer than this are refused: tools take such files by name.
    static constexpr std::uint64_t kStreamLimit = std::uint64_t{1} << 30;

    // Asked now and then while a stream is copied, with what has arrived:
    // true when the rest cannot change the outcome (what has arrived is
    // already of the wrong kind, or damaged where more bytes cannot mend
    // it). Copying then stops.
    using Settled = std::function<bool(const std::filesystem::path& soFar, std::uint64_t length)>;

    SpooledInput() = default;
    ~SpooledInput();
    SpooledInput(const SpooledInput&) = delete;
    SpooledInput& operator=(const SpooledInput&) = delete;

    // False with a one-line reason ("x: permission denied", "x: is a
    // directory", "x: no such file").
    bool Open(const std::string& argument, std::string& error, const Settled& settled = {});

    // A regular file with the input's bytes (or as many as were needed).
    const std::filesystem::path& Path() const { return m_path; }
    // The input as messages name it: the argument, or "standard input".
    const std::string& Name() const { return m_name; }
    bool Spooled() const { return m_spooled; }
    // Copying stopped before the stream's end because Settled said so.
    bool StoppedEarly() const { return m_stoppedEarly; }

private:
    bool Spool(int fd, std::string& error, const Settled& settled);

    std::filesystem::path m_path;
    std::string m_name;
    bool m_spooled = false;
    bool m_stoppedEarly = false;
    int m_slot = -1;
};

}  // namespace cli
