/*
 * Creates the chart as a child window with the widget's rectangle and id, and shows or hides it.
 */
#include "skin/CSkinBarChart.h"

CSkinBarChart::CSkinBarChart(void* owner_, SkinCallback callback_, int id_, const CRect& rect_, CWnd* parent)
    : CSkinWidget(owner_, callback_, id_, rect_)
{
    chart.Create(nullptr, "barchart", WS_CHILD | WS_VISIBLE, rect, parent, UINT(id));
}

void CSkinBarChart::Show(bool visible)
{
    // Does nothing if the chart has no window.
    if (chart.GetSafeHwnd())
        chart.ShowWindow(visible ? SW_SHOW : SW_HIDE);
}
