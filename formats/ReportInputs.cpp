/*
 * Reads an instrument settings file from a host path, together with what the reading found wrong
 * in it.
 */
#include "formats/ReportInputs.h"

#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/MeasurementSidecar.h"

#include <fstream>
#include <sstream>

namespace formats {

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
    // The version alone decides whether this is a settings file. With one from 1 to kVersion the
    // result is returned even when is.read.error is set, so the caller must look there.
    if (is.read.version < 1 || is.read.version > settingsfile::kVersion) {
        error = shownAs + ": not a settings file" + (is.read.error.empty() ? "" : " (" + is.read.error + ")");
        return std::nullopt;
    }
    return is;
}

}  // namespace formats
