/*
 * Queues measurement items and writes them to a file through an archive buffer so that a failed
 * write can be undone and retried. Add puts an item in m_unwritten, Drain stores it in the
 * archive, and FlushItems writes the buffer out and only then lets go of the items. When that
 * write fails, LoseBuffer cuts the file back to m_whole and the items are stored again into a
 * fresh archive. Save As, Restart, Move and Close build on the same steps, and rely on m_whole,
 * m_flushedAt and m_inBuffer changing together.
 */
#include "storage/DataFile.h"

#include "storage/MeasurementItems.h"
#include "storage/MeasurementReader.h"

#include <utility>
#include <vector>

namespace {

// Without modeNoTruncate these flags empty an existing file, so Open adds it for an append.
// Reading is needed as well as writing because SaveAs copies from this same open file.
constexpr unsigned kOpenFlags = CFile::modeCreate | CFile::modeReadWrite;
constexpr std::size_t kCopyBlock = 4096;

// The reason of a file error without the path it starts with, so that a
// message can name the path once, in its own words.
std::string Reason(const std::string& error, const std::string& path)
{
    // The error may start with the bare path or the quoted one: for path "\a.dat", "\a.dat: disk
    // full" becomes "disk full". An error that starts with neither is returned whole.
    for (const std::string& prefix : {path + ": ", "\"" + path + "\": "})
        if (error.rfind(prefix, 0) == 0)
            return error.substr(prefix.size());
    return error;
}

std::string Named(const std::string& path) { return path.empty() ? "(no path)" : path; }

// Returns false so that a caller can set the message and answer in one expression, as in "ok ||
// Fail(...)". The error string is left untouched on success.
bool Fail(std::string& error, const std::string& what)
{
    error = what;
    return false;
}

// Copies the first `length` bytes of from (at its start) to `to`; empty when
// all of them arrived, else the reason.
std::string CopyStart(CFile& from, std::int64_t length, CFile& to, const std::string& fromPath,
                      const std::string& toPath)
{
    if (from.Seek(0, CFile::begin) != 0)
        return Reason(from.LastError(), fromPath);
    std::vector<char> block(kCopyBlock);
    for (std::int64_t left = length; left > 0;) {
        // The last block is cut to what is left: 10000 bytes are asked for as 4096, 4096 and 1808.
        // Bytes beyond the length, such as a partly written item, are never copied.
        std::size_t want =
            left < static_cast<std::int64_t>(block.size()) ? static_cast<std::size_t>(left) : block.size();
        std::size_t n = from.Read(block.data(), want);
        // A short read is fine, since the loop goes on by the bytes that came. Zero bytes without
        // an error means the file ended before the length it should have.
        if (n == 0)
            return from.LastError().empty() ? fromPath + " is shorter than it was written"
                                            : Reason(from.LastError(), fromPath);
        if (!to.Write(block.data(), n))
            return Reason(to.LastError(), toPath);
        left -= static_cast<std::int64_t>(n);
    }
    return {};
}

// Empty when the file at path holds exactly `length` bytes of sound items
// ending with the end item.
std::string CheckCopy(const std::string& path, std::int64_t length)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return Reason(file.LastError(), path);
    CArchive ar(file, CArchive::load);
    MeasurementScan scan = ScanMeasurementFile(ar);
    if (!scan.error.empty())
        return "the copy does not read back whole: " + scan.error + " at offset " + std::to_string(scan.errorOffset);
    // All three must agree: an end item was found, the whole items add up to the length, and the
    // file has no bytes beyond it. With m_whole at 500, SaveAs passes 501, the extra byte being
    // the end item.
    if (!scan.ended || static_cast<std::int64_t>(scan.wholeLength) != length || file.GetLength() != length)
        return "the copy does not read back whole";
    return {};
}

// How long `intervals` of 100 ms last, for a message.
std::string Duration(std::uint64_t intervals)
{
    // 125 intervals give "12.5 s"; from a minute on the tenths are dropped, so 605 give "1 min 0
    // s" and 36000 give "60 min 0 s".
    std::uint64_t seconds = intervals / 10;
    std::string tenths = std::to_string(seconds) + "." + std::to_string(intervals % 10) + " s";
    if (seconds < 60)
        return tenths;
    return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
}

}  // namespace

std::uint64_t DataFile::Item::Bytes() const
{
    // This must match what Store writes for the same kind, because Drain decides from it whether
    // the item still fits in the buffer. Change the two together.
    switch (kind) {
    case Kind::startOfTest:
        return items::StartOfTestBytes(job, area);
    case Kind::interval:
        return items::kIntervalBytes;
    case Kind::marker:
        return items::kMarkerBytes;
    case Kind::end:
        break;
    }
    return items::kEndBytes;
}

void DataFile::Item::Store(CArchive& ar) const
{
    switch (kind) {
    case Kind::startOfTest:
        items::WriteStartOfTest(ar, job, area, testNumber);
        return;
    case Kind::interval:
        items::WriteInterval(ar, record);
        return;
    case Kind::marker:
        items::WriteMarker(ar, marker);
        return;
    case Kind::end:
        break;
    }
    items::WriteEnd(ar);
}

// Writes out what it can without adding an end item; a failure here goes unreported. Close is the
// way to end the file and learn the result.
DataFile::~DataFile() { WriteOut(); }

void DataFile::Attach()
{
    // A new archive counts its offset from zero, hence m_flushedAt. With m_inBuffer at zero,
    // whatever is still in m_unwritten counts as not stored, so the next Drain stores it again
    // from the oldest on.
    m_archive = std::make_unique<CArchive>(*m_file, CArchive::store);
    m_flushedAt = 0;
    m_inBuffer = 0;
}

// The state of an empty data file.
void DataFile::Forget()
{
    // The last start-of-test item is kept here; Open clears it separately.
    m_whole = 0;
    m_failing = false;
    m_tell = false;
    ForgetHeld();
}

void DataFile::ForgetHeld()
{
    m_unwritten.clear();
    m_inBuffer = 0;
    m_heldIntervals = 0;
    m_dropping = false;
    m_droppedIntervals = 0;
}

void DataFile::Tell(const std::string& problem)
{
    // The message waits until Add hands it to its caller. A second problem before then replaces
    // the first.
    m_problem = problem;
    m_tell = true;
}

// Counts the bytes stored since the last successful write-out. It can exceed the buffer size,
// because parts of an oversized item may have reached the file already without being counted in
// m_whole.
std::uint64_t DataFile::Buffered() const { return m_archive->Offset() - m_flushedAt; }

bool DataFile::Open(const std::string& devicePath, std::string& error, Start start)
{
    // The old file is written out and let go before the new one is tried, so a failed Open leaves
    // no data file open. The archive goes before the file it refers to. Move works the other way
    // round.
    WriteOut();
    m_archive.reset();
    m_file.reset();
    m_path = devicePath;
    Forget();
    m_lastTest.reset();
    auto file = std::make_unique<CFile>();
    unsigned flags = start == Start::empty ? kOpenFlags : kOpenFlags | CFile::modeNoTruncate;
    if (!file->Open(devicePath, flags))
        return Fail(error,
                    "The data file " + Named(devicePath) + " cannot be opened (" +
                        Reason(file->LastError(), devicePath) + "). Measured data is not being saved.");
    if (start == Start::append) {
        MeasurementScan scan;
        {
            // The scope ends the loading archive before the file is cut and positioned for
            // appending.
            CArchive ar(*file, CArchive::load);
            scan = ScanMeasurementFile(ar);
        }
        // New items go on the stream after the last whole one, in place of
        // a trailing end item.
        m_whole = static_cast<std::int64_t>(scan.wholeLength) - (scan.ended ? 1 : 0);
        if (!(file->SetLength(m_whole) && file->Seek(m_whole, CFile::begin) == m_whole))
            return Fail(error,
                        "The data file " + devicePath + " cannot be written (" + Reason(file->LastError(), devicePath) +
                            "). Measured data is not being saved.");
    }
    m_file = std::move(file);
    Attach();
    return true;
}

bool DataFile::Add(Item item, std::string& error)
{
    // Without an archive the item is dropped and the answer is still true; the user was told when
    // the file failed to open or writing had to stop.
    if (!m_archive)
        return true;
    // Tried before the new item is queued, so that the repeated start-of-test item comes ahead of
    // it. Drain alone proves too little, as it may only have filled a fresh buffer; m_failing is
    // cleared by a write that succeeded.
    if (m_dropping && Drain() && !m_failing)
        Resume();
    // Only intervals count towards the limit, and only while writes fail. With 36000 held, the
    // next interval starts the dropping and is itself the first one lost.
    bool full = m_failing && item.kind == Item::Kind::interval && m_heldIntervals >= m_heldLimit;
    if (full && !m_dropping) {
        m_dropping = true;
        Tell("The data file " + m_path + " has had no room for " + Duration(m_heldIntervals) +
             " of measured data, all held in memory: what is measured from now on is lost until there is room.");
    }
    if (m_dropping && item.kind != Item::Kind::end) {
        // A test that starts while items are dropped is still remembered, so Resume opens with the
        // newest test and not the one that was running when memory ran out.
        if (item.kind == Item::Kind::interval)
            ++m_droppedIntervals;
        else if (item.kind == Item::Kind::startOfTest)
            m_lastTest = item;
    } else {
        // The count includes intervals that merely sit in the archive's buffer; it falls when
        // FlushItems removes them. The copy into m_lastTest has to come before the item is moved
        // into the queue.
        if (item.kind == Item::Kind::interval)
            ++m_heldIntervals;
        else if (item.kind == Item::Kind::startOfTest)
            m_lastTest = item;
        m_unwritten.push_back(std::move(item));
        Drain();
    }
    // False means there is something to tell, not that this item was lost: it may well be held for
    // a later try.
    return !std::exchange(m_tell, false) || Fail(error, m_problem);
}

// The file takes items again after some were dropped: the test goes on
// behind a start-of-test item of its own, so that its times count from now.
void DataFile::Resume()
{
    m_dropping = false;
    if (m_lastTest) {
        m_unwritten.push_back(*m_lastTest);
        Drain();
    }
    Tell("The data file " + m_path + " takes measured data again. " + Duration(m_droppedIntervals) + " (" +
         std::to_string(m_droppedIntervals) + " intervals) could not be saved; the test goes on in the file from now.");
    m_droppedIntervals = 0;
}

bool DataFile::Drain()
{
    if (!m_archive)
        return false;
    while (m_inBuffer < m_unwritten.size()) {
        // The reference outlives a successful FlushItems below: that removes only the items in
        // front of this one, and removing from the front of a deque leaves references to the
        // others valid.
        const Item& item = m_unwritten[m_inBuffer];
        // The buffer goes out before an item would spill over it, so that
        // the file only ever receives whole items.
        if (Buffered() + item.Bytes() > CArchive::kDefaultBufferSize && !FlushItems())
            return false;
        item.Store(*m_archive);
        // Counted before the flush below, so that an oversized item is removed with the rest when
        // the write succeeds.
        ++m_inBuffer;
        // An item larger than the buffer went out in parts: finish it now.
        if ((Buffered() > CArchive::kDefaultBufferSize || m_archive->Failed()) && !FlushItems())
            return false;
    }
    return true;
}

bool DataFile::WriteOut()
{
    if (!m_archive)
        return false;
    if (m_dropping && Drain() && !m_failing)
        Resume();
    return !m_dropping && Drain() && FlushItems();
}

bool DataFile::FlushItems()
{
    if (!m_archive)
        return false;
    std::uint64_t pending = Buffered();
    // A failed archive goes on to Flush even with nothing pending, so that the failure reaches
    // LoseBuffer.
    if (pending == 0 && !m_archive->Failed())
        return true;
    if (!m_archive->Flush()) {
        LoseBuffer(m_archive->LastError());
        return false;
    }
    // Moves only after a successful write, and by whole items: 500 bytes with 300 pending become
    // 800. LoseBuffer cuts the file back to this length.
    m_whole += static_cast<std::int64_t>(pending);
    m_flushedAt = m_archive->Offset();
    for (; m_inBuffer > 0; --m_inBuffer) {
        if (m_unwritten.front().kind == Item::Kind::interval)
            --m_heldIntervals;
        m_unwritten.pop_front();
    }
    m_failing = false;
    return true;
}

// A write-out failed: what reached the file of the buffer is cut off again,
// its items stay held, and writing goes on after the last whole item with a
// fresh buffer.
void DataFile::LoseBuffer(const std::string& reason)
{
    // Copied first, since the archive that gave the reason is reset or replaced below.
    std::string why = Reason(reason, m_path);
    if (!(m_file->SetLength(m_whole) && m_file->Seek(m_whole, CFile::begin) == m_whole)) {
        // The file cannot be put right: it takes nothing more.
        m_archive.reset();
        // Worded before ForgetHeld sets the count to zero.
        std::string lost = m_heldIntervals == 0
            ? ""
            : " " + Duration(m_heldIntervals) + " of measured data held in memory for it is lost.";
        ForgetHeld();
        Tell("The data file " + m_path + " cannot be written (" + why +
             ") and cannot be cut back to its last whole item (" + Reason(m_file->LastError(), m_path) +
             "). Nothing more is written to it; Save As still saves what it held." + lost);
        return;
    }
    Attach();
    if (!m_failing)
        Tell("The data file " + m_path + " cannot be written (" + why +
             "). Measured data is held in memory, up to an hour of it, and written once there is room.");
    m_failing = true;
}

bool DataFile::WriteStartOfTest(const std::string& job, const std::string& area, std::int32_t testNumber,
                                std::string& error)
{
    Item item(Item::Kind::startOfTest);
    item.job = job;
    item.area = area;
    item.testNumber = testNumber;
    return Add(std::move(item), error);
}

bool DataFile::WriteInterval(const IntervalRecord& record, std::string& error)
{
    Item item(Item::Kind::interval);
    item.record = record;
    // The copy may stay queued long after this call, so it must not keep links to the caller's
    // neighbouring records.
    item.record.next = item.record.prev = nullptr;
    return Add(std::move(item), error);
}

bool DataFile::WriteMarker(std::uint8_t number, std::string& error)
{
    Item item(Item::Kind::marker);
    item.marker = number;
    return Add(std::move(item), error);
}

// Why what was held in memory cannot be written now.
std::string DataFile::HeldProblem() const
{
    std::string held =
        m_heldIntervals == 0 ? "" : "; " + Duration(m_heldIntervals) + " of measured data is held in memory";
    return "the data file " + m_path + " cannot be written yet" + held + (m_dropping ? " and newer data is lost" : "") +
        " until there is room";
}

bool DataFile::SaveAs(const std::string& destination, std::string& error)
{
    if (!IsOpen())
        return Fail(error, "There is no data file to save: " + Named(m_path) + " is not open.");
    if (m_file->IsSameFile(destination))
        return Fail(error, destination + " is the data file itself. Choose another name.");
    // The copy is made beside the destination and replaces it only once it
    // is whole, so that a failed Save As leaves an older file as it was.
    const std::string temporary = destination + ".new";
    if (m_file->IsSameFile(temporary))
        return Fail(error,
                    "The measurement cannot be saved as " + destination + ": its temporary copy " + temporary +
                        " would be the data file.");
    // The copy is taken from the file, so everything held must get there first. When writing had
    // stopped for good there is no archive, and the whole items in the file are saved as they are.
    if (m_archive && !WriteOut()) {
        m_tell = false;  // told by this answer
        return Fail(error, "The measurement cannot be saved: " + HeldProblem() + ". The data file keeps it.");
    }

    CFile copy;
    std::string what;
    if (!copy.Open(temporary, CFile::modeCreate | CFile::modeWrite)) {
        what = Reason(copy.LastError(), temporary);
    } else {
        what = CopyStart(*m_file, m_whole, copy, m_path, temporary);
        // The end item goes into the copy alone; the data file stays open for more items.
        const std::uint8_t end = items::kEnd;
        if (what.empty() && !copy.Write(&end, 1))
            what = Reason(copy.LastError(), temporary);
        if (what.empty() && !(copy.Flush() && copy.Close()))
            what = Reason(copy.LastError(), temporary);
        copy.Close();
        if (what.empty())
            what = CheckCopy(temporary, m_whole + 1);
        std::string renamed;
        if (what.empty() && !CFile::Rename(temporary, destination, &renamed))
            what = renamed;
        if (!what.empty())
            CFile::Remove(temporary);
    }
    // Items go on after the last whole one, whatever happened above.
    m_file->Seek(m_whole, CFile::begin);
    if (!what.empty())
        return Fail(error,
                    "The measurement cannot be saved as " + destination + " (" + what + "). The data file keeps it.");

    // From here on the copy is in place, so a false answer does not mean that nothing was saved.
    if (!(m_file->SetLength(0) && m_file->Seek(0, CFile::begin) == 0)) {
        m_file->Seek(m_whole, CFile::begin);
        return Fail(error,
                    "The measurement is saved as " + destination + ", but the data file " + m_path +
                        " cannot be emptied (" + Reason(m_file->LastError(), m_path) +
                        "); it still holds the measurement.");
    }
    Forget();
    Attach();
    return true;
}

bool DataFile::Restart(std::string& error)
{
    if (!IsOpen())
        return Fail(error, "The data file " + Named(m_path) + " is not open.");
    // What is still buffered or held belongs to the measurement being dropped.
    m_archive.reset();
    ForgetHeld();
    bool ok = m_file->SetLength(0) && m_file->Seek(0, CFile::begin) == 0;
    // The reason is taken before the Seek below, which could replace the file's last error.
    std::string what = ok ? "" : Reason(m_file->LastError(), m_path);
    if (ok)
        Forget();
    else
        m_file->Seek(m_whole, CFile::begin);
    Attach();
    return ok || Fail(error, "The data file " + m_path + " cannot be emptied (" + what + ").");
}

bool DataFile::Move(const std::string& devicePath, std::string& error)
{
    // This must come before the open below, whose flags would empty the current file.
    if (IsOpen() && m_file->IsSameFile(devicePath))
        return true;
    auto next = std::make_unique<CFile>();
    if (!next->Open(devicePath, kOpenFlags))
        return Fail(error,
                    "The data file cannot be moved to " + Named(devicePath) + " (" +
                        Reason(next->LastError(), devicePath) + "). It stays " + Named(m_path) + ".");
    std::string what;
    // The new file is open by now and the move goes through whatever happens; a false answer from
    // here on reports what the old file lost.
    if (m_archive && !WriteOut())
        what = "The old data file " + m_path + " keeps only what it could take: " + HeldProblem() +
            ", and that is lost now.";
    m_archive.reset();
    if (m_file && !m_file->Close() && what.empty())
        what = "The old data file " + m_path + " could not be closed (" + Reason(m_file->LastError(), m_path) + ").";
    m_file = std::move(next);
    m_path = devicePath;
    Forget();
    Attach();
    return what.empty() || Fail(error, what);
}

bool DataFile::Close(std::string& error)
{
    if (!IsOpen())
        return true;
    std::string what;
    if (m_archive) {
        std::string told;
        // The message is ignored because WriteOut below tries again and its result decides what is
        // reported.
        Add(Item(Item::Kind::end), told);
        if (!WriteOut())
            what = "The data file " + m_path + " cannot be written: " + HeldProblem() + ", and that is lost now.";
    }
    m_archive.reset();
    m_tell = false;
    // Only the first problem is kept; flushing and closing are still attempted after it.
    if (!m_file->Flush() && what.empty())
        what = "The data file " + m_path + " cannot be written (" + Reason(m_file->LastError(), m_path) + ").";
    if (!m_file->Close() && what.empty())
        what = "The data file " + m_path + " cannot be closed (" + Reason(m_file->LastError(), m_path) + ").";
    m_file.reset();
    return what.empty() || Fail(error, what);
}
