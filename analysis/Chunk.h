#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class CLevelAnalyzer;
struct IntervalRecord;

// One 100 ms chunk of 4410 samples: ten analyzer blocks and one record.
inline constexpr int kChunkSamples = 4410;
inline constexpr int kBlocksPerChunk = 10;
// The floor of the meter's histogram of recorded intervals' levels, dB: the
// low end of the lowest display range, so that the histogram spans all four
// ranges (5 to 155 dB).
inline constexpr float kHistogramBase = 5.0f;
// A histogram floor for one calibration: the A-weighted level of digital
// silence at that offset, rounded down to 0.1 dB. The histogram's span then
// reaches beyond a full-scale signal's level.
float HistogramBaseFor(float calibration);

// Overload of one chunk, from its largest sample magnitude M (the
// magnitude of -32768 is 32768): over when M > 31000.
inline constexpr int kOverloadAbove = 31000;

// Ten blocks into the analyzer, then the interval finished into record;
// afterBlock, when given, sees the analyzer after each block.
void AnalyseChunk(CLevelAnalyzer& analyzer, const std::int16_t* samples, IntervalRecord& record,
                  const std::function<void(const CLevelAnalyzer&)>& afterBlock = {});

int LargestMagnitude(const std::int16_t* samples, std::size_t count);
// Sets record.over from the samples and record.under from the analyzer
// that finished the record (below its linear operating range); leaves them
// 0 in between.
void SetRangeFlags(IntervalRecord& record, const CLevelAnalyzer& analyzer, const std::int16_t* samples,
                   std::size_t count);
