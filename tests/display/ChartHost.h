#pragma once

#include "platform/gdi/Surface.h"
#include "platform/ui/ShellMetrics.h"
#include "tests/support/UiTest.h"

#include <memory>

// A full-client window standing in for the view, with a chart as its child
// at the chart's page position; pixels are read back in chart coordinates.
class ChartHost : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, shell::kClientArea, nullptr, 0));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        UiTest::TearDown();
    }
    template <typename Chart> void Place(Chart& chart, const CRect& rect)
    {
        m_origin = {shell::kClientArea.left + rect.left, shell::kClientArea.top + rect.top};
        m_size = rect.Size();
        ASSERT_TRUE(chart.Create(nullptr, "chart", WS_CHILD | WS_VISIBLE, rect, &m_host, 1));
    }
    template <typename Chart> void Repaint(Chart& chart)
    {
        chart.Invalidate(TRUE);
        PumpPending();
    }
    COLORREF At(int x, int y) const { return PixelToColor(ScreenAt(m_origin.x + x, m_origin.y + y)); }
    // The chart's pixels as a picture of their own, for golden images.
    Surface Shot() const
    {
        Surface s(m_size.cx, m_size.cy);
        for (int y = 0; y < m_size.cy; ++y) {
            for (int x = 0; x < m_size.cx; ++x)
                s.Set(x, y, ScreenAt(m_origin.x + x, m_origin.y + y));
        }
        return s;
    }
    // Columns of row y in [x0, x1) whose pixel is exactly c.
    int CountInRow(int y, int x0, int x1, COLORREF c) const
    {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += At(x, y) == c;
        return n;
    }

    CWnd m_host;
    CPoint m_origin;
    CSize m_size;
};
