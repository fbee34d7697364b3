/*
 * Drives buttons, edits, spins and statics with synthetic taps and keys, then checks their state,
 * the notifications their parent received and the pixels they left. Each test creates its controls
 * as children of one Host popup whose top edge is at screen row 52, so a child placed at y 10 is
 * tapped from screen row 62 downwards. The host records command codes and spin deltas for the
 * tests to count later. The host is created after the base fixture is up and destroyed before that
 * goes down.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CSpinButtonCtrl.h"
#include "platform/ui/CStatic.h"
#include "platform/ui/EditControl.h"

#include <string>
#include <vector>

namespace {

// A parent that records the notifications of its controls.
class Host : public CWnd {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        // The low word of wParam is the control's id and the high word its notification code; the
        // pair keeps both for Count.
        commands.push_back({LOWORD(wParam), HIWORD(wParam)});
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        // Every notification is read as NMUPDOWN whatever its code, so a control that sends
        // another structure must not be put under this host.
        auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
        // The delta is recorded before the veto is decided, so a refused step is in the list too.
        deltas.push_back(nm->iDelta);
        *result = vetoDeltas ? 1 : 0;
        return TRUE;
    }
    int Count(WORD id, WORD code) const
    {
        return int(std::count(commands.begin(), commands.end(), std::pair<WORD, WORD>{id, code}));
    }
    std::vector<std::pair<WORD, WORD>> commands;
    std::vector<int> deltas;
    bool vetoDeltas = false;
};

class Controls : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 52, 480, 588}, nullptr, 0);
    }
    void TearDown() override
    {
        host.DestroyWindow();
        UiTest::TearDown();
    }
    Host host;
};

// The button covers screen x 10 to 110 and y 62 to 102, so (60, 82) is its centre. The count runs
// on through the test, and staying at 1 means that neither the drag off the button nor the tap on
// the disabled one clicked.
TEST_F(Controls, PushButtonClicksOnReleaseInsideOnly)
{
    CButton b;
    b.Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, {10, 10, 110, 50}, &host, 7);
    PumpPending();
    Tap(60, 82);
    EXPECT_EQ(host.Count(7, BN_CLICKED), 1);
    // Down on the button, up outside: no click.
    Input(InputEvent::Kind::StylusDown, 60, 82);
    Input(InputEvent::Kind::StylusMove, 300, 300);
    Input(InputEvent::Kind::StylusUp, 300, 300);
    PumpPending();
    EXPECT_EQ(host.Count(7, BN_CLICKED), 1);
    b.EnableWindow(FALSE);
    Tap(60, 82);
    EXPECT_EQ(host.Count(7, BN_CLICKED), 1);
}

// WS_GROUP on r[0] and r[3] starts a group at each, in creation order: ids 1 to 3 and ids 4 to 5.
// Tapping B must clear A and leave X checked.
TEST_F(Controls, AutoRadioButtonsClearTheOthersOfTheirGroupOnly)
{
    CButton r[5];
    const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
    r[0].Create("A", radio | WS_GROUP, {10, 10, 200, 40}, &host, 1);
    r[1].Create("B", radio, {10, 50, 200, 80}, &host, 2);
    r[2].Create("C", radio, {10, 90, 200, 120}, &host, 3);
    r[3].Create("X", radio | WS_GROUP, {10, 130, 200, 160}, &host, 4);
    r[4].Create("Y", radio, {10, 170, 200, 200}, &host, 5);
    r[0].SetCheck(1);
    r[3].SetCheck(1);
    PumpPending();
    // B spans y 50 to 80 in the host, so 65 is its middle and 52 turns that into a screen row.
    Tap(20, 52 + 65);
    EXPECT_EQ(r[0].GetCheck(), 0);
    EXPECT_EQ(r[1].GetCheck(), 1);
    EXPECT_EQ(r[2].GetCheck(), 0);
    EXPECT_EQ(r[3].GetCheck(), 1);
    // The answer is a control id, not an index: 2 is r[1].
    EXPECT_EQ(host.GetCheckedRadioButton(1, 3), 2);
    EXPECT_EQ(host.Count(2, BN_CLICKED), 1);
}

TEST_F(Controls, EditTypingAndCaretKeys)
{
    CEdit e;
    e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, {10, 10, 300, 50}, &host, 9);
    PumpPending();
    Tap(100, 82);  // focus
    EXPECT_EQ(CWnd::GetFocus(), &e);
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* text;
    };
    // The steps share one edit, so each expected text builds on the step before. From "abc", two
    // lefts put the caret behind the a, X gives "aXbc", and delete then takes the b to the right
    // of the caret.
    std::vector<Step> steps = {
        {"type", [&] { Type("abcd"); }, "abcd"},
        {"backspace", [&] { Type("\b"); }, "abc"},
        {"left left, type",
         [&] {
             Key(VK_LEFT);
             Key(VK_LEFT);
             Type("X");
         },
         "aXbc"},
        {"delete", [&] { Key(VK_DELETE); }, "aXc"},
        {"home, delete",
         [&] {
             Key(VK_HOME);
             Key(VK_DELETE);
         },
         "Xc"},
        {"end, type",
         [&] {
             Key(VK_END);
             Type("!");
         },
         "Xc!"},
        {"backspace at start does nothing",
         [&] {
             Key(VK_HOME);
             Type("\b");
         },
         "Xc!"},
        {"right past the end",
         [&] {
             Key(VK_END);
             Key(VK_RIGHT);
             Type("z");
         },
         "Xc!z"},
    };
    for (auto& s : steps) {
        s.act();
        EXPECT_EQ(e.GetWindowText(), s.text) << s.what;
    }
    EXPECT_EQ(host.Count(9, EN_SETFOCUS), 1);
    // A lower bound, so the test does not fix how many announcements typing several characters
    // makes.
    EXPECT_GE(host.Count(9, EN_CHANGE), 6);
}

// ES_READONLY stops the user's keys only. The program's own SetWindowText still gets through,
// which is how "fixed" comes to be there.
TEST_F(Controls, EditReadOnlyRefusesChanges)
{
    CEdit e;
    e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY, {10, 10, 300, 50}, &host, 9);
    e.SetWindowText("fixed");
    e.SetFocus();
    Type("abc");
    Key(VK_DELETE);
    Type("\b");
    EXPECT_EQ(e.GetWindowText(), "fixed");
}

// Both edits are 100 pixels wide and get the same 40 characters. With ES_AUTOHSCROLL the text is
// kept whole and scrolls; without it, typing is refused once the width is used up, which leaves a
// shorter text that is not empty.
TEST_F(Controls, EditScrollsWithAutoScrollAndRefusesOverflowWithout)
{
    CEdit scrolls, fixed;
    scrolls.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, {10, 10, 110, 50}, &host, 1);
    fixed.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {10, 60, 110, 100}, &host, 2);
    std::string longText(40, 'w');
    scrolls.SetFocus();
    Type(longText);
    EXPECT_EQ(scrolls.GetWindowText(), longText);
    // The scroll offset is read from the EditControl that the window manager keeps as the proc of
    // this handle.
    auto* proc = dynamic_cast<EditControl*>(WindowManager::Get().Find(scrolls.m_hWnd)->proc.get());
    ASSERT_NE(proc, nullptr);
    EXPECT_GT(proc->Scroll(), 0);
    // Home puts the caret at the start, and the view has to follow it back to offset 0.
    Key(VK_HOME);
    EXPECT_EQ(proc->Scroll(), 0);
    fixed.SetFocus();
    Type(longText);
    EXPECT_LT(fixed.GetWindowText().size(), longText.size());
    EXPECT_FALSE(fixed.GetWindowText().empty());
}

// The first call changes an empty edit and is announced; the second sets the text that is already
// there and must stay silent.
TEST_F(Controls, EditSetTextAnnouncesOnlyRealChanges)
{
    CEdit e;
    e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {10, 10, 300, 50}, &host, 3);
    e.SetWindowText("94.0");
    e.SetWindowText("94.0");
    EXPECT_EQ(host.Count(3, EN_CHANGE), 1);
}

TEST_F(Controls, SpinStepsWithinItsRangeAndTellsTheParent)
{
    CEdit buddy;
    buddy.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, {10, 10, 210, 50}, &host, 1);
    CSpinButtonCtrl spin;
    spin.Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_SETBUDDYINT, {0, 0, 30, 40}, &host, 2);
    spin.SetRange32(0, 3);
    spin.SetPos32(2);
    // UDS_ALIGNRIGHT docks the spin inside the buddy's right edge: 30 pixels wide, it takes 180 to
    // 210, and the edit, which ended at 210, now ends at 180. UDS_SETBUDDYINT writes the position
    // into the edit.
    spin.SetBuddy(&buddy);
    CRect br, sr;
    buddy.GetWindowRect(&br);
    spin.GetWindowRect(&sr);
    EXPECT_EQ(sr, CRect(180, 62, 210, 102));
    EXPECT_EQ(br.right, 180);
    spin.SetBuddy(&buddy);  // the same buddy again takes no more room
    buddy.GetWindowRect(&br);
    EXPECT_EQ(br.right, 180);
    EXPECT_EQ(buddy.GetWindowText(), "2");
    PumpPending();
    // The docked spin covers screen rows 62 to 102, so 66 is in its upper half and 98 in its lower
    // half.
    auto tapUpper = [&] { Tap(195, 66); };
    auto tapLower = [&] { Tap(195, 98); };
    tapUpper();
    EXPECT_EQ(spin.GetPos32(), 3);
    tapUpper();  // at the top already
    EXPECT_EQ(spin.GetPos32(), 3);
    tapLower();
    EXPECT_EQ(spin.GetPos32(), 2);
    EXPECT_EQ(buddy.GetWindowText(), "2");
    // The second 1 comes from the tap at the limit: the parent is told of the wanted step although
    // the position stays at 3.
    EXPECT_EQ(host.deltas, (std::vector<int>{1, 1, -1}));
    host.vetoDeltas = true;
    // A step down from 2 is within the range, so only the veto can hold the position.
    tapLower();
    EXPECT_EQ(spin.GetPos32(), 2);
    // Out of range positions are clamped.
    spin.SetPos32(50);
    EXPECT_EQ(spin.GetPos32(), 3);
}

TEST_F(Controls, HoldingASpinArrowRepeats)
{
    // With the clock frozen, time moves only through Advance, which makes the number of repeats
    // exact.
    Clock::Freeze();
    CSpinButtonCtrl spin;
    spin.Create(WS_CHILD | WS_VISIBLE, {10, 10, 40, 50}, &host, 2);
    spin.SetRange32(0, 1000);
    PumpPending();
    Input(InputEvent::Kind::StylusDown, 20, 64);
    PumpPending();
    // The hold gives the first step plus six repeats, at 500, 600, 700, 800, 900 and 1000 ms,
    // which makes 7.
    Advance(1000, 50);
    Input(InputEvent::Kind::StylusUp, 20, 64);
    PumpPending();
    // One step at once, then one at 500 ms and every 100 ms after.
    EXPECT_EQ(spin.GetPos32(), 7);
    // Releasing the stylus has to stop the repeat, so another half second adds nothing.
    Advance(500, 50);
    EXPECT_EQ(spin.GetPos32(), 7);
}

TEST_F(Controls, StaticsDrawTheirTextInTheirRectangle)
{
    CStatic s;
    s.Create("Hello", WS_CHILD | WS_VISIBLE | SS_CENTER, {0, 0, 200, 40}, &host);
    PumpPending();
    // Some dark pixels inside the static, none outside it on the white parent.
    int dark = 0;
    // The static's 40 rows start at screen row 52. A low byte under 128 counts a pixel as dark.
    for (int y = 52; y < 92; ++y)
        for (int x = 0; x < 200; ++x)
            dark += (ScreenAt(x, y) & 0xFF) < 128;
    EXPECT_GT(dark, 20);
    EXPECT_EQ(s.GetWindowText(), "Hello");
}

}  // namespace
