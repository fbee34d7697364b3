#pragma once

#include <cstddef>
#include <cstdint>

struct IntervalRecord;

// Overload and underload of one 100 ms chunk, from its largest sample
// magnitude M (the magnitude of -32768 is 32768).
inline constexpr int kOverloadAbove = 31000;  // over when M > 31000
inline constexpr int kUnderloadAtMost = 10;   // under when M <= 10

int LargestMagnitude(const std::int16_t* samples, std::size_t count);
// Sets record.over and record.under; leaves them 0 in between.
void SetRangeFlags(IntervalRecord& record, const std::int16_t* samples, std::size_t count);
