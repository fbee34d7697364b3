/*
 * Makes a calibrator check from the meter's recent chunk levels and files the result. The request,
 * the jacket and the readings are tested first, and nothing is written until they all pass. The
 * entry then goes to the calibration record and, if the request names a role, into the sidecar of
 * the current data file. A separate function appends finished calibrations to the same record.
 */
#include "app/CalibratorCheck.h"

#include "analysis/CalibratorRule.h"
#include "app/CTVKApp.h"
#include "calibration/CSelectInputDlg.h"
#include "formats/CalibrationRecordJson.h"
#include "formats/MeasurementSidecarData.h"

#include <ctime>
#include <vector>

namespace calibratorcheck {

std::optional<CalibrationEntry> Run(CTVKApp& app, const Request& request, std::string& error)
{
    std::string why;
    if (!calibratorrule::IsCalibratorLevel(request.calibratorDb, why)) {
        error = "The check is not made: " + why + ".";
        return std::nullopt;
    }
    if (!app.m_device.IsPresent()) {
        error = "The check is not made: the jacket is not present.";
        return std::nullopt;
    }
    CMeterCore::ChunkLevel recent[CMeterCore::kRecentChunks];
    const int count = app.RecentChunks(recent);
    // Fewer chunks than the full array means too little has been read to judge steadiness.
    if (count < CMeterCore::kRecentChunks) {
        error = "The check is not made: the meter has not read a second of the calibrator yet; try again.";
        return std::nullopt;
    }
    std::vector<float> levels;
    for (int n = 0; n < count; ++n) {
        // One chunk out of range refuses the whole check, since its level cannot count as a
        // reading.
        if (recent[n].outOfRange) {
            error =
                "The check is not made: the reading is out of the input's range. Check the calibrator and the input.";
            return std::nullopt;
        }
        levels.push_back(recent[n].laeq);
    }
    const std::optional<double> reading = calibratorrule::SteadyLevel(levels, why);
    if (!reading) {
        error = "The check is not made: " + why + ". Hold the calibrator on the microphone and try again.";
        return std::nullopt;
    }
    CalibrationEntry entry;
    entry.kind = CalibrationEntry::Kind::check;
    entry.time = static_cast<std::int64_t>(std::time(nullptr));
    entry.input = app.m_input;
    entry.inputName = CSelectInputDlg::InputName(app.m_input);
    entry.calibratorDb = request.calibratorDb;
    entry.readingDb = *reading;
    // Both constants are the same because a check leaves the calibration unchanged.
    entry.constantBefore = entry.constantAfter = app.m_calibration[app.m_input];
    entry.backgroundDb = request.backgroundDb;
    // The record comes first, so a failure here leaves the sidecar untouched. If the sidecar fails
    // later, this entry stays in the record, and a repeated check appends another.
    if (!formats::AppendCalibrationEntry(calibrationrecord::kPath, entry, error))
        return std::nullopt;
    if (request.role == Role::none)
        return entry;
    // Into the sidecar as one edit: the events and spans beside stay; a
    // damaged sidecar is left as it is and the check is not kept there.
    const bool before = request.role == Role::before;
    // The role picks one slot and replaces what it held: a second check with Role::after
    // overwrites checks.after and leaves checks.before alone.
    if (!formats::UpdateSidecar(
            app.m_dataPath,
            [&](formats::MeasurementSidecarData& data) { (before ? data.checks.before : data.checks.after) = entry; },
            why)) {
        error = "The check is in the calibration record but not beside the measurement: " + why;
        return std::nullopt;
    }
    return entry;
}

bool RecordCalibrations(const std::vector<CalibrationEntry>& entries, std::string& error)
{
    // Stops at the first failure; entries appended before it stay in the record.
    for (const CalibrationEntry& entry : entries)
        if (!formats::AppendCalibrationEntry(calibrationrecord::kPath, entry, error))
            return false;
    return true;
}

}  // namespace calibratorcheck
