#include "app/files/MeasurementReader.h"

#include "app/files/MeasurementItems.h"
#include "platform/files/Archive.h"

#include <cstdio>

namespace {

std::string Hex(std::uint8_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

}  // namespace

MeasurementFile ReadMeasurementFile(CArchive& ar)
{
    MeasurementFile file;
    auto damage = [&](std::uint64_t offset, const std::string& what) {
        file.error = what;
        file.errorOffset = offset;
        return file;
    };

    for (;;) {
        const std::uint64_t at = ar.Offset();
        std::uint8_t tag;
        if (!ar.ReadU8(tag))
            return file;  // a clean end between items
        if (file.ended)
            return damage(at, "data after the end item");

        switch (tag) {
        case items::kStartOfTest: {
            MeasurementFile::Test test;
            test.offset = at;
            std::uint8_t reserved[items::kStartReservedBytes];
            if (!ar.ReadBytes(reserved, sizeof reserved) || !ar.ReadString(test.job) || !ar.ReadString(test.area) ||
                !ar.ReadI32(test.number))
                return damage(at, "truncated start-of-test item (" + ar.LastError() + ")");
            file.tests.push_back(std::move(test));
            break;
        }
        case items::kInterval: {
            // Intervals taken after a Save As may precede any test item.
            if (file.tests.empty()) {
                file.tests.emplace_back();
                file.tests.back().offset = at;
            }
            IntervalRecord record{};
            if (ar.Remaining() < kStoredSize)
                return damage(at, "truncated interval item");
            if (!IntervalRecord::Load(ar, record))
                return damage(at, "interval item with a bad version byte");
            file.tests.back().intervals.push_back(record);
            break;
        }
        case items::kMarker: {
            std::uint8_t number;
            if (!ar.ReadU8(number))
                return damage(at, "truncated marker item");
            if (number > 9)
                return damage(at, "marker number " + std::to_string(number) + " is not 0 to 9");
            MeasurementFile::Marker marker{number, 0, at};
            if (file.tests.empty()) {
                file.markers.push_back(marker);
            } else {
                marker.afterIntervals = static_cast<int>(file.tests.back().intervals.size());
                file.tests.back().markers.push_back(marker);
            }
            break;
        }
        case items::kEnd:
            file.ended = true;
            break;
        default:
            return damage(at, "unknown item tag " + Hex(tag));
        }
    }
}
