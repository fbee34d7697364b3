#pragma once

#include "charts/CBarChart.h"
#include "skin/CSkinWidget.h"

class CWnd;

// Puts a bar chart window on a page. The window paints itself when its
// values change; the page only shows and hides it.
class CSkinBarChart : public CSkinWidget {
public:
    CSkinBarChart(void* owner, SkinCallback callback, int id, const CRect& rect, CWnd* parent);

    void Show(bool visible) override;

    CBarChart chart;
};
