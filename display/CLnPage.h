#pragma once

#include "display/CMeterPage.h"

#include <array>

// Five statistical levels of the run: for each chosen percentage n, the
// level exceeded during n % of the recorded intervals.
class CLnPage : public CMeterPage {
public:
    static constexpr int kRows = 5;
    static constexpr int kFirstEditId = 8;  // 8 to 12: rows 1 to 5

    explicit CLnPage(CWnd* view);

    void Update() override;
    // Runs the keypad over `view` for row 0..4 and keeps its value.
    void EditPercent(int row, CWnd* view);

    CSkinLabel* Percent(int row) const { return m_percents[std::size_t(row)]; }
    CSkinLabel* Level(int row) const { return m_levels[std::size_t(row)]; }

protected:
    const CommonLayout& Common() const override;
    std::vector<WidgetRow> OwnWidgets() const override;
    void Bind() override;

private:
    std::array<CSkinLabel*, kRows> m_percents{};
    std::array<CSkinLabel*, kRows> m_levels{};
};
