#pragma once

#include "analysis/IntervalRecord.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

// The data file the view appends items to, with Save As, Restart and Move.
//
// Items reach the file whole: the archive's buffer is written out before an
// item would spill over it, so the file always ends at an item boundary
// (after a crash or a power loss too). Items are never written through a
// closed file. Every message names device paths only.
//
// A failed write (a full disk) cuts the file back to its last whole item and
// holds the items it could not take in memory, in order, trying again with
// each new item; once there is room they are written and nothing is lost.
// Past an hour of held intervals new items are dropped instead, and the
// test goes on in the file behind a new start-of-test item (its number
// unchanged) once writing resumes, so that no interval's time is wrong; the
// user is told how much was lost.
class DataFile {
public:
    // What Open does with what the file holds already.
    enum class Start {
        empty,   // a new data file: truncated
        append,  // kept: new items follow its last whole item (a trailing end item is taken back)
    };

    // Intervals held in memory while the file takes nothing: an hour of them.
    static constexpr std::size_t kHeldIntervals = 36000;

    explicit DataFile(std::size_t heldIntervals = kHeldIntervals) : m_heldLimit(heldIntervals) {}
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    bool Open(const std::string& devicePath, std::string& error, Start start = Start::empty);
    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    const std::string& Path() const { return m_path; }
    // Bytes of whole items in the file: what Save As copies.
    std::int64_t WholeLength() const { return m_whole; }
    // Intervals waiting in memory for room in the file.
    std::size_t HeldIntervals() const { return m_heldIntervals; }

    // Each is dropped while the file is not open. False, with the message in
    // error, when the user must be told of a problem: once per failure (a
    // full disk fails every item until there is room again).
    bool WriteStartOfTest(const std::string& job, const std::string& area, std::int32_t testNumber, std::string& error);
    bool WriteInterval(const IntervalRecord& record, std::string& error);
    bool WriteMarker(std::uint8_t number, std::string& error);

    // Copies the data file's whole items and an end item to destination,
    // through a temporary file beside it that replaces it only once it reads
    // back whole; then empties the data file. The data file itself is
    // refused as destination, however it is spelt.
    bool SaveAs(const std::string& destination, std::string& error);
    // Empties the file, without an end item.
    bool Restart(std::string& error);
    // Leaves the old file on disk with its whole items, without an end item,
    // and goes on in a new, empty file. When the new file cannot be opened
    // the old one stays the data file; the current file is nothing to do.
    bool Move(const std::string& devicePath, std::string& error);
    // The end item at exit, then close.
    bool Close(std::string& error);

private:
    // One item as it is to be written.
    struct Item {
        enum class Kind { startOfTest, interval, marker, end };
        explicit Item(Kind k) : kind(k) {}
        Kind kind;
        IntervalRecord record{};
        std::uint8_t marker = 0;
        std::string job, area;
        std::int32_t testNumber = 0;
        std::uint64_t Bytes() const;
        void Store(CArchive& ar) const;
    };

    bool Add(Item item, std::string& error);
    // Writes the items not yet in the file; false when the file takes no more
    // for now (they stay held).
    bool Drain();
    // Drain and write the buffer out; false when something is still held.
    bool WriteOut();
    std::string HeldProblem() const;
    void ForgetHeld();
    // Writes the buffered items; false when they were not written.
    bool FlushItems();
    void LoseBuffer(const std::string& reason);
    void Resume();
    std::uint64_t Buffered() const;
    void Attach();
    void Forget();
    void Tell(const std::string& problem);

    std::unique_ptr<CFile> m_file;
    std::unique_ptr<CArchive> m_archive;  // null while closed or after writing had to stop
    std::string m_path;
    std::int64_t m_whole = 0;       // the file's length up to its last whole item
    std::uint64_t m_flushedAt = 0;  // archive offset of the last write-out
    bool m_failing = false;         // writes fail; told once, until one succeeds
    bool m_tell = false;            // a new problem for the caller to tell
    std::string m_problem;

    // Items not yet in the file, oldest first; the first m_inBuffer of them
    // are in the archive's buffer.
    std::deque<Item> m_unwritten;
    std::size_t m_inBuffer = 0;
    std::size_t m_heldIntervals = 0;
    std::size_t m_heldLimit;
    // Past the limit: what is dropped until writing resumes, and the test
    // that then goes on behind a new start-of-test item.
    bool m_dropping = false;
    std::uint64_t m_droppedIntervals = 0;
    std::optional<Item> m_lastTest;
};
