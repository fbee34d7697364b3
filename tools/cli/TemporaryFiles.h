#pragma once

#include <filesystem>

namespace cli {

// The temporary files of a tool that a signal must not leave behind.
class TemporaryFiles {
public:
    // A handle for Release, or -1 when the path cannot be kept (then only a
    // signal leaves it behind).
    static int Claim(const std::filesystem::path& path);
    static void Release(int handle);
    // Removes every claimed file when the process is ended by SIGINT,
    // SIGTERM, SIGHUP or SIGPIPE, then lets the signal end it.
    static void RemoveOnSignals();
};

}  // namespace cli
