#include "tools/cli/StoredFileKind.h"

#include "storage/MeasurementItems.h"
#include "storage/SettingsFile.h"

#include <fstream>

namespace cli {

namespace {

// A little-endian 32-bit value between low and high.
bool SmallValue(const std::uint8_t* bytes, int low, int high)
{
    return bytes[0] >= low && bytes[0] <= high && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 0;
}

}  // namespace

StoredFileKind KindOfStoredFile(const std::uint8_t* head, std::size_t length)
{
    if (length == 0)
        return StoredFileKind::empty;
    // A settings file starts with a version 1 to 4 and a metric code 1 to
    // 39; no item tag is such a version, and a measurement file whose first
    // byte was damaged into one is not taken for settings by its zeros.
    if (length >= 4 && SmallValue(head, 1, settingsfile::kVersion) &&
        (length < kStoredFileHead || SmallValue(head + 4, 1, kLastMetricCode)))
        return StoredFileKind::settings;
    switch (head[0]) {
    case items::kStartOfTest:
    case items::kInterval:
    case items::kMarker:
    case items::kEnd:
        return StoredFileKind::measurement;
    default:
        return StoredFileKind::unknown;
    }
}

StoredFileKind KindOfStoredFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return StoredFileKind::unknown;
    char head[kStoredFileHead] = {};
    in.read(head, sizeof head);
    return KindOfStoredFile(reinterpret_cast<const std::uint8_t*>(head), static_cast<std::size_t>(in.gcount()));
}

}  // namespace cli
