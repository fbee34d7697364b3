#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One calibration or check of an input against an acoustic calibrator.
struct CalibrationEntry {
    enum class Kind { calibration, check };
    Kind kind = Kind::calibration;
    std::int64_t time = 0;  // seconds since 1970, UTC
    int input = 0;
    std::string inputName;
    double calibratorDb = 0.0;
    // The level read with the constant before; none when the constant was
    // given as a value rather than measured.
    std::optional<double> readingDb;
    double constantBefore = 0.0;
    double constantAfter = 0.0;  // a check leaves it as it was
    // The level read with the calibrator off, when the user gave it.
    std::optional<double> backgroundDb;

    // What the input reads off the calibrator, dB: reading less calibrator.
    std::optional<double> Difference() const
    {
        return readingDb ? std::optional<double>(*readingDb - calibratorDb) : std::nullopt;
    }
};

// The calibration record: a text file of one entry a line, only ever
// appended to. Each line reaches the file with one write to the file's end
// and is flushed to the disk before the append returns, so that the file
// holds whole lines but for, at worst, a last line cut short by a crash or
// a power loss, which a reader leaves out.
namespace calibrationrecord {

inline constexpr const char* kPath = "\\Calibration Record.jsonl";

// Appends `line` and its line feed; the line holds no line feed itself.
bool AppendLine(const std::string& devicePath, std::string_view line, std::string& error);

// The record's whole lines in order; a missing record is empty.
std::optional<std::vector<std::string>> ReadLines(const std::string& devicePath, std::string& error);

}  // namespace calibrationrecord
