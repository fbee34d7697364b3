#pragma once

#include <string>

namespace cli {

// The one-line messages of a batch tool on stderr, each starting with the
// program's name, and the exit code that goes with them.
class Diagnostics {
public:
    explicit Diagnostics(std::string program) : m_program(std::move(program)) {}

    // A command-line mistake: the message, then a hint to --help, not the
    // whole usage. Returns kUsageError.
    int Usage(const std::string& message) const;
    // A file or data problem. Returns kFileOrDataError.
    int Fail(const std::string& message) const;
    void Warn(const std::string& message) const;
    // "PROGRAM (TVK-7 for Linux) VERSION" on stdout. Returns kSuccess.
    int Version() const;

    const std::string& Program() const { return m_program; }

private:
    std::string m_program;
};

// What a failed system call says, in the lower case of a message's tail:
// "no such file", "permission denied", "is a directory".
std::string Reason(int errnoValue);

}  // namespace cli
