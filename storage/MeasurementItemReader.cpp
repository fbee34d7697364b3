/*
 * Decodes a measurement stream one tagged item per call. Next reads the tag, fills the fields of
 * item that belong to that kind, and returns damage as soon as a check fails. Two things carry
 * over between calls: whether the end item has been seen, and how far the accepted items reach.
 */
#include "storage/MeasurementItemReader.h"

#include "platform/files/Archive.h"
#include "storage/MeasurementItems.h"

#include <cstdio>

namespace {

std::string Hex(std::uint8_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

}  // namespace

MeasurementItemReader::Step MeasurementItemReader::Next(Item& item, std::string& damage)
{
    // Taken before the tag is read, so the offset points at the tag and not at the content.
    const std::uint64_t at = m_ar.Offset();
    std::uint8_t tag;
    if (!m_ar.ReadU8(tag))
        return Step::End;
    item.offset = at;
    auto damaged = [&](std::string what) {
        damage = std::move(what);
        return Step::Damaged;
    };
    // Reached only if another byte could be read, so a stream that stops right after its end item
    // still gives End.
    if (m_ended)
        return damaged("data after the end item");
    switch (tag) {
    case items::kStartOfTest: {
        item.kind = Kind::StartOfTest;
        std::uint8_t reserved[items::kStartReservedBytes];
        if (!m_ar.ReadBytes(reserved, sizeof reserved) || !m_ar.ReadString(item.job) || !m_ar.ReadString(item.area) ||
            !m_ar.ReadI32(item.number))
            return damaged("truncated start-of-test item (" + m_ar.LastError() + ")");
        break;
    }
    case items::kInterval:
        item.kind = Kind::Interval;
        item.record = IntervalRecord{};
        // Checking the size first lets a failing Load below be reported as a bad version byte and
        // not as missing data.
        if (!m_ar.Holds(kStoredSize))
            return damaged("truncated interval item");
        if (!IntervalRecord::Load(m_ar, item.record))
            return damaged("interval item with a bad version byte");
        break;
    case items::kMarker:
        item.kind = Kind::Marker;
        if (!m_ar.ReadU8(item.marker))
            return damaged("truncated marker item");
        if (item.marker > 9)
            return damaged("marker number " + std::to_string(item.marker) + " is not 0 to 9");
        break;
    case items::kEnd:
        item.kind = Kind::EndItem;
        m_ended = true;
        break;
    default:
        return damaged("unknown item tag " + Hex(tag));
    }
    // Damage returns before this, so a whole 345-byte interval followed by a cut marker leaves
    // 345.
    m_whole = m_ar.Offset();
    return Step::Item;
}
