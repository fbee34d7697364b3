#pragma once

#include "formats/MeasurementStream.h"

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
// read, so that a long recording is never held whole in memory and its
// first bytes go at once. Open makes the first block of rows: damage in it
// gives no table at all; damage further on ends the table as failed, so
// that half of one is never passed off as the whole.
class MeasurementCsvStream {
public:
    struct Damage {
        std::uint64_t offset = 0;
        std::string what;
    };

    // Nothing when the file cannot be opened (error says so) or its first
    // block is damaged (damage says where).
    static std::unique_ptr<MeasurementCsvStream> Open(const std::filesystem::path& hostPath, std::string& error,
                                                      std::optional<Damage>& damage);

    // Copies up to `size` bytes of the table; 0 once it has all been given
    // or damage was met.
    std::size_t Read(char* out, std::size_t size);
    // The table ended early: the reply must not look whole.
    bool Failed() const { return m_failed; }

private:
    enum class Step { Item, End, Damaged };

    bool OpenFile(std::string& error);
    Step Next(Damage& damage);
    // Rows for at least `bytes` more of the table, or up to its end.
    void Fill(std::size_t bytes);

    std::filesystem::path m_path;
    std::unique_ptr<CFile> m_file;
    std::unique_ptr<CArchive> m_archive;
    std::unique_ptr<MeasurementItemReader> m_reader;
    std::string m_pending;  // before m_table, whose header it takes first
    std::size_t m_taken = 0;
    formats::MeasurementStream m_table{formats::MeasurementStream::Form::csv,
                                       [this](std::string_view text) { m_pending.append(text); }};
    bool m_done = false;
    bool m_failed = false;
    Damage m_damage;
};

}  // namespace web
