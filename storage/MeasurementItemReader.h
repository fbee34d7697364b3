#pragma once

#include "analysis/IntervalRecord.h"

#include <cstdint>
#include <string>

class CArchive;

// Reads the items of a measurement stream one at a time and checks each:
// an unknown tag, a truncated item, a bad version byte, a marker above 9 or
// data after the end item is damage, which ends the stream. Everything that
// reads measurement files walks them through this, so all find the same
// damage in the same place.
class MeasurementItemReader {
public:
    enum class Step { Item, End, Damaged };
    enum class Kind { StartOfTest, Interval, Marker, EndItem };

    struct Item {
        Kind kind = Kind::EndItem;
        std::uint64_t offset = 0;  // where the item starts
        // A start-of-test item.
        std::string job, area;
        std::int32_t number = 0;
        // An interval item.
        IntervalRecord record{};
        // A marker item.
        std::uint8_t marker = 0;
    };

    explicit MeasurementItemReader(CArchive& ar) : m_ar(ar) {}

    // The next item; End at a clean end between items, Damaged at the first
    // damage, with what it is in damage and where the damaged item starts in
    // item.offset.
    Step Next(Item& item, std::string& damage);
    // Bytes up to the end of the last whole item read.
    std::uint64_t WholeLength() const { return m_whole; }

private:
    CArchive& m_ar;
    bool m_ended = false;
    std::uint64_t m_whole = 0;
};
