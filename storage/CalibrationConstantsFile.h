#pragma once

#include <string>
#include <string_view>

// "\My Documents\JX7v1.cfg": calibration constants for six inputs, read
// only at a start without a settings file.
namespace calibrationconstants {

inline constexpr const char* kPath = "\\My Documents\\JX7v1.cfg";
inline constexpr const char* kMarker = "Calibrations: ";
// The jacket's microphone constants read 0.7 dB low against the meter.
inline constexpr double kOffset = 0.7;

// Replaces the entries of inputs 0 to 5 that the file supplies; without
// a file or marker nothing changes. Numbers after the sixth are not used,
// and a number that is not a usable constant (NaN, an infinity, out of
// range) leaves its input as it was. Returns how many were refused.
int Read(double calibration[8]);
// The same for the file's text; it ends at its first NUL, as the text read
// from the file does.
int Parse(std::string_view text, double calibration[8]);
// What the user is told, once, of constants the file held but could not give.
std::string RefusalMessage(int refused);

}  // namespace calibrationconstants
