/*
 * Lets the user pick an exchange rate and type a threshold and a criterion on a small modal panel.
 * RunModal calls Build, which lays the widgets over the skin; taps then come back through static
 * callbacks whose owner pointer is the panel itself. The callbacks write straight into the public
 * fields, so a cancel does not undo them and the caller has to look at RunModal's result.
 */
#include "skin/CDoseSettingsPanel.h"

#include "skin/CKeypadPanel.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinPage.h"
#include "skin/SkinBitmaps.h"

#include <memory>
#include <string>

namespace {

constexpr int kOkId = 0;
constexpr int kThresholdId = 1;
constexpr int kThresholdLabelId = 2;
constexpr int kCriterionId = 3;
constexpr int kCriterionLabelId = 4;
// The three ids must stay consecutive, because OnExchangeRate subtracts this one to get the index:
// id 6 gives index 1 and so 4 dB.
constexpr int kFirstRateId = 5;  // 5, 6, 7: 3, 4 and 5 dB

}  // namespace

void CDoseSettingsPanel::Build()
{
    auto page = std::make_unique<CSkinPage>(skinbmp::kDosePanel, this);
    page->AddButton(this, &OnOk, kOkId, {113, 199, 163, 229}, 0);
    // Each label is created after the button that holds it, so taps reach
    // the button.
    page->AddButton(this, &OnThreshold, kThresholdId, {123, 121, 163, 149}, 0);
    m_thresholdLabel = page->AddLabel(this, nullptr, kThresholdLabelId, {123, 124, 163, 146}, "");
    page->AddButton(this, &OnCriterion, kCriterionId, {123, 158, 163, 185}, 0);
    m_criterionLabel = page->AddLabel(this, nullptr, kCriterionLabelId, {123, 161, 163, 182}, "");
    m_rates[0] = page->AddButton(this, &OnExchangeRate, kFirstRateId, {25, 73, 62, 108}, -skinbmp::kLit3);
    m_rates[1] = page->AddButton(this, &OnExchangeRate, kFirstRateId + 1, {70, 73, 104, 108}, -skinbmp::kLit4);
    m_rates[2] = page->AddButton(this, &OnExchangeRate, kFirstRateId + 2, {114, 73, 149, 108}, -skinbmp::kLit5);
    SetPage(std::move(page));
    // The initial 0 fails this test, so no rate is lit until one is tapped.
    if (exchangeRate >= 3 && exchangeRate <= 5)
        m_rates[std::size_t(exchangeRate - 3)]->SetLit(true);
}

void CDoseSettingsPanel::OnOk(void* owner, int, int) { static_cast<CDoseSettingsPanel*>(owner)->EndModalLoop(0); }

void CDoseSettingsPanel::OnExchangeRate(void* owner, int id, int)
{
    auto* self = static_cast<CDoseSettingsPanel*>(owner);
    for (CSkinButton* b : self->m_rates)
        b->SetLit(false);
    const int index = id - kFirstRateId;
    self->m_rates[std::size_t(index)]->SetLit(true);
    self->exchangeRate = 3 + index;
    self->Invalidate();
}

void CDoseSettingsPanel::OnThreshold(void* owner, int, int)
{
    auto* self = static_cast<CDoseSettingsPanel*>(owner);
    self->EnterNumber(self->threshold, self->m_thresholdLabel);
}

void CDoseSettingsPanel::OnCriterion(void* owner, int, int)
{
    auto* self = static_cast<CDoseSettingsPanel*>(owner);
    self->EnterNumber(self->criterion, self->m_criterionLabel);
}

void CDoseSettingsPanel::EnterNumber(std::int32_t& field, CSkinLabel* label)
{
    ShowWindow(SW_HIDE);
    CKeypadPanel keypad;
    keypad.value = field;
    // The keypad is a child of this panel's parent, not of the panel, so it can show while the
    // panel is hidden.
    const int result = keypad.RunModal(ParentWindow(), CKeypadPanel::kRect);
    ShowWindow(SW_SHOW);
    // Also taken for -1, when the keypad's window could not be created.
    if (result != 0) {
        Invalidate();
        return;  // closed by a tap outside: the field stays as it was
    }
    // OK on an empty entry stores 0, not -1.
    field = keypad.value;
    label->SetText(std::to_string(field));
    Invalidate();
}
