#pragma once

#include "platform/files/Archive.h"
#include "platform/files/File.h"

#include <cstdint>
#include <memory>
#include <string>

struct IntervalRecord;

// The data file the view appends items to, with Save As, Restart and Move.
// Every failure leaves the writer usable: items are never written through
// a closed file, and a failed copy leaves the data file as it was.
class DataFile {
public:
    DataFile() = default;
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Opens the device path for reading and writing, truncating it.
    bool Open(const std::string& devicePath, std::string* error);
    bool IsOpen() const { return m_archive != nullptr; }
    const std::string& Path() const { return m_path; }

    // Each is dropped while the file is not open. False when the file
    // could not take it; the failure is reported once, by the first false.
    bool WriteStartOfTest(const std::string& job, const std::string& area, std::int32_t testNumber);
    bool WriteInterval(const IntervalRecord& record);
    bool WriteMarker(std::uint8_t number);

    // Copies the data file with an end item to destination, then empties it.
    bool SaveAs(const std::string& destination, std::string* error);
    // Flushes without an end item and empties the file.
    bool Restart(std::string* error);
    // Flushes without an end item, leaves the old file on disk and goes on
    // in a new, empty file. When the new file cannot be opened the old one
    // stays the data file.
    bool Move(const std::string& devicePath, std::string* error);
    // The end item at exit, then close.
    bool Close(std::string* error);

private:
    bool Check();
    bool Attach();
    bool Fail(std::string* error, const std::string& what);

    CFile m_file;
    std::unique_ptr<CArchive> m_archive;
    std::string m_path;
    bool m_writeFailed = false;
};
