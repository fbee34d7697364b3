#pragma once

// "\My Documents\JX7v1.cfg": calibration constants for six inputs, read
// only at a start without a settings file.
namespace calibrationconstants {

inline constexpr const char* kPath = "\\My Documents\\JX7v1.cfg";
inline constexpr const char* kMarker = "Calibrations: ";
// The jacket's microphone constants read 0.7 dB low against the meter.
inline constexpr double kOffset = 0.7;

// Replaces the entries of inputs 0 to 5 that the file supplies; without
// a file or marker nothing changes. Numbers after the sixth are not used.
void Read(double calibration[8]);

}  // namespace calibrationconstants
