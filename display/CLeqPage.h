#pragma once

#include "display/CMeterPage.h"

#include <array>

// Three chosen metrics in large boxes, the number in the box and the name
// beside it; a tap on a box opens the metric picker for it.
class CLeqPage : public CMeterPage {
public:
    static constexpr int kFirstPickId = 16;  // 16 to 18: boxes 1 to 3

    explicit CLeqPage(CWnd* view);

    void Update() override;
    // Runs the metric picker over `view` for box 0..2 and keeps its code.
    void PickMetric(int box, CWnd* view);

    CSkinLabel* Value(int box) const { return m_values[std::size_t(box)]; }
    CSkinLabel* Name(int box) const { return m_names[std::size_t(box)]; }

protected:
    const CommonLayout& Common() const override;
    std::vector<WidgetRow> OwnWidgets() const override;
    void Bind() override;

private:
    std::array<CSkinLabel*, 3> m_values{};
    std::array<CSkinLabel*, 3> m_names{};
};
