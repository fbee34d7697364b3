#pragma once

#include <filesystem>
#include <string>

namespace cli {

// An output of a batch tool that replaces nothing until it is whole: it is
// written to a temporary file beside the target and renamed over the
// target by Commit, so that a failed or interrupted run leaves an old file
// as it was. "-" is standard output (the finished file is copied there). A
// target that exists and is no regular file (a device, a FIFO) is written
// directly: there is nothing to keep and nothing to rename.
class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False, with the reason, when the temporary file cannot be made.
    bool Open(const std::string& target, std::string& error);
    // Where the content goes until Commit.
    const std::filesystem::path& WritePath() const { return m_writePath; }
    // The target as messages name it.
    const std::string& Name() const { return m_name; }
    bool ToStandardOutput() const { return m_toStdout; }

    // Puts the finished content in place; false, with the reason, when that
    // failed (the temporary file is then removed).
    bool Commit(std::string& error);
    // Removes the temporary file; the target stays as it was.
    void Discard();

private:
    std::string m_name;
    std::filesystem::path m_target;
    std::filesystem::path m_writePath;
    bool m_temporary = false;
    bool m_toStdout = false;
    int m_slot = -1;
};

}  // namespace cli
