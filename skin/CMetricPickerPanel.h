#pragma once

#include "skin/CSkinPopup.h"

#include <array>
#include <cstdint>

class CSkinButton;

// Chooses a metric code as a weighting (A, C, Z) times a kind (F, S, I, P,
// Leq, Leq s), two radio groups over the "Options" skin.
class CMetricPickerPanel : public CSkinPopup {
public:
    static constexpr CRect kRect{150, 150, 304, 391};

    // Input and output: the metric code. Unchanged unless one button of
    // each group is lit when the panel closes.
    std::int32_t code = 0;

    void Build() override;
    void Apply() override;

    // The code of a weighting (0 A, 1 C, 2 Z) and kind (0 F, 1 S, 2 I, 3 P,
    // 4 Leq, 5 Leq s); the pairs the panel offers.
    static std::int32_t CodeFor(int weighting, int kind);

private:
    static void OnOk(void* owner, int id, int state);
    static void OnKind(void* owner, int id, int state);
    static void OnWeighting(void* owner, int id, int state);

    std::array<CSkinButton*, 6> m_kind{};       // F, S, I, P, Leq, Leq s; not owned
    std::array<CSkinButton*, 3> m_weighting{};  // A, C, Z; not owned
};
