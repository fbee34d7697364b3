#include "host/web/MeasurementCsvStream.h"

#include "analysis/IntervalRecord.h"
#include "app/files/MeasurementItems.h"
#include "app/formats/IntervalCsv.h"

#include <cstring>

namespace web {
namespace {

constexpr std::size_t kRowsAtOnce = 64 * 1024;

std::string Hex(std::uint8_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

}  // namespace

std::unique_ptr<MeasurementCsvStream> MeasurementCsvStream::Open(const std::filesystem::path& hostPath,
                                                                 std::string& error, std::optional<Damage>& damage)
{
    std::unique_ptr<MeasurementCsvStream> s(new MeasurementCsvStream);
    s->m_path = hostPath;
    if (!s->Reopen(error))
        return nullptr;
    Damage found;
    for (;;) {
        Step step = s->Next(false, found);
        if (step == Step::End)
            break;
        if (step == Step::Damaged) {
            damage = found;
            return nullptr;
        }
    }
    if (!s->Reopen(error))
        return nullptr;
    s->m_pending = formats::MeasurementCsvHeader();
    return s;
}

bool MeasurementCsvStream::Reopen(std::string& error)
{
    m_archive.reset();
    m_file = std::make_unique<CFile>();
    if (!m_file->OpenHost(m_path, CFile::modeRead)) {
        error = "the file cannot be read";
        return false;
    }
    m_archive = std::make_unique<CArchive>(*m_file, CArchive::load);
    m_test = 0;
    m_interval = 0;
    m_inTest = false;
    m_ended = false;
    return true;
}

// One item, with the same rules of damage as the reader of measurement
// files; with `rows`, the interval's row goes to the pending text.
MeasurementCsvStream::Step MeasurementCsvStream::Next(bool rows, Damage& damage)
{
    CArchive& ar = *m_archive;
    const std::uint64_t at = ar.Offset();
    auto damaged = [&](std::string what) {
        damage = {at, std::move(what)};
        return Step::Damaged;
    };
    std::uint8_t tag;
    if (!ar.ReadU8(tag))
        return Step::End;
    if (m_ended)
        return damaged("data after the end item");
    switch (tag) {
    case items::kStartOfTest: {
        std::uint8_t reserved[items::kStartReservedBytes];
        std::string job, area;
        if (!ar.ReadBytes(reserved, sizeof reserved) || !ar.ReadString(job) || !ar.ReadString(area) ||
            !ar.ReadI32(m_test))
            return damaged("truncated start-of-test item (" + ar.LastError() + ")");
        m_inTest = true;
        m_interval = 0;
        return Step::Item;
    }
    case items::kInterval: {
        if (!m_inTest) {
            m_test = 0;
            m_inTest = true;
        }
        IntervalRecord record{};
        if (ar.Remaining() < kStoredSize)
            return damaged("truncated interval item");
        if (!IntervalRecord::Load(ar, record))
            return damaged("interval item with a bad version byte");
        if (rows)
            m_pending += formats::MeasurementCsvRow(m_test, ++m_interval, record);
        return Step::Item;
    }
    case items::kMarker: {
        std::uint8_t number;
        if (!ar.ReadU8(number))
            return damaged("truncated marker item");
        if (number > 9)
            return damaged("marker number " + std::to_string(number) + " is not 0 to 9");
        return Step::Item;
    }
    case items::kEnd:
        m_ended = true;
        return Step::Item;
    default:
        return damaged("unknown item tag " + Hex(tag));
    }
}

std::size_t MeasurementCsvStream::Read(char* out, std::size_t size)
{
    Damage ignored;
    while (m_pending.size() - m_taken < size && !m_done) {
        if (m_taken > 0) {
            m_pending.erase(0, m_taken);
            m_taken = 0;
        }
        for (std::size_t n = m_pending.size(); !m_done && m_pending.size() - n < kRowsAtOnce;) {
            Step step = Next(true, ignored);
            m_failed = step == Step::Damaged;
            m_done = step != Step::Item;
        }
    }
    std::size_t n = std::min(size, m_pending.size() - m_taken);
    std::memcpy(out, m_pending.data() + m_taken, n);
    m_taken += n;
    return n;
}

}  // namespace web
