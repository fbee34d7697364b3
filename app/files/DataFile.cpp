/*
 * Appends measurement items to the data file through an archive laid over it. An archive exists
 * just while items can be written, and its absence makes the write methods drop their item. Save
 * As, Restart and Move each finish the current archive before they change the file beneath it,
 * then attach a new one. Errors from these come back as text, while a failed item write shows only
 * as a false result.
 */
#include "app/files/DataFile.h"

#include "app/files/MeasurementItems.h"

#include <vector>

namespace {

// Creating empties an existing file; reading is needed as well because SaveAs copies from this
// same file.
constexpr unsigned kOpenFlags = CFile::modeCreate | CFile::modeReadWrite;
constexpr std::size_t kCopyBlock = 4096;

}  // namespace

// Closes without an end item; only Close() writes one.
DataFile::~DataFile()
{
    if (m_archive)
        m_archive->Close();
}

// Returns false in every case, so that callers can report and leave in one statement. The error
// pointer may be null.
bool DataFile::Fail(std::string* error, const std::string& what)
{
    if (error)
        *error = what;
    return false;
}

bool DataFile::Attach()
{
    // A new archive starts with a clear failure latch, so a later failure is told again.
    m_archive = std::make_unique<CArchive>(m_file, CArchive::store);
    m_writeFailed = false;
    return true;
}

bool DataFile::Open(const std::string& devicePath, std::string* error)
{
    // The archive must be finished while its file is still open.
    if (m_archive)
        m_archive->Close();
    m_archive.reset();
    m_file.Close();
    m_path = devicePath;
    if (!m_file.Open(devicePath, kOpenFlags))
        return Fail(error, m_file.LastError());
    return Attach();
}

// False once per failure, so that the user is told once.
bool DataFile::Check()
{
    // True also covers a failure already told, so it does not prove that the item was stored.
    if (!m_archive->Failed() || m_writeFailed)
        return true;
    m_writeFailed = true;
    return false;
}

bool DataFile::WriteStartOfTest(const std::string& job, const std::string& area, std::int32_t testNumber)
{
    if (!m_archive)
        return true;
    items::WriteStartOfTest(*m_archive, job, area, testNumber);
    return Check();
}

bool DataFile::WriteInterval(const IntervalRecord& record)
{
    if (!m_archive)
        return true;
    items::WriteInterval(*m_archive, record);
    return Check();
}

bool DataFile::WriteMarker(std::uint8_t number)
{
    if (!m_archive)
        return true;
    items::WriteMarker(*m_archive, number);
    return Check();
}

bool DataFile::SaveAs(const std::string& destination, std::string* error)
{
    if (!m_archive)
        return Fail(error, "the data file " + m_path + " is not open");
    // The destination is opened before anything is flushed or ended, so a bad path leaves the data
    // file untouched.
    CFile copy;
    if (!copy.Open(destination, CFile::modeCreate | CFile::modeWrite))
        return Fail(error, copy.LastError());

    // Where the data ends now, so that a failed copy can take the end item back.
    bool flushed = m_archive->Flush();
    std::int64_t length = m_file.GetLength();
    items::WriteEnd(*m_archive);
    // Close() stands first so that it runs even when the flush failed.
    flushed = m_archive->Close() && flushed;
    m_archive.reset();

    std::string what = flushed ? "" : "the data file could not be written completely";
    if (flushed && m_file.Seek(0, CFile::begin) != 0)
        what = m_file.LastError();
    std::vector<char> block(kCopyBlock);
    while (what.empty()) {
        std::size_t n = m_file.Read(block.data(), block.size());
        // Zero bytes mean either the end of the file or a read error; the error text tells them
        // apart.
        if (n == 0) {
            if (!m_file.LastError().empty())
                what = m_file.LastError();
            break;
        }
        if (!copy.Write(block.data(), n))
            what = copy.LastError();
    }
    if (what.empty() && !(copy.Flush() && copy.Close()))
        what = copy.LastError();

    if (!what.empty()) {
        // Keep the data file as it was; drop the incomplete copy.
        copy.Close();
        CFile::Remove(destination);
        // Cuts off the end item: with 1000 bytes before it the file had grown to 1001 and goes
        // back to 1000. Without a known length there is no cut.
        if (length >= 0)
            m_file.SetLength(length);
        // The copy loop moved the file position, and new items must go after the old ones.
        m_file.Seek(0, CFile::end);
        Attach();
        return Fail(error, what);
    }
    if (!(m_file.SetLength(0) && m_file.Seek(0, CFile::begin) == 0)) {
        Attach();
        return Fail(error, m_file.LastError());
    }
    return Attach();
}

bool DataFile::Restart(std::string* error)
{
    if (!m_archive)
        return Fail(error, "the data file " + m_path + " is not open");
    bool ok = m_archive->Close();
    // Copied now, because Attach() replaces the archive that holds the message.
    std::string what = ok ? "" : m_archive->LastError();
    if (!(m_file.SetLength(0) && m_file.Seek(0, CFile::begin) == 0)) {
        ok = false;
        what = m_file.LastError();
    }
    Attach();
    return ok || Fail(error, what);
}

bool DataFile::Move(const std::string& devicePath, std::string* error)
{
    // Opening the new file first proves that it can be created while the old one is still in use.
    CFile next;
    if (!next.Open(devicePath, kOpenFlags))
        return Fail(error, next.LastError());
    bool ok = true;
    std::string what;
    // A failed flush of the old file is reported at the end but does not stop the move.
    if (m_archive && !m_archive->Close()) {
        ok = false;
        what = m_archive->LastError();
    }
    m_archive.reset();
    m_file.Close();
    // The file is opened again by name: CFile objects are not movable.
    next.Close();
    m_path = devicePath;
    if (!m_file.Open(devicePath, kOpenFlags))
        return Fail(error, m_file.LastError());
    Attach();
    return ok || Fail(error, what);
}

bool DataFile::Close(std::string* error)
{
    if (!m_archive)
        return true;
    items::WriteEnd(*m_archive);
    bool ok = m_archive->Close();
    std::string what = ok ? "" : m_archive->LastError();
    m_archive.reset();
    // The file is closed whatever happened before, but an earlier archive error keeps its place as
    // the message.
    if (!m_file.Close() && ok) {
        ok = false;
        what = m_file.LastError();
    }
    return ok || Fail(error, what);
}
