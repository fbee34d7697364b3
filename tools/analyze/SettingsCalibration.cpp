/*
 * Takes from a settings file the calibration constant of the input that the same file selects. The
 * file's kind is checked first, then the settings reader fills a PersistedSettings and reports how
 * far it got. Damage before the wanted constant is an error, while damage after it becomes a
 * warning beside a usable result.
 */
#include "tools/analyze/SettingsCalibration.h"

#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/SettingsFile.h"
#include "tools/cli/SpooledInput.h"
#include "tools/cli/StoredFileKind.h"

std::optional<SettingsCalibration> SettingsCalibration::Read(const std::string& argument, std::string& error)
{
    cli::SpooledInput in;
    if (!in.Open(argument, error))
        return std::nullopt;
    const std::string& name = in.Name();
    if (cli::KindOfStoredFile(in.Path()) != cli::StoredFileKind::settings) {
        error = name + ": not a settings file (it does not start with a version number)";
        return std::nullopt;
    }
    CFile file;
    if (!file.OpenHost(in.Path(), CFile::modeRead)) {
        error = name + ": cannot be read";
        return std::nullopt;
    }
    CArchive ar(file, CArchive::load);
    PersistedSettings s;
    settingsfile::ReadReport report = settingsfile::Read(ar, s, "");
    SettingsCalibration result;
    result.input = s.m_input;
    const std::string constant = "the calibration constant of input " + std::to_string(s.m_input);
    // Built in every case, but used only when the report is incomplete.
    const std::string damage = "offset " + std::to_string(report.offset) + ": " + report.error;
    // A whole file of an early version holds seven constants; the eighth is
    // the default, as the meter takes it.
    if (!report.complete && report.constantsRead <= s.m_input) {
        // constantsRead is a count and m_input an index from 0: input 2 needs three constants, so
        // a damaged file that gave two ends here.
        error = name + ": " + damage + ", before " + constant;
        return std::nullopt;
    }
    // Tested for a whole file as well, since an undamaged file can still hold an unusable number.
    if (!PersistedSettings::IsUsableCalibration(s.m_calibration[s.m_input])) {
        error = name + ": " + constant + " is not a usable number";
        return std::nullopt;
    }
    result.calibration = static_cast<float>(s.m_calibration[s.m_input]);
    if (!report.complete)
        result.warning = name + ": " + damage + ", after " + constant;
    return result;
}
