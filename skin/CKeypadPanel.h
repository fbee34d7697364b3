#pragma once

#include "skin/CSkinPopup.h"

#include <cstdint>
#include <string>

class CSkinLabel;

// A number of up to two digits, typed on a keypad with CLR and OK.
class CKeypadPanel : public CSkinPopup {
public:
    static constexpr CRect kRect{150, 150, 305, 390};

    // Input and output; -1 is empty. An empty entry closed with OK gives 0.
    std::int32_t value = -1;
    // The digits typed, at most two.
    std::string text;

    void Build() override;
    void Apply() override;

    CSkinLabel* Display() const { return m_display; }

private:
    static void OnOk(void* owner, int id, int state);
    static void OnClear(void* owner, int id, int state);
    static void OnDigit(void* owner, int id, int state);

    CSkinLabel* m_display = nullptr;  // not owned
};
