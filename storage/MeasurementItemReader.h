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

    // The next item; End at a clean end between items, Damaged (with
    // Damage() and DamageOffset()) at the first damage.
    Step Next(Item& item);

    const std::string& Damage() const { return m_damage; }
    std::uint64_t DamageOffset() const { return m_damageOffset; }
    // Bytes up to the end of the last whole item read.
    std::uint64_t WholeLength() const { return m_whole; }

private:
    Step Damaged(std::string what, std::uint64_t at);

    CArchive& m_ar;
    bool m_ended = false;
    std::string m_damage;
    std::uint64_t m_damageOffset = 0;
    std::uint64_t m_whole = 0;
};
