#pragma once

#include <optional>
#include <span>
#include <string>

// What a reading of an acoustic calibrator must be to be calibrated or
// checked against: a calibrator of 80 to 130 dB (94, 104 and 114 dB are
// the usual ones), and intervals that agree within kMostSpread.
namespace calibratorrule {

inline constexpr double kLowest = 80.0;
inline constexpr double kHighest = 130.0;
inline constexpr double kMostSpread = 0.1;

// False, with the reason, for a level no calibrator gives.
bool IsCalibratorLevel(double db, std::string& error);

// The mean (energy) level of the intervals, or nothing with the reason when
// there are none or they spread more than kMostSpread: the calibrator is not
// on the microphone, or is not steady yet.
std::optional<double> SteadyLevel(std::span<const float> levels, std::string& error);

}  // namespace calibratorrule
