/*
 * Makes CSV text from a measurement file on demand. Fill draws items through Next into m_table,
 * whose callback appends the finished text to m_pending, and Read hands that out from m_taken on.
 * After Open, the caller reads until it gets 0 and then asks Failed, since 0 stands both for the
 * end and for damage.
 */
#include "host/web/MeasurementCsvStream.h"

#include "analysis/IntervalRecord.h"
#include "formats/IntervalCsv.h"
#include "storage/MeasurementItemReader.h"

#include <cstring>

namespace web {
namespace {

constexpr std::size_t kRowsAtOnce = 64 * 1024;

}  // namespace

std::unique_ptr<MeasurementCsvStream> MeasurementCsvStream::Open(const std::filesystem::path& hostPath,
                                                                 std::string& error, std::optional<Damage>& damage)
{
    std::unique_ptr<MeasurementCsvStream> s(new MeasurementCsvStream);
    s->m_path = hostPath;
    if (!s->OpenFile(error))
        return nullptr;
    s->Fill(kRowsAtOnce);
    if (s->m_failed) {
        damage = s->m_damage;
        return nullptr;
    }
    return s;
}

bool MeasurementCsvStream::OpenFile(std::string& error)
{
    m_file = std::make_unique<CFile>();
    if (!m_file->OpenHost(m_path, CFile::modeRead)) {
        error = "the file cannot be read";
        return false;
    }
    // The archive works on the file and the reader on the archive; the members are declared in
    // this order, so they are destroyed in reverse.
    m_archive = std::make_unique<CArchive>(*m_file, CArchive::load);
    m_reader = std::make_unique<MeasurementItemReader>(*m_archive);
    return true;
}

// One item, checked as every reader of measurement files checks it; an
// interval's row goes to the pending text once the markers after it are read.
MeasurementCsvStream::Step MeasurementCsvStream::Next(Damage& damage)
{
    MeasurementItemReader::Item item;
    std::string what;
    switch (m_reader->Next(item, what)) {
    case MeasurementItemReader::Step::End:
        return Step::End;
    case MeasurementItemReader::Step::Damaged:
        damage = {item.offset, what};
        return Step::Damaged;
    case MeasurementItemReader::Step::Item:
        break;
    }
    m_table.Add(item);
    return Step::Item;
}

void MeasurementCsvStream::Fill(std::size_t bytes)
{
    // n is the length at the start, so only text added by this call counts towards bytes.
    for (std::size_t n = m_pending.size(); !m_done && m_pending.size() - n < bytes;) {
        Step step = Next(m_damage);
        m_failed = step == Step::Damaged;
        m_done = step != Step::Item;
    }
    // Runs once: m_done is set by now, and Read calls Fill only while it is not.
    if (m_done && !m_failed)
        m_table.Finish(true, "", 0);
}

std::size_t MeasurementCsvStream::Read(char* out, std::size_t size)
{
    // A size above one block takes several rounds: for 100000 bytes from an empty buffer, the
    // first adds at least 65536 and the second the rest. Text already taken is dropped before
    // each, which keeps the buffer small.
    while (m_pending.size() - m_taken < size && !m_done) {
        if (m_taken > 0) {
            m_pending.erase(0, m_taken);
            m_taken = 0;
        }
        Fill(kRowsAtOnce);
    }
    // Nothing of a table that failed is given after the damage was met.
    if (m_failed)
        return 0;
    std::size_t n = std::min(size, m_pending.size() - m_taken);
    std::memcpy(out, m_pending.data() + m_taken, n);
    m_taken += n;
    return n;
}

}  // namespace web
