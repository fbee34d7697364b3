// The skinned pages and their charts: a full page like the Main screen with
// every widget, the strip chart with a full history and ten markers (whole
// redraw and the scrolling update of a view tick), and a pop-up panel.

#include "charts/CStripChart.h"
#include "display/CMainPage.h"
#include "platform/gdi/BitmapResourceTable.h"
#include "platform/gdi/DC.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"
#include "res/ProgramBitmaps.h"
#include "skin/CMetricPickerPanel.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinLevelBar.h"
#include "skin/CSkinPage.h"
#include "skin/CSkinStripChart.h"
#include "skin/SkinBitmaps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kHistory = 951;  // the view keeps at most this many points

void Drain()
{
    while (::PumpWaitingMessage() == 1) {}
}

void UseProgramBitmaps()
{
    auto queue = UiMessageQueue::ForThisThread();
    WindowManager::Get().SetInputQueue(queue);
    BitmapResourceTable::SetCurrent(&ProgramBitmaps());
}

std::vector<float> History(int n)
{
    std::vector<float> v;
    for (int i = 0; i < n; ++i)
        v.push_back(62.0f + 18.0f * float(std::sin(i / 17.0)) + float((i * 29) % 7));
    return v;
}

// The Main page's settings and a full history with ten markers.
void SetUpChart(CStripChart& chart, const std::vector<float>& history)
{
    CMainPage::ApplyChartSettings(chart, 35.0, 125.0);
    for (int m = 0; m < 10; ++m) {
        chart.SetData(history.data(), kHistory - 480 + m * 45, 0, 0.1);
        chart.AddMarker((m + 1) % 10);
    }
    chart.SetData(history.data(), kHistory, 0, 0.1);
}

void NoOp(void*, int, int) {}

// A page like the Main screen: every widget at its place, in id order.
std::unique_ptr<CSkinPage> MainLikePage(CWnd* view, CSkinStripChart** chart)
{
    auto page = std::make_unique<CSkinPage>(skinbmp::kMainSkin, view);
    CSkinPage* p = page.get();
    auto label = [&](int id, CRect r, COLORREF color, const char* text) {
        p->AddLabel(view, nullptr, id, r, text)->color = color;
    };
    *chart = p->AddStripChart(view, nullptr, 0, {24, 64, 450, 254}, view);
    p->AddLevelBar(view, nullptr, 1, {67, 317, 108, 456})->fraction = 0.41;
    label(2, {314, 322, 443, 375}, RGB(200, 200, 200), "68.4");
    label(3, {317, 390, 436, 418}, RGB(140, 140, 140), "LAeq");
    label(4, {150, 340, 278, 360}, RGB(64, 64, 64), "72.4 LAF");
    label(5, {150, 395, 250, 410}, RGB(64, 64, 64), "70.9 LCS");
    label(6, {150, 440, 250, 455}, RGB(64, 64, 64), "81.3 LZI");
    label(7, {385, 512, 475, 533}, RGB(255, 255, 255), "12:06.3");
    p->AddButton(view, &NoOp, 8, {86, 500, 197, 530}, 0);
    p->AddButton(view, &NoOp, 9, {200, 500, 260, 530}, 0);
    p->AddButton(view, &NoOp, 10, {260, 500, 325, 530}, 0);
    p->AddButton(view, &NoOp, 11, {325, 500, 375, 530}, 0);
    label(12, {54, 462, 120, 476}, RGB(180, 180, 180), "72.4 dBAF");
    label(13, {55, 478, 119, 490}, RGB(180, 180, 180), "SPL Meter");
    const CRect markers[10] = {
        {53, 262, 88, 297},   {90, 262, 123, 297},  {126, 262, 157, 297}, {161, 262, 192, 297}, {196, 262, 226, 297},
        {231, 262, 262, 297}, {266, 262, 297, 297}, {301, 262, 332, 297}, {336, 262, 367, 297}, {371, 262, 421, 297},
    };
    for (int i = 0; i < 10; ++i)
        p->AddButton(p, &NoOp, 14 + i, markers[i], 0);
    label(24, {32, 5, 330, 26}, RGB(190, 190, 190), "Job: Street survey");
    label(25, {83, 28, 330, 47}, RGB(190, 190, 190), "North gate");
    p->AddButton(p, &NoOp, 26, {144, 324, 259, 370}, 0);
    p->AddButton(p, &NoOp, 27, {144, 381, 234, 419}, 0);
    p->AddButton(p, &NoOp, 28, {144, 426, 233, 465}, 0);
    label(29, {401, 467, 459, 487}, RGB(0, 0, 0), "Stop");
    label(30, {326, 459, 383, 471}, RGB(100, 100, 100), "Test: 3");
    p->AddButton(view, &NoOp, 31, {398, 454, 464, 501}, 0);
    p->AddButton(view, &NoOp, 32, {323, 455, 388, 475}, 0);
    p->AddButton(p, &NoOp, 33, {306, 314, 450, 435}, 0);
    p->AddButton(view, &NoOp, 34, {341, 14, 359, 40}, -skinbmp::kLitOver)->SetLit(true);
    p->AddButton(view, &NoOp, 35, {396, 14, 414, 40}, -skinbmp::kLitUnder);
    label(36, {356, 12, 399, 25}, RGB(255, 64, 64), "Over");
    label(37, {356, 30, 399, 43}, RGB(255, 64, 64), "");
    const char* scale[4] = {"111.5", "94.4", "80.0", "64.7"};
    const int rows[4][2] = {{326, 339}, {349, 362}, {371, 384}, {406, 419}};
    for (int i = 0; i < 4; ++i)
        label(38 + i, {10, rows[i][0], 45, rows[i][1]}, RGB(200, 200, 200), scale[i]);
    return page;
}

// One repaint of the whole page as the view's tick makes it: skin and every
// widget through the back buffer, the strip chart forced to repaint (a
// scrolling update with no new point).
void BM_PaintMainPage(benchmark::State& state)
{
    UseProgramBitmaps();
    CWnd view;
    view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, shell::kClientArea, nullptr, 0);
    CSkinStripChart* chart = nullptr;
    auto page = MainLikePage(&view, &chart);
    const std::vector<float> history = History(kHistory);
    SetUpChart(chart->chart, history);
    Drain();
    CClientDC dc(&view);
    page->Paint(dc);  // glyphs and chart layers cached
    for (auto _ : state)
        page->Paint(dc);
    state.counters["widgets"] = double(page->Widgets().size());
    page.reset();
    view.DestroyWindow();
    Drain();
}
BENCHMARK(BM_PaintMainPage)->Unit(benchmark::kMicrosecond);

class ChartBench {
public:
    ChartBench()
    {
        UseProgramBitmaps();
        view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, shell::kClientArea, nullptr, 0);
        chart.Create(nullptr, "stripchart", WS_CHILD | WS_VISIBLE, {24, 64, 450, 254}, &view, 0);
        history = History(kHistory + 4000);
        SetUpChart(chart, history);
        Drain();
    }
    ~ChartBench()
    {
        chart.DestroyWindow();
        view.DestroyWindow();
        Drain();
    }
    void Paint()
    {
        chart.Invalidate(TRUE);
        chart.UpdateWindow();
    }
    CWnd view;
    CStripChart chart;
    std::vector<float> history;
};

// The whole visible trace drawn afresh (after a range change).
void BM_StripChartFullRedraw(benchmark::State& state)
{
    ChartBench b;
    for (auto _ : state) {
        b.chart.ResetChart(false);
        b.Paint();
    }
}
BENCHMARK(BM_StripChartFullRedraw)->Unit(benchmark::kMicrosecond);

// A view tick while a test runs: two new points, the oldest two dropped,
// the old trace moved with one copy and the new segment drawn.
void BM_StripChartScrollingUpdate(benchmark::State& state)
{
    ChartBench b;
    int offset = 0;
    b.Paint();
    for (auto _ : state) {
        offset += 2;
        if (offset + kHistory > int(b.history.size())) {
            state.PauseTiming();
            offset = 0;
            b.chart.SetData(b.history.data(), kHistory, 0, 0.1);
            b.chart.ResetChart(false);
            b.Paint();
            state.ResumeTiming();
        }
        b.chart.SetData(b.history.data() + offset, kHistory, offset, 0.1);
        b.Paint();
    }
}
BENCHMARK(BM_StripChartScrollingUpdate)->Unit(benchmark::kMicrosecond);

// The metric picker's page with a weighting and a kind lit.
void BM_PaintPanel(benchmark::State& state)
{
    UseProgramBitmaps();
    CMetricPickerPanel picker;
    picker.code = 9;
    picker.Build();
    CBitmap bitmap;
    bitmap.CreateBitmap(154, 241);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    picker.GetPage()->Paint(dc);
    for (auto _ : state)
        picker.GetPage()->Paint(dc);
}
BENCHMARK(BM_PaintPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
