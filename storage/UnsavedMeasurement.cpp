/*
 * Rescues what an earlier run left in the data file. Keep scans the items, trims the file to whole
 * items closed by an end item, then renames it to a dated free name, first in kFolder and then
 * beside the data file. Only after that rename does it move what lies beside the measurement. If
 * no rename succeeds, the caller is told to append instead of emptying the file.
 */
#include "storage/UnsavedMeasurement.h"

#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementItems.h"
#include "storage/MeasurementReader.h"
#include "storage/MeasurementSidecar.h"

#include <cstdint>

namespace {

constexpr int kMaxNames = 100;

bool Exists(const std::string& devicePath)
{
    CFile file;
    return file.Open(devicePath, CFile::modeRead);
}

// Moves the file to the first free name in folder; the new path, or empty.
std::string MoveToFreeName(const std::string& dataPath, const std::string& folder, const std::string& base,
                           std::string& why)
{
    // Tries "base.tvk", then "base (2).tvk" up to "base (100).tvk". Only a taken name leads to the
    // next one; a failed rename ends the search with its reason.
    for (int n = 1; n <= kMaxNames; ++n) {
        std::string path = folder + base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".tvk";
        if (Exists(path))
            continue;
        if (CFile::Rename(dataPath, path, &why))
            return path;
        return {};
    }
    why = "every name is taken";
    return {};
}

// Drops a leading "path: " from the error, since the message built in Keep names the path already.
std::string Reason(const std::string& error, const std::string& path)
{
    std::string prefix = path + ": ";
    return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

}  // namespace

std::string UnsavedMeasurement::BaseName(std::time_t now)
{
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H-%M-%S", &local);
    return std::string("Unsaved ") + text;
}

UnsavedMeasurement::Result UnsavedMeasurement::Keep(const std::string& dataPath, std::time_t now,
                                                    const CarryBeside& carry)
{
    Result result;
    std::string problem;
    {
        // The inner scope ends the file's use before the rename further down.
        CFile file;
        if (!file.Open(dataPath, CFile::modeReadWrite))
            return result;  // missing, or not ours to change: the data file's own open tells
        MeasurementScan scan;
        {
            CArchive ar(file, CArchive::load);
            scan = ScanMeasurementFile(ar);
        }
        if (scan.items == 0)
            return result;
        // Whole items only, and an end item, so that it reads as any
        // measurement file does.
        auto whole = static_cast<std::int64_t>(scan.wholeLength);
        const std::uint8_t end = items::kEnd;
        // Each step runs only if the one before it succeeded. A file of 1000 bytes whose last
        // whole item ends at 940 is cut to 940 and, lacking an end item, grows to 941.
        bool ok = (file.GetLength() == whole || file.SetLength(whole)) && file.Seek(whole, CFile::begin) == whole &&
            (scan.ended || file.Write(&end, 1)) && file.Flush();
        if (!ok)
            problem = Reason(file.LastError(), dataPath);
        if (!file.Close() && problem.empty())
            problem = Reason(file.LastError(), dataPath);
    }
    std::string base = BaseName(now);
    if (problem.empty()) {
        result.keptPath = MoveToFreeName(dataPath, kFolder, base, problem);
        // Beside the data file, when the documents folder cannot take it.
        std::string beside = dataPath.substr(0, dataPath.find_last_of("\\/") + 1);
        // A second failure replaces the first one's reason in problem.
        if (result.keptPath.empty() && beside != kFolder)
            result.keptPath = MoveToFreeName(dataPath, beside, base, problem);
    }
    if (result.keptPath.empty()) {
        result.mustAppend = true;
        result.message = "The data file " + dataPath +
            " holds a measurement that was not saved, and it cannot be kept (" + problem +
            "). New measurements are added after it.";
        return result;
    }
    result.kept = true;
    result.message = "The data file held a measurement that was not saved. It is kept as " + result.keptPath + ".";
    // What is noted beside it goes with it.
    std::string why;
    const bool carried =
        carry ? carry(dataPath, result.keptPath, why) : measurementsidecar::MoveBeside(dataPath, result.keptPath, why);
    // The measurement counts as kept even when its companion could not follow; the reason is just
    // added to the message.
    if (!carried)
        result.message += " " + why;
    return result;
}
