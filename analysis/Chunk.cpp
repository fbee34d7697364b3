#include "analysis/Chunk.h"

#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"

static_assert(kBlocksPerChunk * CLevelAnalyzer::kBlockSamples == kChunkSamples);

void AnalyseChunk(CLevelAnalyzer& analyzer, const std::int16_t* samples, IntervalRecord& record)
{
    for (int b = 0; b < kBlocksPerChunk; ++b)
        analyzer.ProcessBlock(samples + b * CLevelAnalyzer::kBlockSamples);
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

void SetRangeFlags(IntervalRecord& record, const std::int16_t* samples, std::size_t count)
{
    int m = LargestMagnitude(samples, count);
    if (m > kOverloadAbove)
        record.over = 1;
    if (m <= kUnderloadAtMost)
        record.under = 1;
}
