// The history of a week of 100 ms intervals: appending them, its memory,
// and reading it back as a chart's columns at three zooms, against one
// plain pass over the same intervals.
#include "analysis/HistoryIndex.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Times CHistoryIndex against a plain baseline on one synthetic week. Interval makes each record
// from its number alone, so the index and the baseline's arrays are filled with the same levels.
// The add benchmark builds an index of its own, while the column and spectrum benchmarks share the
// one Week keeps, fetched before their timed loops. The length is 10 intervals a second times
// 86400 seconds times 7 days, 6,048,000 in all.
constexpr std::int64_t kWeek = 7 * 864000;

IntervalRecord Interval(std::int64_t i)
{
    IntervalRecord r{};
    // 7919 shares no factor with 3000, so the level takes each hundredth from 50.00 to 79.99 once
    // before it repeats; interval 1 gives 1919, or 69.19. The products outgrow 32 bits within the
    // week, so the index must stay 64-bit.
    r.levelA.F = 50.0f + static_cast<float>((i * 7919) % 3000) / 100.0f;
    r.levelA.eqs = 45.0f + static_cast<float>((i * 104729) % 3000) / 100.0f;
    for (int k = 0; k < kBandCount; ++k)
        r.bandEqs[k] = 30.0f + static_cast<float>((i + k) % 400) / 10.0f;
    return r;
}

const CHistoryIndex& Week()
{
    static const std::unique_ptr<CHistoryIndex> week = [] {
        auto h = std::make_unique<CHistoryIndex>();
        for (std::int64_t i = 0; i < kWeek; ++i)
            h->Add(Interval(i));
        return h;
    }();
    return *week;
}

void BM_HistoryAddAWeek(benchmark::State& state)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        CHistoryIndex h;
        for (std::int64_t i = 0; i < kWeek; ++i)
            h.Add(Interval(i));
        // Taken while the full index is still alive; its destructor also runs inside the timed
        // iteration.
        bytes = h.Bytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kWeek);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["bytes/interval"] = static_cast<double>(bytes) / static_cast<double>(kWeek);
}
BENCHMARK(BM_HistoryAddAWeek)->Unit(benchmark::kMillisecond)->Iterations(1);

// Columns over [0, seconds) of the week.
void BM_HistoryColumns(benchmark::State& state)
{
    const CHistoryIndex& h = Week();
    const auto seconds = static_cast<double>(state.range(0));
    const auto columns = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(h.Columns(0, seconds, columns));
    // At ten intervals a second, a week over 1000 columns puts 6048 in each, and ten seconds over
    // 100 columns puts one.
    state.counters["intervals/column"] = seconds * 10 / columns;
}
BENCHMARK(BM_HistoryColumns)
    ->Args({7 * 86400, 1000})
    ->Args({86400, 1000})
    ->Args({3600, 600})
    ->Args({10, 100})
    ->Unit(benchmark::kMicrosecond);

// The same week reduced plainly, interval by interval, for comparison.
void BM_PlainReductionOfAWeek(benchmark::State& state)
{
    // Filled before the timed loop, so that only the reduction is measured.
    std::vector<float> laf(static_cast<std::size_t>(kWeek)), leq(static_cast<std::size_t>(kWeek));
    for (std::int64_t i = 0; i < kWeek; ++i) {
        const IntervalRecord r = Interval(i);
        laf[static_cast<std::size_t>(i)] = r.levelA.F;
        leq[static_cast<std::size_t>(i)] = r.levelA.eqs;
    }
    // 6048 intervals with no remainder, so the 1000 columns cover the whole week.
    constexpr std::int64_t kPer = kWeek / 1000;
    for (auto _ : state) {
        float sink = 0;
        for (std::int64_t c = 0; c < 1000; ++c) {
            float lo = laf[static_cast<std::size_t>(c * kPer)], hi = lo;
            double energy = 0;
            for (std::int64_t i = c * kPer; i < (c + 1) * kPer; ++i) {
                lo = std::min(lo, laf[static_cast<std::size_t>(i)]);
                hi = std::max(hi, laf[static_cast<std::size_t>(i)]);
                // Decibel levels are summed as energy: 70 adds 10^7, 60 only 10^6.
                energy += std::pow(10.0, leq[static_cast<std::size_t>(i)] / 10.0);
            }
            sink += lo + hi + static_cast<float>(energy);
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_PlainReductionOfAWeek)->Unit(benchmark::kMillisecond);

void BM_HistorySpectrumOfAWeek(benchmark::State& state)
{
    const CHistoryIndex& h = Week();
    for (auto _ : state)
        benchmark::DoNotOptimize(h.Spectrum(0.5, 7 * 86400.0 - 0.5));
}
BENCHMARK(BM_HistorySpectrumOfAWeek)->Unit(benchmark::kMicrosecond);

}  // namespace
