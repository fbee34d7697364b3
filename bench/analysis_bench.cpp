// The analyzer's work for one 100 ms chunk: ten blocks and the interval's
// finish, on a warm analyzer (every delay line filled, the Z path's DC block
// adapting); the chunks of the half second after a reset (lines filling, the
// DC block still holding the run's mean); and a reset, which empties the
// cascade.
#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kChunk = 10 * CLevelAnalyzer::kBlockSamples;
constexpr int kChunks = 64;

// Street-like noise: a rumbling low band under broadband noise whose level
// drifts by ±10 dB, with an occasional loud burst.
std::vector<std::int16_t> MakeNoise()
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(kChunk) * kChunks);
    std::mt19937 rng(2024);
    std::normal_distribution<float> white(0.0f, 1.0f);
    float low = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / 44100.0f;
        float gain = 1500.0f * std::pow(10.0f, 0.5f * std::sin(0.7f * t));
        if (i / kChunk % 17 == 5)
            gain *= 6.0f;
        low += 0.02f * (white(rng) - low);
        float s = gain * (0.6f * white(rng) + 4.0f * low);
        out[i] = static_cast<std::int16_t>(std::clamp(s, -32768.0f, 32767.0f));
    }
    return out;
}

void BM_AnalyzerChunk(benchmark::State& state)
{
    static const std::vector<std::int16_t> noise = MakeNoise();
    CLevelAnalyzer analyzer;
    analyzer.SetCalibration(42.8f);
    IntervalRecord record{};
    auto chunk = [&](int c) {
        const std::int16_t* x = noise.data() + static_cast<std::size_t>(c % kChunks) * kChunk;
        for (int b = 0; b < 10; ++b)
            analyzer.ProcessBlock(x + b * CLevelAnalyzer::kBlockSamples);
        analyzer.FinishInterval(record);
    };
    for (int c = 0; c < 200; ++c)  // 20 s: well past the cascade's fill
        chunk(c);
    int c = 0;
    for (auto _ : state) {
        chunk(c++);
        benchmark::DoNotOptimize(record);
    }
    // Seconds of audio per second of work.
    state.counters["x_realtime"] =
        benchmark::Counter(0.1 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AnalyzerChunk)->Unit(benchmark::kMicrosecond);

void BM_AnalyzerChunkAfterReset(benchmark::State& state)
{
    static const std::vector<std::int16_t> noise = MakeNoise();
    constexpr int kChunksAfter = 5;
    CLevelAnalyzer analyzer;
    analyzer.SetCalibration(42.8f);
    IntervalRecord record{};
    for (auto _ : state) {
        analyzer.Reset();
        for (int c = 0; c < kChunksAfter; ++c) {
            const std::int16_t* x = noise.data() + static_cast<std::size_t>(c) * kChunk;
            for (int b = 0; b < 10; ++b)
                analyzer.ProcessBlock(x + b * CLevelAnalyzer::kBlockSamples);
            analyzer.FinishInterval(record);
        }
        benchmark::DoNotOptimize(record);
    }
    // Chunks per second, the resets included.
    state.SetItemsProcessed(state.iterations() * kChunksAfter);
}
BENCHMARK(BM_AnalyzerChunkAfterReset)->Unit(benchmark::kMicrosecond);

void BM_AnalyzerReset(benchmark::State& state)
{
    static const std::vector<std::int16_t> noise = MakeNoise();
    CLevelAnalyzer analyzer;
    for (int b = 0; b < 200; ++b)
        analyzer.ProcessBlock(noise.data() + static_cast<std::size_t>(b) * CLevelAnalyzer::kBlockSamples);
    for (auto _ : state) {
        analyzer.Reset();
        benchmark::DoNotOptimize(analyzer);
    }
}
BENCHMARK(BM_AnalyzerReset)->Unit(benchmark::kMicrosecond);

}  // namespace
