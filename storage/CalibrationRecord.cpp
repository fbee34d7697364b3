#include "storage/CalibrationRecord.h"

#include "platform/files/File.h"

#include <cstdint>

namespace calibrationrecord {

namespace {

bool Exists(const std::string& devicePath)
{
    CFile file;
    return file.Open(devicePath, CFile::modeRead);
}

}  // namespace

bool AppendLine(const std::string& devicePath, std::string_view line, std::string& error)
{
    if (line.find('\n') != std::string_view::npos) {
        error = "a record line holds a line feed";
        return false;
    }
    CFile file;
    bool ok =
        file.Open(devicePath, CFile::modeReadWrite | CFile::modeCreate | CFile::modeNoTruncate | CFile::modeAppend);
    // A line cut short by a crash is ended first, so that it takes nothing
    // of this one with it.
    std::string whole;
    const std::int64_t length = ok ? file.GetLength() : 0;
    char last = '\n';
    if (length > 0 && !(file.Seek(length - 1, CFile::begin) == length - 1 && file.Read(&last, 1) == 1))
        ok = false;
    if (last != '\n')
        whole += '\n';
    whole.append(line);
    whole += '\n';
    // One write of the whole line: an append never interleaves with another
    // nor leaves more than its own tail unwritten.
    ok = ok && file.Write(whole.data(), whole.size()) && file.Flush();
    if (!ok) {
        error = "The calibration record " + devicePath + " cannot be written (" + file.LastError() + ").";
        return false;
    }
    if (!file.Close()) {
        error = "The calibration record " + devicePath + " cannot be written (" + file.LastError() + ").";
        return false;
    }
    return true;
}

std::optional<std::vector<std::string>> ReadLines(const std::string& devicePath, std::string& error)
{
    std::vector<std::string> lines;
    if (!Exists(devicePath))
        return lines;
    CFile file;
    if (!file.Open(devicePath, CFile::modeRead)) {
        error = "The calibration record " + devicePath + " cannot be read (" + file.LastError() + ").";
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    while (std::size_t n = file.Read(buffer, sizeof buffer))
        text.append(buffer, n);
    if (!file.LastError().empty()) {
        error = "The calibration record " + devicePath + " cannot be read (" + file.LastError() + ").";
        return std::nullopt;
    }
    std::size_t start = 0;
    // A tail without its line feed is a write cut short: left out.
    for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', start)) {
        if (lf > start)
            lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
    return lines;
}

}  // namespace calibrationrecord
