#include "tools/cli/StoredFileKind.h"

#include "storage/MeasurementItems.h"

#include <fstream>

namespace cli {

StoredFileKind KindOfStoredFile(const std::uint8_t* head, std::size_t length)
{
    if (length == 0)
        return StoredFileKind::empty;
    // A start-of-test tag followed by its zero reserved bytes would pass for
    // version 0x7A, and an interval tag could pass for 0x6F: those versions
    // are left to the measurement files.
    if (length >= 4 && head[0] >= 1 && head[0] <= 0x7F && head[0] != items::kStartOfTest &&
        head[0] != items::kInterval && head[1] == 0 && head[2] == 0 && head[3] == 0)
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
    char head[4] = {};
    in.read(head, sizeof head);
    return KindOfStoredFile(reinterpret_cast<const std::uint8_t*>(head), static_cast<std::size_t>(in.gcount()));
}

}  // namespace cli
