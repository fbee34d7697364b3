// One tick of the meter's view with the real application, frame and pages,
// as while a test runs: two new intervals taken, written to the data file,
// appended to a full strip-chart history, the current page updated and
// painted (and whatever paint it left pending). The 50 ms pause the tick
// begins with is not counted (goal: under 5 ms on top of it). Argument:
// the page shown, 0 Main (strip chart), 1 Octave Leq (bar chart), 2 Ln.

#include "analysis/Chunk.h"
#include "app/CTVKApp.h"
#include "app/CTVKView.h"
#include "display/CMainPage.h"
#include "meter/AcquisitionLoop.h"
#include "platform/afx/CFrameWnd.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"
#include "res/tables/TvkResources.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

void Drain()
{
    while (::PumpWaitingMessage() == 1) {}
}

void BM_ViewTick(benchmark::State& state)
{
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("tvk-tick-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    DeviceFileSystem::SetRoot(root);
    ResourceTables::SetCurrent(&TvkResourceTables());
    WindowManager::Get().SetInputQueue(UiMessageQueue::ForThisThread());
    WindowManager::Get().SetBackend(nullptr);
    {
        auto app = std::make_unique<CTVKApp>();
        app->InitApplication();
        app->InitInstance();
        Drain();
        auto* view = dynamic_cast<CTVKView*>(dynamic_cast<CFrameWnd*>(AfxGetMainWnd())->GetActiveView());
        view->KillTimer(CTVKView::kTimerId);
        const int tabs[] = {29, 141, 350};  // Main, Octave Leq, Ln
        for (auto kind : {InputEvent::Kind::StylusDown, InputEvent::Kind::StylusUp}) {
            InputEvent e;
            e.kind = kind;
            e.pt = {tabs[state.range(0)], 567};
            WindowManager::Get().PostInput(e);
        }
        Drain();

        std::int16_t chunk[kChunkSamples];
        for (int i = 0; i < kChunkSamples; ++i)
            chunk[i] = std::int16_t(3000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
        app->m_running.store(1);
        auto record = [&] {
            std::copy(chunk, chunk + kChunkSamples, app->m_samples);
            acquisition::RecordChunk(*app, app->m_runGeneration.load());
        };
        // A full history to scroll.
        for (int i = 0; i < 940; ++i)
            record();
        view->Tick();
        Drain();
        for (auto _ : state) {
            state.PauseTiming();
            record();
            record();
            state.ResumeTiming();
            auto t0 = std::chrono::steady_clock::now();
            view->Tick();
            Drain();
            double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            state.SetIterationTime(seconds - CTVKView::kTickSleepMs / 1000.0);
        }
        app->m_running.store(0);
        AfxGetMainWnd()->DestroyWindow();
        Drain();
        app->ExitInstance();
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_ViewTick)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
