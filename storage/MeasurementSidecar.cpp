/*
 * Keeps a companion text file in step with a measurement file when that is read, written, copied,
 * renamed or removed. Callers pass the measurement's path, and PathFor derives the companion's
 * name from it everywhere, so the two cannot drift apart. A missing companion is a normal state
 * and not an error. Messages are whole sentences that name the companion's path.
 */
#include "storage/MeasurementSidecar.h"

#include "platform/files/File.h"
#include "storage/SmallFile.h"

#include <cctype>

namespace measurementsidecar {

namespace {

bool Exists(const std::string& devicePath)
{
    // Existence is tested by opening for reading, so a file that cannot be opened counts as
    // absent.
    CFile file;
    return file.Open(devicePath, CFile::modeRead);
}

bool Fail(std::string& error, const std::string& path, const std::string& why)
{
    // The result is false in every case, so that callers can return this call directly.
    error = "The file " + path + " beside the measurement cannot be written (" + why + ").";
    return false;
}

}  // namespace

std::string PathFor(const std::string& measurementPath)
{
    const std::size_t slash = measurementPath.find_last_of("\\/");
    const std::size_t dot = measurementPath.rfind('.');
    // Only a final ".tvk" in any case is replaced: "RUN1.TVK" gives "RUN1.json", while "run1.dat"
    // gives "run1.dat.json".
    std::string extension = dot == std::string::npos ? std::string() : measurementPath.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Names compare without case on the device.
    const bool tvk = extension == ".tvk" && (slash == std::string::npos || dot > slash);
    return (tvk ? measurementPath.substr(0, dot) : measurementPath) + ".json";
}

std::optional<std::string> Read(const std::string& measurementPath, std::string& error)
{
    const std::string path = PathFor(measurementPath);
    if (!Exists(path))
        return std::nullopt;
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        error = "The file " + path + " beside the measurement cannot be read (" + file.LastError() + ").";
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    while (std::size_t n = file.Read(buffer, sizeof buffer))
        text.append(buffer, n);
    // The loop ends on a count of 0 both at the end of the file and on a failure; LastError tells
    // them apart, so a partly read text is not returned.
    if (!file.LastError().empty()) {
        error = "The file " + path + " beside the measurement cannot be read (" + file.LastError() + ").";
        return std::nullopt;
    }
    return text;
}

bool Write(const std::string& measurementPath, const std::string& text, std::string& error)
{
    const std::string path = PathFor(measurementPath);
    if (std::string why; !smallfile::Replace(path, text, why))
        return Fail(error, path, why);
    return true;
}

bool CopyBeside(const std::string& from, const std::string& to, std::string& error)
{
    std::optional<std::string> text = Read(from, error);
    // An empty error is what tells "no sidecar" from "unreadable", so error must be empty when
    // this is called. Without a source, the old sidecar of `to` goes, as it would otherwise
    // describe the wrong measurement.
    if (!text)
        return error.empty() ? Remove(to, error) : false;
    return Write(to, *text, error);
}

bool MoveBeside(const std::string& from, const std::string& to, std::string& error)
{
    const std::string source = PathFor(from);
    // Nothing to move counts as success, and a sidecar already beside `to` stays, unlike in
    // CopyBeside.
    if (!Exists(source))
        return true;
    std::string why;
    if (!CFile::Rename(source, PathFor(to), &why))
        return Fail(error, PathFor(to), why);
    return true;
}

bool Remove(const std::string& measurementPath, std::string& error)
{
    const std::string path = PathFor(measurementPath);
    if (!Exists(path))
        return true;
    std::string why;
    if (!CFile::Remove(path, &why)) {
        error = "The file " + path + " beside the measurement cannot be removed (" + why + ").";
        return false;
    }
    return true;
}

}  // namespace measurementsidecar
