// One row of tvk7-analyze's table, formatted as --csv writes it: to set
// beside BM_AnalyzerChunk, the analysis of the same 100 ms. The levels vary
// from row to row as a recording's do, with their nine digits.
#include "analysis/IntervalMaxima.h"
#include "analysis/IntervalRecord.h"
#include "formats/IntervalCsv.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

std::vector<IntervalRecord> MakeRecords()
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> level(35.0f, 125.0f);
    std::vector<IntervalRecord> records(256);
    for (IntervalRecord& r : records) {
        r = IntervalRecord{};
        for (LevelGroup* g : {&r.levelA, &r.levelC, &r.levelZ})
            *g = {level(rng), level(rng), level(rng), level(rng), level(rng), level(rng), level(rng)};
        r.avgLevel = level(rng);
        r.dose = level(rng) / 7.0f;
        r.projectedDose = level(rng) * 31.0f;
        r.exposure = level(rng) / 1e4f;
        for (float* array : {r.bandFast, r.bandSlow, r.bandEq, r.bandEqs})
            for (int k = 0; k < kBandCount; ++k)
                array[k] = level(rng);
    }
    return records;
}

void BM_IntervalCsvRow(benchmark::State& state)
{
    static const std::vector<IntervalRecord> records = MakeRecords();
    const IntervalMaxima maxima{101.25f, 99.5f, 61.125f, 112.0f, 113.5f};
    std::size_t bytes = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const IntervalRecord& r = records[static_cast<std::size_t>(n) % records.size()];
        bytes += formats::IntervalCsvRow(++n, r, maxima).size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_IntervalCsvRow)->Unit(benchmark::kMicrosecond);

}  // namespace
