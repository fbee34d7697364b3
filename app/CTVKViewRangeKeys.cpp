/*
 * Steps the display range with the Up and Down keys while no test runs. SetRange carries the new
 * row to the charts, the jacket's gains, the calibration and the application's range, which have
 * to change together.
 */
#include "app/CTVKView.h"

#include "app/CTVKApp.h"
#include "display/COctaveLeqPage.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinStripChart.h"

#include <algorithm>

// ---- The display range keys.

void CTVKView::OnKeyDown(UINT ch, UINT, UINT)
{
    Default();
    if (TheApp().m_running.load() == 1)
        return;
    int index = m_rangeIndex;
    // Up moves towards row 0 and Down towards the last row. At either end the index stays, so
    // SetRange is not called and no new test becomes due.
    if (ch == VK_UP)
        index = std::max(index - 1, 0);
    else if (ch == VK_DOWN)
        index = std::min(index + 1, int(displayrange::kRows.size()) - 1);
    if (index != m_rangeIndex)
        SetRange(index);
}

void CTVKView::SetRange(int index)
{
    m_rangeIndex = index;
    const DisplayRangeRow& row = CurrentRange();
    if (m_stripChart) {
        CStripChart& chart = m_stripChart->chart;
        chart.yMin = row.low;
        chart.yMax = row.high;
        chart.ResetChart(false);
    }
    if (m_octavePage && m_octavePage->BarChart()) {
        CBarChart& chart = m_octavePage->BarChart()->chart;
        chart.yMin = row.low;
        chart.yMax = row.high;
    }
    CTVKApp& app = TheApp();
    app.m_device.SetGains(row.gain, row.gain);
    // The row's gain is taken off the input's constant: 100 with a gain of 20 gives 80.
    app.SetCalibration(static_cast<float>(app.m_calibration[app.m_input]) - static_cast<float>(row.gain));
    app.m_rangeLow = row.low;
    app.m_rangeSpan = row.high - row.low;
    // Makes the next StartStop clear the run and count up the test number.
    m_rangeChanged = 1;
}
