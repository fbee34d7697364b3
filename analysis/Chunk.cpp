/*
 * Runs one chunk of samples through the level analyzer and derives what depends on the calibration
 * or the raw samples: the histogram floor and the range flags.
 */
#include "analysis/Chunk.h"

#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"

#include <cmath>

static_assert(kBlocksPerChunk * CLevelAnalyzer::kBlockSamples == kChunkSamples);

float HistogramBaseFor(float calibration)
{
    // 10·log10(0.00005) + the A correction: the lowest level of levelA.
    const double silenceA = -43.010299956639813 + static_cast<double>(1.45f);
    // floor goes downwards for negative values too. A calibration of 100 gives 58.4397, then 584
    // tenths, so 58.4 dB.
    return static_cast<float>(std::floor((static_cast<double>(calibration) + silenceA) * 10.0) / 10.0);
}

void AnalyseChunk(CLevelAnalyzer& analyzer, const std::int16_t* samples, IntervalRecord& record,
                  const std::function<void(const CLevelAnalyzer&)>& afterBlock)
{
    for (int b = 0; b < kBlocksPerChunk; ++b) {
        analyzer.ProcessBlock(samples + b * CLevelAnalyzer::kBlockSamples);
        if (afterBlock)
            afterBlock(analyzer);
    }
    analyzer.FinishInterval(record);
}

int LargestMagnitude(const std::int16_t* samples, std::size_t count)
{
    int largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int v = samples[i];
        int m = v < 0 ? -v : v;
        largest = m > largest ? m : largest;
    }
    return largest;
}

void SetRangeFlags(IntervalRecord& record, const CLevelAnalyzer& analyzer, const std::int16_t* samples,
                   std::size_t count)
{
    // Flags are only raised here: a record that arrives with one already set keeps it, so a reused
    // record needs them cleared first.
    if (LargestMagnitude(samples, count) > kOverloadAbove)
        record.over = 1;
    if (analyzer.UnderRange())
        record.under = 1;
}
