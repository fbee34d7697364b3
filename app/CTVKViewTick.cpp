/*
 * Each timer message runs one tick, which takes the waiting interval records while a run is on,
 * refreshes the current page and repaints. A detached chain goes oldest first to the data file,
 * then to an optional callback, and last into the chart history, after which the older records are
 * freed. The history step also raises the over and under flags, which the tick turns into lit
 * arrows. Clearing a run empties the history and puts the arrows out.
 */
#include "app/CTVKView.h"

#include "app/CTVKApp.h"
#include "display/CMeterPage.h"
#include "platform/kernel/Thread.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinStripChart.h"

#include <algorithm>

// ---- The timer.

void CTVKView::OnTimer(UINT_PTR id)
{
    Default();
    if (id == kTimerId)
        Tick();
}

void CTVKView::Tick()
{
    if (m_busy == 1)
        return;
    // A nested call that arrives before this tick ends returns at the check above, so a chain is
    // not handled inside the handling of another.
    m_busy = 1;
    Thread::Sleep(kTickSleepMs);
    CTVKApp& app = TheApp();
    if (app.m_running.load() == 1)
        TakeIntervals();
    if (m_currentPage)
        m_currentPage->Update();
    // Latched: only the arrows' own taps and a cleared run put them out.
    if (app.m_overSeen == 1)
        LightOverIndicators(true);
    if (app.m_underSeen == 1)
        LightUnderIndicators(true);
    Invalidate(FALSE);
    UpdateWindow();
    m_busy = 0;
}

void CTVKView::TakeIntervals()
{
    CTVKApp& app = TheApp();
    IntervalRecord* newest = app.TakeIntervals();
    app.m_overSeen = 0;
    app.m_underSeen = 0;
    if (!newest)
        return;
    app.KeepNewest(newest);
    IntervalRecord* oldest = newest;
    // next leads to older records and prev to newer ones, so the walks below start from this end
    // to go in order of time.
    while (oldest->next)
        oldest = oldest->next;
    // The data file tells each failure once, however many records it fails.
    std::string error;
    int taken = 0;
    for (IntervalRecord* r = oldest; r; r = r->prev) {
        if (!m_dataFile.WriteInterval(*r, error))
            Tell("Data File", error);
        ++taken;
    }
    if (app.m_intervalTaken) {
        // Each record comes with the number of newer ones behind it: of three, the oldest gets 2
        // and the newest 0.
        for (IntervalRecord* r = oldest; r; r = r->prev)
            app.m_intervalTaken(*r, --taken);
    }
    for (IntervalRecord* r = oldest; r;) {
        // Read before the delete, which takes the link with it.
        IntervalRecord* newer = r->prev;
        AppendToHistory(*r);
        if (r != newest)
            delete r;
        r = newer;
    }
    // The newest is all that is kept of the chain.
    newest->next = nullptr;
    if (m_stripChart) {
        m_stripChart->chart.SetData(app.m_chartValues, app.m_chartCount, app.m_chartBase, kSecondsPerPoint);
        m_stripChart->chart.Invalidate(TRUE);
    }
}

void CTVKView::AppendToHistory(const IntervalRecord& r)
{
    CTVKApp& app = TheApp();
    if (r.over == 1)
        app.m_overSeen = 1;
    if (r.under == 1)
        app.m_underSeen = 1;
    app.m_chartValues[app.m_chartCount] = r.levelZ.eqs;
    ++app.m_chartCount;
    // The new value is stored before this test, so the array needs room for kChartLimit + 1
    // values. The base grows by the number dropped, which keeps index 0 at point m_chartBase of
    // the run.
    if (app.m_chartCount > kChartLimit) {
        app.m_chartBase += kChartShift;
        app.m_chartCount -= kChartShift;
        std::copy(app.m_chartValues + kChartShift, app.m_chartValues + kChartShift + app.m_chartCount,
                  app.m_chartValues);
        if (m_stripChart)
            m_stripChart->chart.ShiftMarkers(kChartShift);
    }
}

void CTVKView::ClearRun()
{
    CTVKApp& app = TheApp();
    app.m_chartCount = 0;
    app.m_chartBase = 0;
    app.m_overSeen = 0;
    app.m_underSeen = 0;
    if (m_stripChart)
        m_stripChart->chart.ResetChart(true);
    // Analyzer, histogram and the intervals not yet taken, in one step
    // against the acquisition thread.
    app.RestartRun();
    m_clockedTest = 0;
    LightOverIndicators(false);
    LightUnderIndicators(false);
}

void CTVKView::LightOverIndicators(bool lit)
{
    for (CMeterPage* p : Pages()) {
        if (CSkinButton* b = p->OverArrow())
            b->SetLit(lit);
    }
}

void CTVKView::LightUnderIndicators(bool lit)
{
    for (CMeterPage* p : Pages()) {
        if (CSkinButton* b = p->UnderArrow())
            b->SetLit(lit);
    }
}
