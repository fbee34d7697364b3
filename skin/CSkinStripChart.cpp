/*
 * Creates the chart's window together with the widget and passes painting and visibility on to it;
 * without a window both do nothing, and the page's buffer is never drawn on.
 */
#include "skin/CSkinStripChart.h"

CSkinStripChart::CSkinStripChart(void* owner_, SkinCallback callback_, int id_, const CRect& rect_, CWnd* parent)
    : CSkinWidget(owner_, callback_, id_, rect_)
{
    chart.Create(nullptr, "stripchart", WS_CHILD | WS_VISIBLE, rect, parent, UINT(id));
}

void CSkinStripChart::Paint(CDC&)
{
    if (!chart.GetSafeHwnd())
        return;
    chart.Invalidate(TRUE);
    chart.UpdateWindow();
}

void CSkinStripChart::Show(bool visible)
{
    if (chart.GetSafeHwnd())
        chart.ShowWindow(visible ? SW_SHOW : SW_HIDE);
}
