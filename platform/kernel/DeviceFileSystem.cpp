/*
 * Maps device paths to host files below one root folder and back. ToHost cuts a path into names,
 * joins them to the root and checks where the result leads once links are resolved; ToDevice goes
 * the other way. Neither gives a result until SetRoot has succeeded. Each conversion works on its
 * own copy of the root, so a change of root does not disturb one in progress.
 */
#include "platform/kernel/DeviceFileSystem.h"

#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex g_rootLock;
fs::path g_root;

// Returns false so that a check can report and fail in one statement; error may be null.
bool Refuse(std::string* error, const std::string& devicePath, const char* why)
{
    if (error)
        *error = "\"" + devicePath + "\": " + why;
    return false;
}

// Splits a device path into its names, refusing anything but plain names.
bool SplitDevicePath(const std::string& path, std::vector<std::string>& names, std::string* error)
{
    if (path.empty())
        return Refuse(error, path, "empty path");
    if (path.find('\0') != std::string::npos)
        return Refuse(error, path, "NUL character in path");
    if (path.find(':') != std::string::npos)
        return Refuse(error, path, "drive letters and device names are not files of the device");
    if (path.front() == '/')
        return Refuse(error, path, "host paths are not device paths");
    if (path.front() != '\\')
        return Refuse(error, path, "device paths start with a backslash");
    std::string name;
    // Ends the current name. Empty names and "." are dropped, so "\a\\.\b" gives a and b, while
    // ".." is refused even where it would stay below the root.
    auto flush = [&]() -> bool {
        if (name == "..")
            return Refuse(error, path, "\"..\" would leave the device root");
        if (!name.empty() && name != ".")
            names.push_back(name);
        name.clear();
        return true;
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!flush())
                return false;
        } else {
            name += c;
        }
    }
    // The last name has no separator after it.
    return flush();
}

bool IsBelow(const fs::path& path, const fs::path& root)
{
    // Compares whole names, not characters: from /srv/dev, /srv/dev2 is "../dev2" and so not
    // below. Links are not followed here, so callers pass resolved paths.
    auto rel = path.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

bool DeviceFileSystem::SetRoot(const fs::path& root, std::string* error)
{
    std::error_code ec;
    fs::create_directories(root, ec);
    fs::path canonical = fs::canonical(root, ec);
    if (ec || !fs::is_directory(canonical)) {
        if (error)
            *error = "device root " + root.string() + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    // Reached only with a usable folder; a failed call leaves the earlier root in force.
    std::lock_guard lock(g_rootLock);
    g_root = canonical;
    return true;
}

fs::path DeviceFileSystem::Root()
{
    std::lock_guard lock(g_rootLock);
    return g_root;
}

std::optional<fs::path> DeviceFileSystem::ToHost(const std::string& devicePath, std::string* error)
{
    fs::path root = Root();
    if (root.empty()) {
        Refuse(error, devicePath, "no device root is set");
        return std::nullopt;
    }
    std::vector<std::string> names;
    if (!SplitDevicePath(devicePath, names, error))
        return std::nullopt;
    fs::path host = root;
    for (const auto& n : names)
        host /= n;
    // A link below the root must not lead out of it.
    std::error_code ec;
    // Resolves the part that exists and keeps the rest, so a file yet to be created can be mapped
    // too.
    fs::path resolved = fs::weakly_canonical(host, ec);
    if (ec || !(resolved == root || IsBelow(resolved, root))) {
        Refuse(error, devicePath, "leads outside the device root");
        return std::nullopt;
    }
    return host;
}

std::optional<std::string> DeviceFileSystem::ToDevice(const fs::path& hostPath)
{
    fs::path root = Root();
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(hostPath, ec);
    if (root.empty() || ec || !IsBelow(resolved, root))
        return std::nullopt;
    std::string device;
    for (const auto& part : resolved.lexically_relative(root))
        device += "\\" + part.string();
    return device;
}

std::string DeviceFileSystem::ProgramDirectory()
{
    std::string path = kProgramPath;
    return path.substr(0, path.rfind('\\') + 1);
}
