#pragma once

#include <array>
#include <cstdint>

// The display range table: the level axis of the charts and level bars and
// the jacket gain that goes with it. The Up and Down keys step through the
// rows; the row in use lives for the program run and is not stored.
struct DisplayRangeRow {
    float low;          // dB
    float high;         // dB
    std::int32_t gain;  // given to both channels, and taken off the calibration offset in dB
};

namespace displayrange {

inline constexpr std::array<DisplayRangeRow, 4> kRows{{
    {5.0f, 95.0f, 28},
    {20.0f, 110.0f, 20},
    {35.0f, 125.0f, 0},
    {65.0f, 155.0f, 0},
}};
inline constexpr int kStartIndex = 2;

}  // namespace displayrange
