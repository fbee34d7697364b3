/*
 * Shows three metrics of the newest interval record, each as a number and a separate name, and
 * lets the user exchange them one by one. The metric codes live in the shared meter state, not in
 * the page: PickMetric writes a code there and Update reads it back when it next formats the
 * boxes. Bind must have filled the label pointers before Update runs, since Update uses them
 * unchecked.
 */
#include "display/CLeqPage.h"

#include "display/FormatMetric.h"
#include "meter/MeterState.h"
#include "skin/CMetricPickerPanel.h"
#include "skin/CSkinLabel.h"
#include "skin/SkinBitmaps.h"

namespace {

using Kind = WidgetRow::Kind;
using Action = WidgetRow::Action;

// Ids 8 to 13 and 16 to 18 do not appear here because OwnWidgets hands them out. A widget added to
// either table needs an id that the other does not use.
constexpr CommonLayout kCommon{
    .tabMain = 1,
    .tabOctaveLeq = 0,
    .tabLeq = CommonLayout::kNone,
    .tabDose = 2,
    .tabLn = 3,
    .elapsed = 4,
    .levelBar = 5,
    .liveLevel = 6,
    .caption = 7,
    .job = 14,
    .area = 15,
    .startText = 19,
    .testText = 20,
    .startButton = 21,
    .newTest = 22,
    .overArrow = 23,
    .underArrow = 24,
    .overText = 25,
    .underText = 26,
    .firstScale = 27,
    .elapsedRect = {385, 512, 475, 533},
    .levelBarRect = {409, 250, 451, 388},
    .liveLevelRect = {396, 403, 460, 416},
    .captionRect = {396, 418, 460, 429},
    .testTextRect = {326, 459, 383, 471},
    .newTestRect = {323, 455, 388, 475},
    .scaleLeft = 351,
    .scaleRight = 386,
    .scaleRows = {{{.top = 259, .bottom = 272},
                   {.top = 282, .bottom = 295},
                   {.top = 305, .bottom = 318},
                   {.top = 339, .bottom = 352}}},
    .plainJob = false,
};

constexpr COLORREF kCaptionGrey = RGB(180, 180, 180);

}  // namespace

CLeqPage::CLeqPage(CWnd* view) : CMeterPage(skinbmp::kLeqSkin, view) {}

const CommonLayout& CLeqPage::Common() const { return kCommon; }

std::vector<WidgetRow> CLeqPage::OwnWidgets() const
{
    // Each pick button encloses the number of its box but not the name beside it, so a tap on the
    // name falls outside the button. The name texts given here last until the first Update, which
    // sets all three.
    return {
        {.id = 8, .kind = Kind::Label, .rect = {41, 100, 259, 186}},
        {.id = 9, .kind = Kind::Label, .rect = {290, 139, 430, 171}, .color = kCaptionGrey, .text = "dBAL"},
        {.id = 10, .kind = Kind::Label, .rect = {35, 264, 180, 310}},
        {.id = 11, .kind = Kind::Label, .rect = {199, 279, 315, 305}, .color = kCaptionGrey, .text = "dBZS"},
        {.id = 12, .kind = Kind::Label, .rect = {35, 367, 180, 413}},
        {.id = 13, .kind = Kind::Label, .rect = {199, 386, 315, 410}, .color = kCaptionGrey, .text = "dBCI"},
        {.id = kFirstPickId, .kind = Kind::Button, .rect = {22, 80, 282, 207}, .action = Action::PickLeqMetric},
        {.id = kFirstPickId + 1, .kind = Kind::Button, .rect = {25, 241, 190, 335}, .action = Action::PickLeqMetric},
        {.id = kFirstPickId + 2, .kind = Kind::Button, .rect = {25, 344, 190, 439}, .action = Action::PickLeqMetric},
    };
}

void CLeqPage::Bind()
{
    for (int i = 0; i < 3; ++i) {
        // Numbers and names alternate in the id sequence: box 0 has 8 and 9, box 1 has 10 and 11,
        // box 2 has 12 and 13.
        m_values[std::size_t(i)] = LabelAt(8 + 2 * i);
        m_names[std::size_t(i)] = LabelAt(9 + 2 * i);
    }
}

void CLeqPage::Update()
{
    CMeterState& m = TheMeter();
    UpdateCommon(m);
    for (int i = 0; i < 3; ++i) {
        const auto code = unsigned(m.m_boxMetric[i]);
        // The same code is formatted twice, and the two flags select the part: first the number
        // alone, then the name alone. This is done without a record too, so FormatMetric receives
        // the null pointer.
        m_values[std::size_t(i)]->SetText(FormatMetric(m.m_newestRecord, code, true, false));
        m_names[std::size_t(i)]->SetText(FormatMetric(m.m_newestRecord, code, false, true));
    }
}

void CLeqPage::PickMetric(int box, CWnd* view)
{
    if (box < 0 || box > 2)
        return;
    CMeterState& m = TheMeter();
    CMetricPickerPanel panel;
    panel.code = m.m_boxMetric[box];
    // The picker starts from the current code; a nonzero result leaves the box as it was.
    if (panel.RunModal(view, CMetricPickerPanel::kRect) != 0)
        return;
    m.m_boxMetric[box] = panel.code;
}
