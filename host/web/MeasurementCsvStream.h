#pragma once

#include "formats/IntervalCsv.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItemReader.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace web {

// The CSV of a measurement file, made a few rows at a time as the file is
// read, so that a long recording is never held whole in memory. Open reads
// the file once to check it: a damaged file gives no table at all rather
// than half of one passed off as the whole.
class MeasurementCsvStream {
public:
    struct Damage {
        std::uint64_t offset = 0;
        std::string what;
    };

    // Nothing when the file cannot be opened (error says so) or is damaged
    // (damage says where).
    static std::unique_ptr<MeasurementCsvStream> Open(const std::filesystem::path& hostPath, std::string& error,
                                                      std::optional<Damage>& damage);

    // Copies up to `size` bytes of the table; 0 once it has all been given
    // or the file has changed for the worse since it was checked.
    std::size_t Read(char* out, std::size_t size);
    // The table ended early: the reply must not look whole.
    bool Failed() const { return m_failed; }

private:
    enum class Step { Item, End, Damaged };

    bool Reopen(std::string& error);
    Step Next(bool rows, Damage& damage);

    std::filesystem::path m_path;
    std::unique_ptr<CFile> m_file;
    std::unique_ptr<CArchive> m_archive;
    std::unique_ptr<MeasurementItemReader> m_reader;
    std::string m_pending;
    std::size_t m_taken = 0;
    formats::MeasurementCsvRows m_rows;
    bool m_done = false;
    bool m_failed = false;
};

}  // namespace web
