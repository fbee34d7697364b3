#pragma once

#include "charts/CStripChart.h"
#include "skin/CSkinWidget.h"

class CWnd;

// Puts a strip chart window on a page. The window is a real child of the
// page's window and covers the skin under its rectangle; painting the page
// makes the chart repaint at once, so both show the same moment.
class CSkinStripChart : public CSkinWidget {
public:
    CSkinStripChart(void* owner, SkinCallback callback, int id, const CRect& rect, CWnd* parent);

    void Paint(CDC& dc) override;
    void Show(bool visible) override;

    CStripChart chart;
};
