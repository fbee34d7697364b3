/*
 * Loads and saves the application's settings as a versioned binary stream whose fields have no
 * names, so Read and Write must agree on their order. Load starts from defaults, lets Read
 * overwrite them field by field until something fails, and then has TakeUsableConstants fill the
 * calibration constants that are missing or unusable. The ReadReport carries the progress between
 * these steps, and DamageMessage turns it into text. Save always writes the current version and
 * replaces the old file only after the new one is complete.
 */
#include "storage/SettingsFile.h"

#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/CalibrationConstantsFile.h"

#include <algorithm>
#include <iterator>

namespace settingsfile {
namespace {

// The defaults of a start without a settings file.
int ApplyDefaults(PersistedSettings& s, const std::string& programDirectory)
{
    s = PersistedSettings{};
    // Has to follow the reset, which sets every constant to 42.8; the constants file then supplies
    // its own values over that.
    const int refused = calibrationconstants::Read(s.m_calibration);
    s.m_dataPath = PersistedSettings::DefaultDataPath(programDirectory);
    return refused;
}

// The constants a loaded file could not give (not stored, or not usable
// numbers) take what a first start gives them: 42.8, or the calibration
// constants file's value for inputs 0 to 5. Only a damaged file lacks one
// of those; a whole version 1 or 2 file lacks only input 7's. False when
// the file held a constant that is not usable.
bool TakeUsableConstants(PersistedSettings& s, ReadReport& report)
{
    bool missing[PersistedSettings::kInputs] = {};
    bool fromFile = false, refused = false;
    for (int i = 0; i < PersistedSettings::kInputs; ++i) {
        // constantsRead separates "not stored" from "stored but unusable". In a whole version 1
        // file it is 7, so input 7 is missing but not refused, and the file still counts as
        // loaded.
        bool read = i < report.constantsRead;
        missing[i] = !read || !PersistedSettings::IsUsableCalibration(s.m_calibration[i]);
        refused |= read && missing[i];
        // The constants file covers inputs 0 to 5 only, so a gap at 6 or 7 alone gives no reason
        // to read it.
        fromFile |= missing[i] && i < 6;
    }
    double firstStart[PersistedSettings::kInputs];
    // Filled beforehand so that inputs 6 and 7, which the constants file does not give, have a
    // value to fall back on.
    std::fill(std::begin(firstStart), std::end(firstStart), PersistedSettings::kDefaultCalibration);
    if (fromFile)
        report.constantsFileRefused = calibrationconstants::Read(firstStart);
    for (int i = 0; i < PersistedSettings::kInputs; ++i)
        if (missing[i])
            s.m_calibration[i] = firstStart[i];
    return !refused;
}

// The ranges of the integer fields, in the file's order: metric codes,
// the large box's choice, the band mode the toggle writes, two-digit
// percentages and the input.
struct IntRange {
    // Used in the out-of-range message.
    const char* name;
    std::int32_t low, high;
};
constexpr std::int32_t kMetricLow = 1, kMetricHigh = 39;
// Rows are matched by position with the pointer array in Read. The assertion there compares only
// the counts, so a swapped pair would compile and check fields against the wrong limits.
constexpr IntRange kIntRanges[] = {
    {"box metric 1", kMetricLow, kMetricHigh},
    {"box metric 2", kMetricLow, kMetricHigh},
    {"box metric 3", kMetricLow, kMetricHigh},
    {"line metric 1", kMetricLow, kMetricHigh},
    {"line metric 2", kMetricLow, kMetricHigh},
    {"line metric 3", kMetricLow, kMetricHigh},
    {"large box choice", 0, 5},
    {"octave band mode", 0, 1},
    {"Ln percentage 1", 0, 99},
    {"Ln percentage 2", 0, 99},
    {"Ln percentage 3", 0, 99},
    {"Ln percentage 4", 0, 99},
    {"Ln percentage 5", 0, 99},
    {"input", 0, PersistedSettings::kInputs - 1},
};

}  // namespace

ReadReport Read(CArchive& ar, PersistedSettings& s, const std::string& programDirectory)
{
    s = PersistedSettings{};
    s.m_dataPath = PersistedSettings::DefaultDataPath(programDirectory);
    ReadReport report;
    std::uint64_t fieldStart = ar.Offset();
    // Every read notes where its field starts, so that damage is named there.
    auto at = [&]() {
        // The result is always true, so that the call can stand before a read in an && chain.
        fieldStart = ar.Offset();
        return true;
    };
    auto stop = [&]() -> ReadReport& {
        // Also used for the successful return, where the offset is the end of the last field.
        report.offset = fieldStart;
        report.error = ar.LastError();
        if (s.m_input < 0 || s.m_input >= PersistedSettings::kInputs)
            s.m_input = 0;
        return report;
    };

    // A value outside its field's range is damage: the field and those
    // after it keep their defaults.
    auto outOfRange = [&](const char* name, std::int32_t value) -> ReadReport& {
        report.error = std::string(name) + " " + std::to_string(value) + " is out of range";
        report.offset = fieldStart;
        return report;
    };

    // fieldStart is still the start of the stream here, so a version that cannot be read is
    // reported at that offset.
    if (!ar.ReadI32(report.version))
        return stop();
    if (report.version < 1 || report.version > kVersion) {
        report.error = "version " + std::to_string(report.version) + " is not a settings version (1 to " +
            std::to_string(kVersion) + ")";
        return report;
    }
    // This is the stored order, which Write has to follow.
    std::int32_t* ints[] = {&s.m_boxMetric[0],  &s.m_boxMetric[1],  &s.m_boxMetric[2], &s.m_lineMetric[0],
                            &s.m_lineMetric[1], &s.m_lineMetric[2], &s.m_bigBoxChoice, &s.m_octaveCumulative,
                            &s.m_lnPercent[0],  &s.m_lnPercent[1],  &s.m_lnPercent[2], &s.m_lnPercent[3],
                            &s.m_lnPercent[4],  &s.m_input};
    static_assert(std::size(ints) == std::size(kIntRanges));
    for (std::size_t i = 0; i < std::size(ints); ++i) {
        // Read into a local first, so that a failed or out-of-range value never reaches the
        // settings and the field keeps its default.
        std::int32_t value = 0;
        if (!(at() && ar.ReadI32(value)))
            return stop();
        if (value < kIntRanges[i].low || value > kIntRanges[i].high)
            return outOfRange(kIntRanges[i].name, value);
        *ints[i] = value;
    }
    // Later versions only add fields: version 2 the two names, version 3 the eighth constant,
    // version 4 the data path. What an older file lacks keeps its default and is no damage.
    int constants = report.version >= 3 ? 8 : 7;
    // The count goes up only after a successful read: if the fourth constant fails, constantsRead
    // stays 3 and TakeUsableConstants replaces that one and all after it.
    for (int i = 0; i < constants; ++i, ++report.constantsRead)
        if (!(at() && ar.ReadF64(s.m_calibration[i])))
            return stop();
    // at() is called before each string, so the offset shows which of the two names failed.
    if (report.version >= 2 && !(at() && ar.ReadString(s.m_jobName) && at() && ar.ReadString(s.m_areaName)))
        return stop();
    if (report.version >= 4 && !(at() && ar.ReadString(s.m_dataPath)))
        return stop();
    report.complete = true;
    at();
    return stop();
}

void Write(CArchive& ar, const PersistedSettings& s)
{
    // All fields are written whatever version was loaded, so saving brings an older file up to the
    // current layout.
    ar.WriteI32(kVersion);
    for (auto v : s.m_boxMetric)
        ar.WriteI32(v);
    for (auto v : s.m_lineMetric)
        ar.WriteI32(v);
    ar.WriteI32(s.m_bigBoxChoice);
    ar.WriteI32(s.m_octaveCumulative);
    for (auto v : s.m_lnPercent)
        ar.WriteI32(v);
    ar.WriteI32(s.m_input);
    for (double c : s.m_calibration)
        ar.WriteF64(c);
    ar.WriteString(s.m_jobName);
    ar.WriteString(s.m_areaName);
    ar.WriteString(s.m_dataPath);
}

LoadResult Load(PersistedSettings& s, const std::string& programDirectory, ReadReport* report)
{
    CFile file;
    ReadReport r;
    LoadResult result = LoadResult::defaults;
    if (!file.Open(programDirectory + kFileName, CFile::modeRead)) {
        r.constantsFileRefused = ApplyDefaults(s, programDirectory);
    } else {
        CArchive ar(file, CArchive::load);
        r = Read(ar, s, programDirectory);
        // TakeUsableConstants stands on the left so that it runs for incomplete files too; behind
        // r.complete it would be skipped there, and gaps would not be filled from the constants
        // file.
        result = TakeUsableConstants(s, r) && r.complete ? LoadResult::loaded : LoadResult::damaged;
    }
    if (report)
        *report = r;
    return result;
}

std::string DamageMessage(const std::string& programDirectory, const ReadReport& report)
{
    // Load calls a complete file damaged only for an unusable constant, hence the first text. The
    // first field after the version starts at offset 4, so a failure in any later field gives the
    // third text with its offset.
    std::string what = report.complete ? "it holds calibration constants that are not numbers"
        : report.offset == 0           ? "it holds no settings"
                                       : "it ends early or is damaged at offset " + std::to_string(report.offset);
    return "The settings file " + programDirectory + kFileName + " is damaged: " + what +
        ". What could not be read is set as at a first start.";
}

bool Save(const PersistedSettings& s, const std::string& programDirectory, std::string& error)
{
    const std::string path = programDirectory + kFileName;
    const std::string temporary = path + ".new";
    bool ok;
    {
        CFile file;
        if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite)) {
            error = file.LastError();
            return false;
        }
        CArchive ar(file, CArchive::store);
        Write(ar, s);
        // The archive is closed before the file is flushed and closed, so that everything written
        // through it has reached the file by then.
        ok = ar.Close();
        if (!ok)
            error = ar.LastError();
        if (ok && !(file.Flush() && file.Close())) {
            ok = false;
            error = file.LastError();
        }
    }
    // Runs after the block has ended, when archive and file are both gone. Until the rename
    // succeeds, the previous settings file is untouched.
    if (ok)
        ok = CFile::Rename(temporary, path, &error);
    if (!ok)
        CFile::Remove(temporary);
    return ok;
}

}  // namespace settingsfile
