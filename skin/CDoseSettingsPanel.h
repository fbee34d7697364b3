#pragma once

#include "skin/CSkinPopup.h"

#include <array>
#include <cstdint>

class CSkinButton;
class CSkinLabel;

// Exchange rate (3, 4 or 5 dB, a radio group), threshold and criterion
// (each typed on a keypad that opens over the view in its place).
class CDoseSettingsPanel : public CSkinPopup {
public:
    static constexpr CRect kRect{150, 150, 327, 395};

    // -1: empty.
    std::int32_t threshold = -1;
    std::int32_t criterion = -1;
    // 0: none chosen; else 3, 4 or 5.
    std::int32_t exchangeRate = 0;

    void Build() override;

    CSkinLabel* ThresholdLabel() const { return m_thresholdLabel; }
    CSkinLabel* CriterionLabel() const { return m_criterionLabel; }

private:
    static void OnOk(void* owner, int id, int state);
    static void OnThreshold(void* owner, int id, int state);
    static void OnCriterion(void* owner, int id, int state);
    static void OnExchangeRate(void* owner, int id, int state);
    // Hides this panel while a keypad takes the number, then shows it again.
    void EnterNumber(std::int32_t& field, CSkinLabel* label);

    CSkinLabel* m_thresholdLabel = nullptr;  // not owned
    CSkinLabel* m_criterionLabel = nullptr;
    std::array<CSkinButton*, 3> m_rates{};  // 3, 4, 5 dB
};
