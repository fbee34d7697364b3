/*
 * Lists the files a page may see and checks the paths it names. Listing goes from host to device:
 * List walks a folder, keeps what a kind test accepts and gives each file its device path. Resolve
 * goes the other way, from a client's device path to a host path that must pass a kind test and be
 * a regular file. Nothing is cached, so each call looks at the disk again. The catalog holds its
 * DeviceRoot by reference, so the root must outlive it.
 */
#include "host/web/FileCatalog.h"

#include "formats/JsonWriter.h"
#include "host/web/RecordingFormats.h"
#include "storage/MeasurementSidecar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace fs = std::filesystem;

namespace web {
namespace {

// Goes through the system clock because the file clock's epoch is not fixed by the standard;
// fractions of a second are not shown.
std::string UtcTime(fs::file_time_type t)
{
    auto sys = std::chrono::file_clock::to_sys(t);
    std::time_t secs = std::chrono::system_clock::to_time_t(sys);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Device paths name the same file in any case.
bool SameDevicePath(const std::string& a, const std::string& b)
{
    // Sizes are compared first, as std::equal reads as many characters of `b` as `a` has. Only
    // ASCII letters are folded.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return fold(x) == fold(y);
           });
}

// A recording still arriving from the page, among others.
bool Hidden(const fs::path& p) { return p.filename().string().rfind('.', 0) == 0; }

}  // namespace

// Only the file's own extension is folded, so `extension` must be given in lower case, with its
// dot: ".tvk" matches "A.TVK", but ".TVK" would match nothing.
bool HasExtension(const fs::path& path, const char* extension)
{
    std::string ext = path.extension().string();
    std::string want = extension;
    if (ext.size() != want.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        char a = ext[i], b = want[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

std::vector<FileEntry> FileCatalog::List(const fs::path& folder, const Kind& kind) const
{
    std::vector<FileEntry> files;
    std::error_code ec;
    // Linked folders are not entered, as the option to follow them is not given. If the folder
    // cannot be opened, `ec` is set and the list comes back empty.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    std::size_t visited = 0;
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Folders and rejected names count as visited too. Either limit ends the walk before the
        // sort, so a cut list holds the files met first, not the first by name.
        if (++visited > kMaxVisited || files.size() >= kMaxEntries)
            break;
        // Kept apart from `ec`, so that trouble with one file skips that file and does not end the
        // walk.
        std::error_code fileEc;
        // The name first: it needs no look at the file itself.
        if (!kind(it->path()) || !it->is_regular_file(fileEc))
            continue;
        std::optional<std::string> device = m_root.ToDevice(it->path());
        if (!device)
            continue;  // a link leading out of the root
        FileEntry e;
        e.devicePath = *device;
        e.size = it->file_size(fileEc);
        auto written = it->last_write_time(fileEc);
        if (fileEc)
            continue;
        e.time = UtcTime(written);
        files.push_back(std::move(e));
    }
    std::sort(files.begin(), files.end(),
              [](const FileEntry& a, const FileEntry& b) { return a.devicePath < b.devicePath; });
    return files;
}

std::vector<FileEntry> FileCatalog::Measurements(const std::string& workingFile) const
{
    std::vector<FileEntry> files = List(m_root.HostRoot(), [](const fs::path& p) { return HasExtension(p, ".tvk"); });
    for (FileEntry& f : files) {
        // With no working file given, no entry is marked.
        f.working = !workingFile.empty() && SameDevicePath(f.devicePath, workingFile);
        std::error_code ec;
        // The sidecar's name is formed from the device path and must pass through ToHost like any
        // other before the disk is asked.
        const std::optional<fs::path> host = m_root.ToHost(measurementsidecar::PathFor(f.devicePath), nullptr);
        f.checks = host && fs::is_regular_file(*host, ec);
    }
    return files;
}

std::optional<fs::path> FileCatalog::SourcesFolder(std::string& error) const
{
    return m_root.ToHost(kSourcesFolder, &error);
}

std::vector<FileEntry> FileCatalog::Sources() const
{
    std::string error;
    std::optional<fs::path> folder = SourcesFolder(error);
    std::error_code ec;
    // A missing folder is no error here: the page simply gets an empty list.
    if (!folder || !fs::is_directory(*folder, ec))
        return {};
    return List(*folder, [](const fs::path& p) { return !Hidden(p) && RecordingFormats::IsRecording(p); });
}

std::optional<fs::path> FileCatalog::Resolve(const std::string& devicePath, const Kind& kind, const char* kindName,
                                             std::string& error) const
{
    std::optional<fs::path> host = m_root.ToHost(devicePath, &error);
    if (!host)
        return std::nullopt;
    std::error_code ec;
    // Tested before the disk is asked, so a name of the wrong kind is refused as such even when no
    // such file exists.
    if (!kind(*host)) {
        error = "\"" + devicePath + "\": not " + kindName;
        return std::nullopt;
    }
    if (!fs::is_regular_file(*host, ec)) {
        error = "\"" + devicePath + "\": no such file";
        return std::nullopt;
    }
    return host;
}

std::optional<fs::path> FileCatalog::Measurement(const std::string& devicePath, std::string& error) const
{
    return Resolve(
        devicePath, [](const fs::path& p) { return HasExtension(p, ".tvk"); }, "a .tvk file", error);
}

std::optional<fs::path> FileCatalog::Source(const std::string& devicePath, std::string& error) const
{
    // The closing backslash keeps out folders that merely begin alike, such as "\Sources2\a.wav".
    std::string prefix = std::string(kSourcesFolder) + "\\";
    if (devicePath.compare(0, prefix.size(), prefix) != 0) {
        error = "\"" + devicePath + "\": recordings are taken from " + kSourcesFolder + " only";
        return std::nullopt;
    }
    return Resolve(
        devicePath, [](const fs::path& p) { return !Hidden(p) && RecordingFormats::IsRecording(p); },
        "a recording the jacket can play", error);
}

std::string FileCatalog::ToJson(const std::vector<FileEntry>& files)
{
    formats::JsonWriter j;
    j.BeginArray();
    for (const auto& f : files) {
        j.BeginObject().Member("path", f.devicePath).Member("size", f.size).Member("time", f.time);
        // The two marks are written only when true; a reader must take a missing one as false.
        if (f.working)
            j.Member("working", true);
        if (f.checks)
            j.Member("checks", true);
        j.EndObject();
    }
    return j.EndArray().Take();
}

}  // namespace web
