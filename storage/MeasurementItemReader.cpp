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

MeasurementItemReader::Step MeasurementItemReader::Damaged(std::string what, std::uint64_t at)
{
    m_damage = std::move(what);
    m_damageOffset = at;
    return Step::Damaged;
}

MeasurementItemReader::Step MeasurementItemReader::Next(Item& item)
{
    const std::uint64_t at = m_ar.Offset();
    std::uint8_t tag;
    if (!m_ar.ReadU8(tag))
        return Step::End;
    if (m_ended)
        return Damaged("data after the end item", at);
    item.offset = at;
    switch (tag) {
    case items::kStartOfTest: {
        item.kind = Kind::StartOfTest;
        std::uint8_t reserved[items::kStartReservedBytes];
        if (!m_ar.ReadBytes(reserved, sizeof reserved) || !m_ar.ReadString(item.job) || !m_ar.ReadString(item.area) ||
            !m_ar.ReadI32(item.number))
            return Damaged("truncated start-of-test item (" + m_ar.LastError() + ")", at);
        break;
    }
    case items::kInterval:
        item.kind = Kind::Interval;
        item.record = IntervalRecord{};
        if (m_ar.Remaining() < kStoredSize)
            return Damaged("truncated interval item", at);
        if (!IntervalRecord::Load(m_ar, item.record))
            return Damaged("interval item with a bad version byte", at);
        break;
    case items::kMarker:
        item.kind = Kind::Marker;
        if (!m_ar.ReadU8(item.marker))
            return Damaged("truncated marker item", at);
        if (item.marker > 9)
            return Damaged("marker number " + std::to_string(item.marker) + " is not 0 to 9", at);
        break;
    case items::kEnd:
        item.kind = Kind::EndItem;
        m_ended = true;
        break;
    default:
        return Damaged("unknown item tag " + Hex(tag), at);
    }
    m_whole = m_ar.Offset();
    return Step::Item;
}
