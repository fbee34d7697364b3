#pragma once

// The meter application in the test's own process: the real application,
// frame, view and pages on the window-system stand-in, with the device
// root in a temporary folder. The view's timer is stopped, so that a test
// makes each tick itself; records are made from the test's own chunks by
// the acquisition loop's recording step.

#include "analysis/Chunk.h"
#include "app/CTVKApp.h"
#include "app/CTVKView.h"
#include "display/CMainPage.h"
#include "jacket/Jacket.h"
#include "meter/AcquisitionLoop.h"
#include "platform/afx/CFrameWnd.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "platform/gdi/BitmapResourceTable.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellMetrics.h"
#include "res/tables/TvkResources.h"
#include "skin/CSkinWidget.h"
#include "storage/MeasurementReader.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiTest.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

class MeterApp : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(DeviceFileSystem::SetRoot(m_dir.path() / "root"));
        std::filesystem::create_directories(m_dir.path() / "root" / "Program Files" / "TVK-7");
        std::filesystem::create_directories(m_dir.path() / "root" / "My Documents");
        m_previousTables = ResourceTables::SetCurrent(&TvkResourceTables());
        m_previousBitmaps = BitmapResourceTable::Current();
    }
    void TearDown() override
    {
        Quit();
        m_jacket.reset();
        ResourceTables::SetCurrent(m_previousTables);
        BitmapResourceTable::SetCurrent(m_previousBitmaps);
        UiTest::TearDown();
    }

    // Plugs in the jacket stand-in before the start; "" leaves it out.
    void PlugIn(const std::string& source, Jacket::Pace pace = Jacket::Pace::Realtime)
    {
        JacketOptions options;
        options.source = source;
        options.pace = pace;
        options.tracePath = TracePath().string();
        std::string error;
        m_jacket = Jacket::Create(options, error);
        ASSERT_TRUE(m_jacket) << error;
        ASSERT_TRUE(m_jacket->Attach(&error)) << error;
    }
    // Starts the program: settings, frame, view with its pages, the
    // acquisition thread.
    void Launch()
    {
        m_app = std::make_unique<CTVKApp>();
        ASSERT_TRUE(m_app->InitApplication());
        ASSERT_TRUE(m_app->InitInstance());
        PumpPending();
        ASSERT_NE(ViewPtr(), nullptr);
        ViewPtr()->KillTimer(CTVKView::kTimerId);
    }
    // Ends it as Exit does: the main window closes, then the application's
    // shut-down.
    void Quit()
    {
        if (!m_app)
            return;
        if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
            main->DestroyWindow();
        PumpPending();
        m_app->ExitInstance();
        m_app.reset();
    }

    CTVKApp& App() { return *m_app; }
    CTVKView* ViewPtr() const
    {
        auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
        return frame ? dynamic_cast<CTVKView*>(frame->GetActiveView()) : nullptr;
    }
    CTVKView& View() { return *ViewPtr(); }

    // One view tick, then whatever it left to paint.
    void Tick()
    {
        View().Tick();
        PumpPending();
    }
    // A stylus tap at view coordinates.
    void TapView(int x, int y) { Tap(x + shell::kClientArea.left, y + shell::kClientArea.top); }
    void TapWidget(CSkinPage* page, int id)
    {
        CSkinWidget* w = page->Find(id);
        ASSERT_NE(w, nullptr) << "no widget " << id;
        const CPoint c = w->rect.CenterPoint();
        TapView(c.x, c.y);
    }

    // Records one interval of the chunk as the loop does while a test runs.
    bool Record(const std::int16_t* chunk)
    {
        std::copy(chunk, chunk + kChunkSamples, App().m_samples);
        return acquisition::RecordChunk(App(), App().m_runGeneration.load());
    }
    // A chunk of a sine of `amplitude` counts at `hz`, with its largest
    // magnitude exactly `peak` when peak is not 0.
    static std::vector<std::int16_t> Sine(double hz, double amplitude, int peak = 0)
    {
        std::vector<std::int16_t> s(kChunkSamples);
        for (int i = 0; i < kChunkSamples; ++i)
            s[std::size_t(i)] = std::int16_t(std::lround(amplitude * std::sin(2.0 * M_PI * hz * i / 44100.0)));
        if (peak)
            s[100] = std::int16_t(peak);
        return s;
    }

    // The view's client area of the screen: the pages, without the title
    // and menu bars.
    static Surface ClientShot()
    {
        const CRect r = shell::kClientArea;
        Surface s(r.Width(), r.Height());
        for (int y = 0; y < r.Height(); ++y) {
            for (int x = 0; x < r.Width(); ++x)
                s.Set(x, y, ScreenAt(r.left + x, r.top + y));
        }
        return s;
    }

    std::filesystem::path ProgramFile(const char* name) const
    {
        return m_dir.path() / "root" / "Program Files" / "TVK-7" / name;
    }
    std::filesystem::path TracePath() const { return m_dir.path() / "trace.txt"; }
    // The data file as it stands once the program has ended.
    MeasurementFile DataFileAfterQuit()
    {
        Quit();
        CFile file;
        EXPECT_TRUE(file.OpenHost(ProgramFile("tempdata.tvk"), CFile::modeRead));
        CArchive ar(file, CArchive::load);
        return ReadMeasurementFile(ar);
    }

    TempDir m_dir;
    std::unique_ptr<Jacket> m_jacket;
    std::unique_ptr<CTVKApp> m_app;
    const ResourceTables* m_previousTables = nullptr;
    const BitmapResourceTable* m_previousBitmaps = nullptr;
};
