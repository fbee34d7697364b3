/*
 * Reads a measurement stream in one of two ways over a single item walk. The walk checks each item
 * and passes it to a sink: one sink builds the tests with their intervals and markers, the other
 * only counts items and notes how far the stream is whole. Both results carry the text and offset
 * of the first damage, along with what was gathered before it.
 */
#include "app/files/MeasurementReader.h"

#include "app/files/MeasurementItems.h"
#include "platform/files/Archive.h"

#include <cstdio>

namespace {

// Two digits at least, so 10 becomes 0x0A.
std::string Hex(std::uint8_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

struct Damage {
    std::string what;
    std::uint64_t offset = 0;
};

// Walks the items of a stream, checking each, and hands them to the sink;
// stops at the end of the stream or at the first damage, which it returns
// (an empty what when the stream is sound). The reader and the scan share it,
// so that both find the same damage in the same place.
template <class Sink> Damage WalkItems(CArchive& ar, Sink& sink)
{
    // The walk goes on after an end item just to see whether another byte follows, which counts as
    // damage.
    bool ended = false;
    for (;;) {
        // Taken before the tag, so a damage offset points at the start of the bad item and not at
        // the byte where reading failed.
        const std::uint64_t at = ar.Offset();
        std::uint8_t tag;
        if (!ar.ReadU8(tag))
            return {};  // a clean end between items
        if (ended)
            return {"data after the end item", at};

        switch (tag) {
        case items::kStartOfTest: {
            MeasurementFile::Test test;
            test.offset = at;
            std::uint8_t reserved[items::kStartReservedBytes];
            if (!ar.ReadBytes(reserved, sizeof reserved) || !ar.ReadString(test.job) || !ar.ReadString(test.area) ||
                !ar.ReadI32(test.number))
                return {"truncated start-of-test item (" + ar.LastError() + ")", at};
            sink.StartOfTest(std::move(test));
            break;
        }
        case items::kInterval: {
            IntervalRecord record{};
            // Testing the size first keeps the two damages apart: once enough bytes are there, a
            // failed Load is put down to the version byte.
            if (ar.Remaining() < kStoredSize)
                return {"truncated interval item", at};
            if (!IntervalRecord::Load(ar, record))
                return {"interval item with a bad version byte", at};
            sink.Interval(record, at);
            break;
        }
        case items::kMarker: {
            std::uint8_t number;
            if (!ar.ReadU8(number))
                return {"truncated marker item", at};
            if (number > 9)
                return {"marker number " + std::to_string(number) + " is not 0 to 9", at};
            sink.Marker(number, at);
            break;
        }
        case items::kEnd:
            ended = true;
            sink.End();
            break;
        default:
            return {"unknown item tag " + Hex(tag), at};
        }
    }
}

struct Collect {
    MeasurementFile& file;

    void StartOfTest(MeasurementFile::Test test) { file.tests.push_back(std::move(test)); }
    void Interval(const IntervalRecord& record, std::uint64_t at)
    {
        // Intervals taken after a Save As may precede any test item.
        if (file.tests.empty()) {
            // A test with default fields holds such intervals, and its offset is that of the first
            // one. Later intervals join it until a start-of-test item comes.
            file.tests.emplace_back();
            file.tests.back().offset = at;
        }
        file.tests.back().intervals.push_back(record);
    }
    void Marker(std::uint8_t number, std::uint64_t at)
    {
        MeasurementFile::Marker marker{number, 0, at};
        if (file.tests.empty()) {
            file.markers.push_back(marker);
        } else {
            // The marker's place among the intervals: after three of them it gets 3, so it lies
            // between the third and the fourth. Markers ahead of any test stay with the file and
            // keep 0.
            marker.afterIntervals = static_cast<int>(file.tests.back().intervals.size());
            file.tests.back().markers.push_back(marker);
        }
    }
    void End() { file.ended = true; }
};

// Keeps no item data. It holds the archive as well because the walk passes the start of an item,
// while the scan needs its end.
struct Count {
    MeasurementScan& scan;
    CArchive& ar;

    void StartOfTest(MeasurementFile::Test) { Item(); }
    void Interval(const IntervalRecord&, std::uint64_t) { Item(); }
    void Marker(std::uint8_t, std::uint64_t) { Item(); }
    void End()
    {
        // The end item is not counted in items, but its byte belongs to the whole length.
        scan.ended = true;
        scan.wholeLength = ar.Offset();
    }
    void Item()
    {
        ++scan.items;
        // The item has been read completely by now, so this is the offset just past it. If the
        // next item starts at 500 and is cut short, wholeLength stays 500.
        scan.wholeLength = ar.Offset();
    }
};

}  // namespace

MeasurementFile ReadMeasurementFile(CArchive& ar)
{
    MeasurementFile file;
    Collect sink{file};
    // On damage the file still holds each item that passed before it.
    Damage damage = WalkItems(ar, sink);
    file.error = damage.what;
    file.errorOffset = damage.offset;
    return file;
}

MeasurementScan ScanMeasurementFile(CArchive& ar)
{
    MeasurementScan scan;
    Count sink{scan, ar};
    Damage damage = WalkItems(ar, sink);
    scan.error = damage.what;
    scan.errorOffset = damage.offset;
    return scan;
}
