#include "formats/ReportInputs.h"

#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementSidecar.h"

#include <fstream>
#include <sstream>

namespace formats {

std::optional<MeasurementSidecarData> ReadSidecarBeside(const std::filesystem::path& measurement, std::string& error)
{
    const std::string path = measurementsidecar::PathFor(measurement.string());
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return MeasurementSidecarData{};
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in.good() && !in.eof()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string why;
    std::optional<MeasurementSidecarData> data = ParseSidecar(text.str(), why);
    if (!data)
        error = path + ": " + why;
    return data;
}

std::optional<InstrumentSettings> ReadInstrumentSettings(const std::filesystem::path& file, const std::string& shownAs,
                                                         std::string& error)
{
    CFile f;
    if (!f.OpenHost(file, CFile::modeRead)) {
        error = shownAs + ": cannot be read (" + f.LastError() + ")";
        return std::nullopt;
    }
    CArchive ar(f, CArchive::load);
    InstrumentSettings is;
    is.source = shownAs;
    is.read = settingsfile::Read(ar, is.settings, "");
    if (is.read.version < 1 || is.read.version > settingsfile::kVersion) {
        error = shownAs + ": not a settings file" + (is.read.error.empty() ? "" : " (" + is.read.error + ")");
        return std::nullopt;
    }
    return is;
}

}  // namespace formats
