#pragma once

#include "storage/CalibrationRecord.h"

#include <optional>
#include <string>

class CTVKApp;

// A check of the selected input against an acoustic calibrator: the newest
// second of readings, steady, against the calibrator's level, without
// changing the constant. It is appended to the calibration record and, as
// the check before or after the tests of the current measurement, kept in
// the data file's sidecar until Save As takes it along.
namespace calibratorcheck {

enum class Role { none, before, after };

struct Request {
    double calibratorDb = 94.0;
    std::optional<double> backgroundDb;
    Role role = Role::none;
};

// On the user-interface thread, which owns the settings. The entry made, or
// nothing with the reason for the user.
std::optional<CalibrationEntry> Run(CTVKApp& app, const Request& request, std::string& error);

// Appends the dialog's calibrations to the record; false with the message
// when it cannot be written.
bool RecordCalibrations(const std::vector<CalibrationEntry>& entries, std::string& error);

}  // namespace calibratorcheck
