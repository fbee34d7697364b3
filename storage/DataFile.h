#pragma once

#include "platform/files/Archive.h"
#include "platform/files/File.h"

#include <cstdint>
#include <memory>
#include <string>

struct IntervalRecord;

// The data file the view appends items to, with Save As, Restart and Move.
//
// Items reach the file whole: the archive's buffer is written out before an
// item would spill over it, so the file always ends at an item boundary
// (after a crash or a power loss too). A failed write (a full disk) cuts the
// file back to its last whole item and goes on with a fresh buffer, so
// writing resumes once there is room; the items of the lost buffer are gone,
// but a start-of-test item among them is written again. Items are never
// written through a closed file. Every message names device paths only.
class DataFile {
public:
    // What Open does with what the file holds already.
    enum class Start {
        empty,   // a new data file: truncated
        append,  // kept: new items follow its last whole item (a trailing end item is taken back)
    };

    DataFile() = default;
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    bool Open(const std::string& devicePath, std::string& error, Start start = Start::empty);
    bool IsOpen() const { return m_file && m_file->IsOpen(); }
    const std::string& Path() const { return m_path; }
    // Bytes of whole items in the file: what Save As copies.
    std::int64_t WholeLength() const { return m_whole; }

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
    template <class Write> bool WriteItem(std::uint64_t bytes, std::string& error, Write&& write);
    std::uint64_t Buffered() const;
    // Writes the buffered items; false when they were lost.
    bool FlushItems();
    void LoseBuffer(const std::string& reason);
    void Attach();
    void Forget();

    std::unique_ptr<CFile> m_file;
    std::unique_ptr<CArchive> m_archive;  // null while closed or after writing had to stop
    std::string m_path;
    std::int64_t m_whole = 0;       // the file's length up to its last whole item
    std::uint64_t m_flushedAt = 0;  // archive offset of the last write-out
    bool m_failing = false;         // writes fail; told once, until one succeeds
    bool m_tell = false;            // a new problem for the caller to tell
    std::string m_problem;

    // The latest start-of-test item while it is only in the buffer.
    struct PendingTest {
        bool pending = false;
        std::string job, area;
        std::int32_t number = 0;
    } m_test;
};
