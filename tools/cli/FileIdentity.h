#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Which file a command-line argument names, so that an output can be
// checked against the inputs however either is spelt: through a symbolic
// link, a hard link or another relative path. "-" is standard input or
// output, as the argument's role says.
class FileIdentity {
public:
    enum class Role { input, output };

    static FileIdentity Of(const std::string& argument, Role role);

    // The same file: the same device and inode for regular files; the same
    // resolved path when neither exists yet (two new outputs). Terminals,
    // pipes and devices are never the same file: writing to one destroys
    // nothing that is read from another.
    bool SameAs(const FileIdentity& other) const;

private:
    bool m_exists = false;
    bool m_regular = false;
    std::uint64_t m_device = 0, m_inode = 0;
    std::string m_resolved;  // for a file that does not exist yet
};

}  // namespace cli
