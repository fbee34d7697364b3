#pragma once

#include "host/web/WebPorts.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct FileEntry {
    std::string devicePath;  // "\My Documents\a.tvk"
    std::uintmax_t size = 0;
    std::string time;  // last written, UTC, "2026-12-18T15:30:57Z"
};

// The files the page may see: measurement files anywhere below the device
// root and the recordings of its \Sources folder. Every path a client names
// is checked here; anything not a plain file of the right kind below the
// root is refused.
class FileCatalog {
public:
    static constexpr const char* kSourcesFolder = "\\Sources";
    // At most this many files are listed. Other files cost the walk only a
    // name each and do not count, so a folder full of them hides nothing;
    // the walk still ends after kMaxVisited names, so that a huge tree
    // cannot stall the server.
    static constexpr std::size_t kMaxEntries = 1000;
    static constexpr std::size_t kMaxVisited = 200000;

    explicit FileCatalog(const DeviceRoot& root) : m_root(root) {}

    std::vector<FileEntry> Measurements() const;
    std::vector<FileEntry> Sources() const;

    // The host path of a listed kind of file, or nothing with the reason.
    std::optional<std::filesystem::path> Measurement(const std::string& devicePath, std::string& error) const;
    std::optional<std::filesystem::path> Source(const std::string& devicePath, std::string& error) const;

    static std::string ToJson(const std::vector<FileEntry>& files);

private:
    std::vector<FileEntry> List(const std::filesystem::path& folder, const char* extension) const;
    std::optional<std::filesystem::path> Resolve(const std::string& devicePath, const char* extension,
                                                 std::string& error) const;

    const DeviceRoot& m_root;
};

// Case-insensitive, as on the device.
bool HasExtension(const std::filesystem::path& path, const char* extension);

}  // namespace web
