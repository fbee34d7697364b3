// Where the dialog puts its controls: design units scaled by the screen's
// resolution, one arrangement upright and one on its side, both keeping
// the template's grouping, nothing overlapping, the calibrator field and
// its buttons clear of the soft input panel.

#include "calibration/SelectInputLayout.h"
#include "platform/ui/ShellMetrics.h"
#include "tests/calibration/SelectInputFixture.h"

#include <map>

namespace {

// Reads the controls' real positions from the open dialog, so a test must call Open before Placed.
// Placed goes by the ids of one layout table, and CheckArrangement then looks only at those
// rectangles, whichever table they came from.
class Layout : public SelectInput {
protected:
    // Every placed control's rectangle in the dialog's client area.
    std::map<int, CRect> Placed(std::span<const SelectInputLayout::Place> places)
    {
        std::map<int, CRect> out;
        for (const auto& p : places) {
            CRect r;
            // Window rectangles come in screen coordinates. They are turned into the dialog's
            // client coordinates so that they compare directly with the layout tables.
            Item(p.id)->GetWindowRect(&r);
            Dlg().ScreenToClient(&r);
            out[p.id] = r;
        }
        return out;
    }
    // Checks the grouping and that nothing overlaps or leaves the client.
    void CheckArrangement(const std::map<int, CRect>& at, const CRect& client, bool partBelow)
    {
        for (const auto& [id, r] : at) {
            // The intersection equals the control's own rectangle only if no part of it sticks out
            // of the client area.
            EXPECT_TRUE((r & client) == r) << id << " leaves the client area";
            for (const auto& [other, s] : at) {
                // Each pair is looked at once, from its smaller id, and a control is not compared
                // with itself.
                if (other > id) {
                    EXPECT_TRUE((r & s).IsRectEmpty()) << id << " overlaps " << other;
                }
            }
        }
        // Two columns of four, in the inputs' order.
        for (int i = 0; i < 4; ++i) {
            const CRect left = at.at(IDC_INPUT_FIRST + i), right = at.at(IDC_INPUT_FIRST + 4 + i);
            EXPECT_EQ(left.left, at.at(IDC_INPUT_FIRST).left);
            EXPECT_EQ(right.left, at.at(IDC_INPUT_FIRST + 4).left);
            EXPECT_EQ(left.top, right.top);
            // Greater than right - 1 means the columns may touch but not overlap, as a rectangle's
            // right edge is exclusive.
            EXPECT_GT(right.left, left.right - 1);
            if (i > 0) {
                EXPECT_GT(left.top, at.at(IDC_INPUT_FIRST + i - 1).top);
            }
        }
        const int inputsBottom = at.at(IDC_INPUT_FIRST + 3).bottom;
        for (int id : {IDC_CALIBRATE_TOGGLE, IDOK, IDCANCEL})
            EXPECT_GE(at.at(id).top, inputsBottom) << "the buttons under the inputs";
        EXPECT_LT(at.at(IDC_CALIBRATE_TOGGLE).left, at.at(IDOK).left);
        EXPECT_LT(at.at(IDOK).left, at.at(IDCANCEL).left);
        // Walks the ids as one unbroken run, so every id from the heading to the instructions must
        // have a place in the table; at() throws for one that is missing.
        for (int id = IDC_CAL_HEADING; id <= IDC_INSTRUCTIONS; ++id) {
            if (partBelow) {
                EXPECT_GE(at.at(id).top, at.at(IDOK).bottom) << id << " below the buttons";
            } else {
                EXPECT_GE(at.at(id).left, at.at(IDC_INPUT_FIRST + 4).right) << id << " beside the inputs";
            }
        }
        EXPECT_GT(at.at(IDC_CALIBRATOR_SPL).left, at.at(IDC_CALIBRATOR_LABEL).right - 1);
        EXPECT_EQ(at.at(IDC_CALIBRATOR_SPIN).left, at.at(IDC_CALIBRATOR_SPL).right) << "the spin at the field's edge";
    }
};

TEST(SelectInputLayoutRule, DesignUnitsScaleByTheResolution)
{
    // Halves round up: 13 units at 144 dpi are 19.5 and give 20 pixels, and 1 unit is 1.5 and
    // gives 2.
    const struct {
        int units, dpi, pixels;
    } cases[] = {{6, 96, 6}, {6, 192, 12}, {13, 192, 26}, {13, 144, 20}, {1, 144, 2}, {0, 192, 0}, {240, 192, 480}};
    for (const auto& c : cases)
        EXPECT_EQ(SelectInputLayout::ToPixels(c.units, c.dpi), c.pixels) << c.units << " at " << c.dpi;
    // Comparing the data pointers shows that the very same table is returned, not just an equal
    // one. A square area counts as upright.
    EXPECT_EQ(SelectInputLayout::For(480, 536).data(), SelectInputLayout::Portrait().data());
    EXPECT_EQ(SelectInputLayout::For(640, 428).data(), SelectInputLayout::Landscape().data());
    EXPECT_EQ(SelectInputLayout::For(500, 500).data(), SelectInputLayout::Portrait().data());
}

TEST_F(Layout, UprightTheCalibrationPartIsBelowAndItsFieldAboveTheInputPanel)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    CRect client;
    Dlg().GetClientRect(&client);
    ASSERT_EQ(client, CRect(0, 0, shell::kClientArea.Width(), shell::kClientArea.Height()));
    const auto at = Placed(SelectInputLayout::Portrait());
    // The screen doubles design units, as 192 dpi does against 96, so both edges are twice the
    // table's sums.
    for (const auto& p : SelectInputLayout::Portrait())
        EXPECT_EQ(at.at(p.id), CRect(2 * p.x, 2 * p.y, 2 * (p.x + p.cx), 2 * (p.y + p.cy))) << p.id;
    CheckArrangement(at, client, true);
    const int panelTop = client.bottom - shell::kSipHeight;
    for (int id : {IDC_CALIBRATOR_SPL, IDC_CALIBRATOR_SPIN, IDC_CALIBRATE, IDC_CLEAR, IDOK, IDCANCEL})
        EXPECT_LE(at.at(id).bottom, panelTop) << id << " under the input panel";
    EXPECT_TRUE(ScreenMatchesGolden("select_input_portrait"));
}

TEST_F(Layout, OnItsSideTheCalibrationPartIsBesideTheInputs)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    // Wider than high, so resizing alone must switch the open dialog to the landscape table.
    Dlg().MoveWindow(0, shell::kClientArea.top, 640, 428);
    PumpPending();
    CRect client;
    Dlg().GetClientRect(&client);
    ASSERT_EQ(client, CRect(0, 0, 640, 428));
    const auto at = Placed(SelectInputLayout::Landscape());
    for (const auto& p : SelectInputLayout::Landscape())
        EXPECT_EQ(at.at(p.id), CRect(2 * p.x, 2 * p.y, 2 * (p.x + p.cx), 2 * (p.y + p.cy))) << p.id;
    CheckArrangement(at, client, false);
    // Upright again, upright again.
    Dlg().MoveWindow(shell::kClientArea);
    PumpPending();
    // Going back must restore the portrait place: 137 units from the top, which is 274 pixels.
    EXPECT_EQ(Placed(SelectInputLayout::Portrait()).at(IDC_CALIBRATE).top, 2 * 137);
}

}  // namespace
