#include "platform/gdi/DC.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"
#include "platform/ui/WindowManager.h"

#include <benchmark/benchmark.h>

namespace {

// A full-screen window that repaints its whole client area (a fill and a
// line of text, like a page redraw) each time the stylus goes down on it.
class TapTarget : public CWnd {
public:
    void OnLButtonDown(UINT, CPoint)
    {
        ++taps;
        Invalidate(FALSE);
    }
    void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        dc.FillSolidRect(r, (taps & 1) ? RGB(102, 102, 102) : RGB(90, 90, 90));
        dc.SelectObject(UiFonts::Bold());
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.DrawText("Tap " + std::to_string(taps), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ++paints;
    }
    int taps = 0;
    int paints = 0;

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TapTarget, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
END_MESSAGE_MAP()

void Drain()
{
    while (::PumpWaitingMessage() == 1) {}
}

void Inject(InputEvent::Kind kind, CPoint p)
{
    InputEvent e;
    e.kind = kind;
    e.pt = p;
    WindowManager::Get().PostInput(e);
}

// From a stylus-down queued by a backend to the end of the paint it causes.
void BM_StylusToPaintFullScreen(benchmark::State& state)
{
    auto queue = UiMessageQueue::ForThisThread();
    WindowManager::Get().SetInputQueue(queue);
    TapTarget target;
    // No double taps: every tap in the loop is a plain stylus-down.
    std::string cls = AfxRegisterWndClass(0);
    target.CreateEx(0, cls.c_str(), "", WS_POPUP | WS_VISIBLE, shell::kClientArea, nullptr, 0);
    Drain();
    for (auto _ : state) {
        int before = target.paints;
        Inject(InputEvent::Kind::StylusDown, {240, 300});
        while (target.paints == before)
            ::PumpWaitingMessage();
        state.PauseTiming();
        Inject(InputEvent::Kind::StylusUp, {240, 300});
        Drain();
        state.ResumeTiming();
    }
    state.counters["paints"] = benchmark::Counter(target.paints - 1, benchmark::Counter::kAvgIterations);
    target.DestroyWindow();
    Drain();
}
BENCHMARK(BM_StylusToPaintFullScreen)->Unit(benchmark::kMicrosecond);

// Counts the clicks of its buttons.
class ClickHost : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        clicks += HIWORD(wParam) == BN_CLICKED;
        return TRUE;
    }
    int clicks = 0;
};

// A push button: pressed look on down, click and normal look on up.
void BM_StylusTapOnButton(benchmark::State& state)
{
    auto queue = UiMessageQueue::ForThisThread();
    WindowManager::Get().SetInputQueue(queue);
    ClickHost host;
    host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, shell::kClientArea, nullptr, 0);
    CButton button;
    button.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {100, 100, 220, 144}, &host, 1);
    button.SetFont(UiFonts::Normal());
    Drain();
    for (auto _ : state) {
        Inject(InputEvent::Kind::StylusDown, {160, 174});
        Inject(InputEvent::Kind::StylusUp, {160, 174});
        Drain();  // both paints done
    }
    if (host.clicks != int(state.iterations()))
        state.SkipWithError("a tap did not click the button");
    host.DestroyWindow();
    Drain();
}
BENCHMARK(BM_StylusTapOnButton)->Unit(benchmark::kMicrosecond);

}  // namespace
