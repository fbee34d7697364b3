#pragma once

#include <cstddef>
#include <cstdint>

class CLevelAnalyzer;
struct IntervalRecord;

// One 100 ms chunk of 4410 samples: ten analyzer blocks and one record.
inline constexpr int kChunkSamples = 4410;
inline constexpr int kBlocksPerChunk = 10;
// The floor of the histogram that recorded intervals' levels go to, dB.
inline constexpr float kHistogramBase = 35.0f;

// Overload and underload of one chunk, from its largest sample magnitude M
// (the magnitude of -32768 is 32768).
inline constexpr int kOverloadAbove = 31000;  // over when M > 31000
inline constexpr int kUnderloadAtMost = 10;   // under when M <= 10

// Ten blocks into the analyzer, then the interval finished into record.
void AnalyseChunk(CLevelAnalyzer& analyzer, const std::int16_t* samples, IntervalRecord& record);

int LargestMagnitude(const std::int16_t* samples, std::size_t count);
// Sets record.over and record.under; leaves them 0 in between.
void SetRangeFlags(IntervalRecord& record, const std::int16_t* samples, std::size_t count);
