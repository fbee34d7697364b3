// The analyzer's MAC kernels at each vector level this processor has: the
// octave band filter (ns an output, 96 taps) and the half-band decimator
// (a line's run of 220 outputs, and the last lines' short runs of 3).
#include "analysis/DelayLine.h"
#include "analysis/FilterDesign.h"
#include "analysis/FirKernels.h"
#include "analysis/Simd.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Runs the two FIR kernels over a ring of fixed-seed noise, at the vector level given as the first
// benchmark argument. The taps are prepared from the filter designs before the timed loop, so the
// measured work is the kernel call. Each call returns a position that the next one starts from, so
// the calls carry on through the ring instead of repeating one window.
constexpr int kCapacity = 4096;
constexpr int kStorage = kCapacity + 1024;

std::vector<std::int16_t> Ring()
{
    std::vector<std::int16_t> r(kStorage);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 3000.0f);
    for (int i = 0; i < kCapacity; ++i)
        r[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(noise(rng));
    // The first 1024 samples are repeated past the end, so index 4096 equals index 0 and a filter
    // window that starts near the wrap can be read in one straight run.
    for (int i = kCapacity; i < kStorage; ++i)
        r[static_cast<std::size_t>(i)] = r[static_cast<std::size_t>(i - kCapacity)];
    return r;
}

simd::Level LevelOf(const benchmark::State& state) { return static_cast<simd::Level>(state.range(0)); }

void BM_BandKernel(benchmark::State& state)
{
    const simd::Level level = LevelOf(state);
    // Must come before the kernel call: instructions the processor does not have would end the
    // whole program instead of skipping one run.
    if (!simd::Supported(level)) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    state.SetLabel(simd::Name(level));
    static const std::vector<std::int16_t> ring = Ring();
    filterdesign::OctaveBandDesign d = filterdesign::DesignOctaveBand(0);
    DelayLine::BandTaps taps = DelayLine::PrepareBandTaps(d.coef, 50);
    constexpr int kOutputs = 73;
    int pos = 0;
    float energy = 0.0f;
    for (auto _ : state) {
        pos = firkernels::Band(taps.in, taps.quad, ring.data(), pos, kCapacity, kOutputs, 6, 1.0f / d.norm, energy,
                               level);
        benchmark::DoNotOptimize(energy);
    }
    // Counts outputs, not calls, so the reported rate is per filter output.
    state.SetItemsProcessed(state.iterations() * kOutputs);
}
BENCHMARK(BM_BandKernel)->ArgName("level")->DenseRange(0, 3);

void BM_HalfbandKernel(benchmark::State& state)
{
    const simd::Level level = LevelOf(state);
    const int outputs = static_cast<int>(state.range(1));
    if (!simd::Supported(level)) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    state.SetLabel(simd::Name(level));
    static const std::vector<std::int16_t> ring = Ring();
    filterdesign::HalfbandDesign d = filterdesign::DesignHalfband();
    firkernels::HalfbandTaps taps = firkernels::PrepareHalfband(d.coef);
    // Room for the longest run, 220 outputs; each call is handed the same start of the buffer.
    std::vector<std::int16_t> out(512);
    int pos = 0;
    for (auto _ : state) {
        pos = firkernels::Halfband(taps, ring.data(), pos, kCapacity, kStorage, outputs, 1.0f / d.norm, out.data(),
                                   level);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * outputs);
}
BENCHMARK(BM_HalfbandKernel)->ArgNames({"level", "outputs"})->ArgsProduct({{0, 1, 2, 3}, {3, 220}});

}  // namespace
