#pragma once

#include "host/web/WebPorts.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace web {

struct FileEntry {
    std::string devicePath;  // "\My Documents\a.tvk"
    std::uintmax_t size = 0;
    std::string time;      // last written, UTC, "2026-12-18T15:30:57Z"
    bool working = false;  // the meter's working file, not a saved measurement
    bool checks = false;   // calibrator checks are kept beside it
};

// The files the page may see: measurement files anywhere below the device
// root and the recordings of its \Sources folder, of every format the
// jacket plays. Every path a client names is checked here; anything not a
// plain file of the right kind below the root is refused.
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

    // workingFile: the device path of the meter's working file, marked in
    // the list (in any case, as the device compares names).
    std::vector<FileEntry> Measurements(const std::string& workingFile = "") const;
    // Hidden files (a recording still arriving) are not listed.
    std::vector<FileEntry> Sources() const;

    // The host path of a listed kind of file, or nothing with the reason.
    std::optional<std::filesystem::path> Measurement(const std::string& devicePath, std::string& error) const;
    std::optional<std::filesystem::path> Source(const std::string& devicePath, std::string& error) const;
    // The host folder of \Sources, which need not exist yet.
    std::optional<std::filesystem::path> SourcesFolder(std::string& error) const;

    static std::string ToJson(const std::vector<FileEntry>& files);

private:
    using Kind = std::function<bool(const std::filesystem::path&)>;
    std::vector<FileEntry> List(const std::filesystem::path& folder, const Kind& kind) const;
    std::optional<std::filesystem::path> Resolve(const std::string& devicePath, const Kind& kind, const char* kindName,
                                                 std::string& error) const;

    const DeviceRoot& m_root;
};

// Case-insensitive, as on the device.
bool HasExtension(const std::filesystem::path& path, const char* extension);

}  // namespace web
