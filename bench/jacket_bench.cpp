// The jacket stand-in's speed: samples per second in fast pace for each
// scene (goal: 200 times real time), and in realtime pace the CPU it uses
// (goal: under 1 % of a core) and how far the delivered samples drift from
// the clock. The realtime run lasts TVK_JACKET_SECONDS (default 10).
#include "jacket/Jacket.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/DriverHandle.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kScenes[] = {"scene:quiet", "scene:office", "scene:street", "scene:factory"};

struct Rig {
    std::unique_ptr<Jacket> jacket;
    DriverHandle handle;

    Rig(const std::string& source, Jacket::Pace pace)
    {
        JacketOptions options;
        options.source = source;
        options.pace = pace;
        std::string error;
        jacket = Jacket::Create(options, error);
        jacket->Attach();
        handle = DriverHandle::Open("KDX1:", DriverHandle::kRead, 0, DriverHandle::kOpenExisting);
        for (std::uint16_t word : {0x040F, 0x060F, 0x01C3, 0x03C3, 0x0800, 0x0A00, 0x0DFE, 0x0E0A, 0x1020, 0x120F,
                                   0x1583, 0x1600, 0x187C, 0x1A00, 0x1C32})
            Write(1, word);
        Write(5, 1);  // position 5: routing select, the microphone socket
        std::uint8_t format[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0x3A, 0x11, 0, 0};  // mono, A, 4410 frames
        std::uint32_t returned = 0;
        handle.IoControl(0x80002800, format, 12, nullptr, 0, &returned);
    }
    void Write(std::uint32_t position, std::uint16_t value)
    {
        std::uint8_t in[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
        std::uint32_t returned = 0;
        handle.IoControl(0x80002400 + 4 * position, in, 2, nullptr, 0, &returned);
    }
    bool Read(std::vector<std::int16_t>& samples)
    {
        std::uint32_t returned = 0;
        return handle.IoControl(0x80002808, samples.data(), 8820, nullptr, 0, &returned);
    }
};

void BM_JacketFastRead(benchmark::State& state)
{
    Rig rig(kScenes[state.range(0)], Jacket::Pace::Fast);
    std::vector<std::int16_t> samples(4410);
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.Read(samples));
    state.SetItemsProcessed(state.iterations() * 4410);
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 4410 / 44100.0, benchmark::Counter::kIsRate);
    state.SetLabel(kScenes[state.range(0)]);
}
BENCHMARK(BM_JacketFastRead)->DenseRange(0, 3);

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_JacketRealtime(benchmark::State& state)
{
    const char* env = std::getenv("TVK_JACKET_SECONDS");
    double seconds = env ? std::atof(env) : 10.0;
    for (auto _ : state) {
        Rig rig("scene:street", Jacket::Pace::Realtime);
        std::vector<std::int16_t> samples(4410);
        double cpu0 = CpuSeconds();
        std::int64_t t0 = Clock::NowUs();
        std::int64_t frames = 0;
        double worstDrift = 0.0;
        while (Clock::NowUs() - t0 < static_cast<std::int64_t>(seconds * 1e6)) {
            rig.Read(samples);
            frames += 4410;
            // Samples delivered minus clock elapsed, in ms; a read returns
            // once its samples exist, so this sits just below zero.
            double drift = static_cast<double>(frames) / 44.1 - static_cast<double>(Clock::NowUs() - t0) / 1000.0;
            worstDrift = std::max(worstDrift, std::abs(drift));
        }
        double elapsed = static_cast<double>(Clock::NowUs() - t0) / 1e6;
        state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / elapsed;
        state.counters["drift_ms"] = static_cast<double>(frames) / 44.1 - elapsed * 1000.0;
        state.counters["worst_drift_ms"] = worstDrift;
        state.counters["seconds"] = elapsed;
    }
}
BENCHMARK(BM_JacketRealtime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
