// The acquisition loop with the jacket stand-in at its real pace, in monitor
// and in recording mode, with a consumer taking the interval list every
// 200 ms as the view does: the CPU the meter's measuring path uses (goal:
// under 2 % of a core). Each run lasts TVK_ACQ_SECONDS (default 10).
#include "device/CKDXJacket.h"
#include "jacket/Jacket.h"
#include "meter/AcquisitionLoop.h"
#include "meter/MeterCore.h"
#include "platform/kernel/Thread.h"
#include "storage/PersistedSettings.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

namespace {

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
        static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void BM_AcquisitionRealtime(benchmark::State& state)
{
    const bool recording = state.range(0) == 1;
    const char* env = std::getenv("TVK_ACQ_SECONDS");
    const int seconds = env ? std::atoi(env) : 10;
    for (auto _ : state) {
        std::string error;
        auto jacket = Jacket::Create(JacketOptions{}, error);
        jacket->Attach();
        CKDXJacket device;
        CMeterCore core;
        core.m_running.store(recording ? 1 : 0);
        PersistedSettings settings;
        Thread loop = Thread::Start([&] { return acquisition::Run(device, core, settings); });
        Thread::Sleep(2500);  // past the priming
        double cpu0 = CpuSeconds();
        auto wall0 = std::chrono::steady_clock::now();
        long records = 0;
        for (int tick = 0; tick < seconds * 5; ++tick) {
            Thread::Sleep(200);
            IntervalRecord* list = core.TakeIntervals();
            for (auto* r = list; r; r = r->next)
                ++records;
            CMeterCore::FreeIntervals(list);
        }
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        state.counters["cpu_percent"] = 100.0 * (CpuSeconds() - cpu0) / wall;
        state.counters["records_per_s"] = static_cast<double>(records) / wall;
        core.m_stopRequest.store(1);
        while (core.m_stopRequest.load() != 0)
            Thread::Sleep(10);
    }
}
BENCHMARK(BM_AcquisitionRealtime)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
