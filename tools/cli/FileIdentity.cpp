/*
 * Turns an argument into an identity that can be compared. Of asks the system first: what exists
 * is known by device and inode, what does not by its resolved path. SameAs compares whichever of
 * the two both sides have.
 */
#include "tools/cli/FileIdentity.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

FileIdentity FileIdentity::Of(const std::string& argument, Role role)
{
    FileIdentity id;
    struct stat st {};
    int found = argument == "-" ? ::fstat(role == Role::input ? STDIN_FILENO : STDOUT_FILENO, &st)
                                : ::stat(argument.c_str(), &st);
    if (found == 0) {
        id.m_exists = true;
        id.m_regular = S_ISREG(st.st_mode);
        id.m_device = st.st_dev;
        id.m_inode = st.st_ino;
        return id;
    }
    std::error_code ec;
    id.m_resolved = argument == "-" ? "-" : std::filesystem::weakly_canonical(argument, ec).string();
    // This fallback tidies the text of the path and follows no symbolic link.
    if (ec)
        id.m_resolved = std::filesystem::absolute(argument, ec).lexically_normal().string();
    return id;
}

bool FileIdentity::SameAs(const FileIdentity& other) const
{
    if (m_exists != other.m_exists)
        return false;
    if (m_exists)
        return m_regular && other.m_regular && m_device == other.m_device && m_inode == other.m_inode;
    return m_resolved == other.m_resolved;
}

}  // namespace cli
