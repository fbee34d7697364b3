#pragma once

#include "display/CMeterPage.h"

#include <array>

// The noise-exposure figures of the newest interval: dose, projected dose,
// time-weighted average, sound exposure and C-weighted peak. The skin names
// them; the screen writes only the numbers.
class CDosePage : public CMeterPage {
public:
    static constexpr int kSettingsId = 15;

    explicit CDosePage(CWnd* view);

    void Update() override;
    // Runs the dose settings panel over `view`. The exchange rate,
    // threshold and criterion chosen in it count from the next cleared run
    // on: a run's dose is never counted under two rules.
    void EditDoseSettings(CWnd* view);

    // Dose, projected dose, TWA, exposure, C-weighted peak.
    CSkinLabel* Figure(int i) const { return m_figures[std::size_t(i)]; }

protected:
    const CommonLayout& Common() const override;
    std::vector<WidgetRow> OwnWidgets() const override;
    void Bind() override;

private:
    std::array<CSkinLabel*, 5> m_figures{};
};
