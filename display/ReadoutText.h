#pragma once

#include <cstdint>
#include <string>

// The texts of the screens' readouts. Values are doubles, widened from the
// stored floats where needed and never rounded in float.
namespace readout {

// One value in a printf format ("%.1lf", "%.1e", "%.1lf dB", ...).
std::string Format(const char* format, double value);
// n intervals of 100 ms as minutes (not limited to 59), seconds and tenths:
// 7263 reads 12:06.3.
std::string Elapsed(std::int32_t intervals);
// The level-bar scale label at `share` of the display range (0.85, 0.66,
// 0.5 and 0.33 from the top), worked in double precision.
std::string Scale(float low, float span, double share);
// How much of the level bar a level fills: worked in single precision,
// at most 1.0, not limited below (a negative fraction shows nothing).
double LevelBarFraction(float level, float low, float span);
// "72.4 dBAF".
std::string LiveLevel(float level);
std::string TestNumber(std::int32_t number);

}  // namespace readout
