/*
 * Translates between one metric code and two lit buttons. Build searches kCodes for the code and
 * lights the matching weighting and kind, the tap handlers keep one button lit in each group, and
 * Apply reads the lit pair back into code. Between Build and Apply the choice exists only in the
 * buttons' lit state.
 */
#include "skin/CMetricPickerPanel.h"

#include "skin/CSkinButton.h"
#include "skin/CSkinPage.h"
#include "skin/SkinBitmaps.h"

#include <memory>

namespace {

// Rows A, C, Z; columns F, S, I, P, Leq, Leq s.
constexpr std::int32_t kCodes[3][6] = {
    {1, 2, 3, 5, 7, 6},
    {8, 9, 10, 12, 14, 13},
    {15, 16, 17, 18, 21, 20},
};

struct Face {
    int id;
    CRect rect;
    int picture;
};

// The ids are not array positions: Leq s sits at index 5 but has id 9, since 6 to 8 belong to the
// weightings. The order must match the columns of kCodes.
constexpr Face kKindFaces[6] = {
    {1, {11, 58, 47, 94}, skinbmp::kLitF},    {2, {9, 93, 46, 126}, skinbmp::kLitS},
    {3, {46, 58, 81, 94}, skinbmp::kLitI},    {4, {47, 93, 81, 126}, skinbmp::kLitP},
    {5, {82, 58, 136, 94}, skinbmp::kLitLeq}, {9, {84, 93, 137, 126}, skinbmp::kLitLeqS},
};
constexpr Face kWeightingFaces[3] = {
    {6, {16, 154, 52, 189}, skinbmp::kLitA},
    {7, {55, 154, 90, 189}, skinbmp::kLitC},
    {8, {92, 154, 130, 189}, skinbmp::kLitZ},
};
constexpr int kOkId = 0;
constexpr CRect kOkRect{49, 200, 99, 232};

}  // namespace

std::int32_t CMetricPickerPanel::CodeFor(int weighting, int kind)
{
    // 0 marks a pair outside the table; no entry of kCodes is 0.
    if (weighting < 0 || weighting >= 3 || kind < 0 || kind >= 6)
        return 0;
    return kCodes[weighting][kind];
}

void CMetricPickerPanel::Build()
{
    auto page = std::make_unique<CSkinPage>(skinbmp::kPickerPanel, this);
    // Creation order is the table's: OK, F, S, I, P, Leq, A, C, Z, Leq s.
    page->AddButton(this, &OnOk, kOkId, kOkRect, 0);
    for (int k = 0; k < 5; ++k)
        m_kind[std::size_t(k)] =
            page->AddButton(this, &OnKind, kKindFaces[k].id, kKindFaces[k].rect, -kKindFaces[k].picture);
    for (int w = 0; w < 3; ++w)
        m_weighting[std::size_t(w)] = page->AddButton(this, &OnWeighting, kWeightingFaces[w].id,
                                                      kWeightingFaces[w].rect, -kWeightingFaces[w].picture);
    // Made last to keep the creation order, yet stored at index 5 to match its column.
    m_kind[5] = page->AddButton(this, &OnKind, kKindFaces[5].id, kKindFaces[5].rect, -kKindFaces[5].picture);
    SetPage(std::move(page));

    // Each code occurs once in the table, so at most one pair lights up: 12 is row 1, column 3,
    // which is C with P. A code not in the table, such as 0 or 4, lights nothing.
    for (int w = 0; w < 3; ++w) {
        for (int k = 0; k < 6; ++k) {
            if (kCodes[w][k] == code) {
                m_weighting[std::size_t(w)]->SetLit(true);
                m_kind[std::size_t(k)]->SetLit(true);
            }
        }
    }
}

void CMetricPickerPanel::Apply()
{
    for (int w = 0; w < 3; ++w) {
        // The pointers are null until Build has run.
        if (!m_weighting[std::size_t(w)] || !m_weighting[std::size_t(w)]->IsLit())
            continue;
        for (int k = 0; k < 6; ++k) {
            if (m_kind[std::size_t(k)] && m_kind[std::size_t(k)]->IsLit()) {
                // C with Leq is kCodes[1][4], which is 14.
                code = kCodes[w][k];
                return;
            }
        }
        return;
    }
}

void CMetricPickerPanel::OnOk(void* owner, int, int) { static_cast<CMetricPickerPanel*>(owner)->EndModalLoop(0); }

void CMetricPickerPanel::OnKind(void* owner, int id, int)
{
    auto* self = static_cast<CMetricPickerPanel*>(owner);
    for (CSkinButton* b : self->m_kind)
        b->SetLit(false);
    // Lighting by id also corrects what Click did. SetLit leaves the latch alone, so tapping F,
    // then S, then F again turns F's latch off and F dark before this loop lights it.
    for (CSkinButton* b : self->m_kind) {
        if (b->id == id)
            b->SetLit(true);
    }
    self->Invalidate();
}

void CMetricPickerPanel::OnWeighting(void* owner, int id, int)
{
    auto* self = static_cast<CMetricPickerPanel*>(owner);
    for (CSkinButton* b : self->m_weighting)
        b->SetLit(false);
    for (CSkinButton* b : self->m_weighting) {
        if (b->id == id)
            b->SetLit(true);
    }
    // SetLit does not repaint, so the panel has to ask for it.
    self->Invalidate();
}
