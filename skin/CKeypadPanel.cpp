/*
 * Runs a small number pad. Build turns value into the text on display, the digit and clear keys
 * edit only that text, and Apply turns it back into value. The text is therefore the working copy,
 * and value stays as it was until Apply runs.
 */
#include "skin/CKeypadPanel.h"

#include "skin/CSkinLabel.h"
#include "skin/CSkinPage.h"
#include "skin/SkinBitmaps.h"

#include <memory>

namespace {

constexpr int kOkId = 0;
constexpr int kClearId = 1;
constexpr int kFirstDigitId = 2;  // ids 2 to 11 are the digits 0 to 9
constexpr int kDisplayId = 12;

struct Key {
    CRect rect;
    int picture;
};

// The index is the digit, and Build derives the button id from it, so the entries must stay in
// order from 0 to 9.
constexpr Key kDigits[10] = {
    {{60, 180, 96, 211}, skinbmp::kLit0},   {{20, 142, 56, 173}, skinbmp::kLit1}, {{60, 142, 96, 173}, skinbmp::kLit2},
    {{100, 142, 136, 173}, skinbmp::kLit3}, {{20, 104, 56, 135}, skinbmp::kLit4}, {{60, 104, 96, 135}, skinbmp::kLit5},
    {{100, 104, 136, 135}, skinbmp::kLit6}, {{20, 66, 56, 97}, skinbmp::kLit7},   {{60, 66, 96, 97}, skinbmp::kLit8},
    {{100, 66, 136, 97}, skinbmp::kLit9},
};

}  // namespace

void CKeypadPanel::Build()
{
    // Any negative value opens as an empty display.
    text = value < 0 ? std::string() : std::to_string(value);
    auto page = std::make_unique<CSkinPage>(skinbmp::kKeypadPanel, this);
    page->AddButton(this, &OnOk, kOkId, {103, 198, 144, 228}, 0);
    page->AddButton(this, &OnClear, kClearId, {10, 198, 54, 228}, 0);
    for (int d = 0; d < 10; ++d)
        page->AddButton(this, &OnDigit, kFirstDigitId + d, kDigits[d].rect, kDigits[d].picture);
    m_display = page->AddLabel(this, nullptr, kDisplayId, {65, 20, 140, 52}, text);
    SetPage(std::move(page));
}

void CKeypadPanel::Apply()
{
    // At most two digits can be typed; an opening value may be longer.
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Stops before the product can overflow: 99999999 may still take one more digit and become
        // 999999999, which fits 32 bits.
        if (value > 99999999)
            break;
        value = value * 10 + (c - '0');
    }
}

void CKeypadPanel::OnOk(void* owner, int, int) { static_cast<CKeypadPanel*>(owner)->EndModalLoop(0); }

void CKeypadPanel::OnClear(void* owner, int, int)
{
    auto* self = static_cast<CKeypadPanel*>(owner);
    self->text.clear();
    self->m_display->SetText(self->text);
    self->Invalidate();
}

void CKeypadPanel::OnDigit(void* owner, int id, int)
{
    auto* self = static_cast<CKeypadPanel*>(owner);
    self->text += char('0' + (id - kFirstDigitId));
    // Keeps the last two digits, so typing 3 after 12 gives 123 and then 23. An opening value of
    // 100 followed by 5 is cut to 05.
    if (self->text.size() > 2)
        self->text.erase(0, self->text.size() - 2);
    self->m_display->SetText(self->text);
    self->Invalidate();
}
