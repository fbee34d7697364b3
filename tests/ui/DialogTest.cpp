/*
 * Tests modal dialogs built from templates in static tables, and message boxes, for their data
 * exchange, keyboard handling, layout, timers and results. DoModal and MessageBox return only
 * after the window has been answered, so the taps and keys are queued with WhenIdle beforehand,
 * and what has to be seen of the open window is copied out from there. The Dialogs fixture makes
 * the tables current for the length of each test. DemoDlg moves values between its members and its
 * controls, and two small classes at the end cover resizing and a change of style before creation.
 */
#include "tests/support/UiTest.h"

#include "platform/gdi/DC.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CSpinButtonCtrl.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellMetrics.h"

#include <string>

namespace {

constexpr UINT kDlg = 300;
// The three radio buttons take kFirstRadio to kFirstRadio + 2, and the range searches for the
// checked one rely on these ids being consecutive.
constexpr int kName = 1000, kPlace = 1001, kFirstRadio = 1010, kSpin = 1020, kCount = 1021, kApply = 1030;

// The order of the entries matters. It is the tab order; the radio group runs from WS_GROUP on
// "Slow" up to the next WS_GROUP, on the count edit; and UDS_AUTOBUDDY makes the spin take the
// control before it as its buddy, so kSpin must directly follow kCount. Places and sizes are in
// dialog units, not pixels.
constexpr DialogItemTemplate kItems[] = {
    {-1, "STATIC", "Name:", WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 7, 40, 8},
    {kName, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 18, 171, 12},
    {kPlace, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 34, 171, 12},
    {kFirstRadio, "BUTTON", "Slow", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 52, 60, 10},
    {kFirstRadio + 1, "BUTTON", "Fast", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 7, 64, 60, 10},
    {kFirstRadio + 2, "BUTTON", "Impulse", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 7, 76, 60, 10},
    {kCount, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP, 90, 52, 50, 12},
    {kSpin, "msctls_updown32", "", WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 0, 0, 10,
     12},
    {kApply, "BUTTON", "Apply", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 90, 70, 50, 14},
    {IDOK, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 37, 92, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 93, 92, 50, 14},
};
constexpr DialogTemplate kTemplate{
    kDlg, "Demo Settings", WS_POPUP | WS_CAPTION | DS_SETFONT, "MS Shell Dlg", 8, 0, 0, 185, 120, kItems};
// Texts only, as in an About box: nothing in it can take the focus.
constexpr UINT kTextsDlg = 301;
constexpr DialogItemTemplate kTexts[] = {
    {-1, "STATIC", "Version 1", WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 7, 100, 8},
};
constexpr DialogTemplate kTextsTemplate{
    kTextsDlg, "About", WS_POPUP | WS_CAPTION | DS_SETFONT, "MS Shell Dlg", 8, 0, 0, 185, 60, kTexts};
constexpr const DialogTemplate* kDialogs[] = {&kTemplate, &kTextsTemplate};
const ResourceTables kTables(kDialogs, {}, {}, {});

// A dialog with data exchange for two texts and a radio group.
class DemoDlg : public CDialog {
public:
    DemoDlg() : CDialog(kDlg) {}
    BOOL OnInitDialog() override
    {
        // The base call comes first, as it fills the controls from the members through
        // DoDataExchange.
        CDialog::OnInitDialog();
        // The cast is unchecked, so the template entry for kSpin must stay an up-down control.
        auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kSpin));
        spin->SetRange32(0, 10);
        // With UDS_SETBUDDYINT this also shows the position in the count edit.
        spin->SetPos32(count);
        initCalls++;
        // Lets a test end the dialog before it takes any input; DoModal then returns the 77.
        if (endInInit)
            EndDialog(77);
        return TRUE;
    }
    // One list serves both directions: members to controls on opening, controls to members on OK.
    // The radio value is an index within the group, so the button kFirstRadio + 2 is stored as 2.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, kName, name);
        DDX_Text(dx, kPlace, place);
        DDX_Radio(dx, kFirstRadio, mode);
        DDX_Text(dx, kCount, count);
    }
    void OnTimer(UINT_PTR) { ticks++; }
    void OnApply() { applied++; }

    std::string name, place;
    int mode = 0, count = 0, initCalls = 0, ticks = 0, applied = 0;
    bool endInInit = false;

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DemoDlg, CDialog)
    ON_WM_TIMER()
    ON_BN_CLICKED(kApply, &DemoDlg::OnApply)
END_MESSAGE_MAP()

class Dialogs : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        m_previous = ResourceTables::SetCurrent(&kTables);
    }
    void TearDown() override
    {
        UiTest::TearDown();
        ResourceTables::SetCurrent(m_previous);
    }
    // Searches whatever window is in front, so it finds the dialog's controls only while no
    // message box lies above it.
    HWND Item(int id) { return ::GetDlgItem(Foreground(), id); }
    const ResourceTables* m_previous = nullptr;
};

TEST_F(Dialogs, OpensWithMembersShownAndOkTakesTheEdits)
{
    DemoDlg dlg;
    dlg.name = "Job";
    dlg.place = "Area";
    dlg.mode = 1;
    dlg.count = 4;
    std::string shownName, shownPlace;
    int shownMode = -1;
    // The shown values are read before any of the posted input is handled, so they are what the
    // dialog opened with.
    WhenIdle([&] {
        HWND d = Foreground();
        shownName = ::GetWindowText(::GetDlgItem(d, kName));
        shownPlace = ::GetWindowText(::GetDlgItem(d, kPlace));
        shownMode = CWnd::FromHandle(d)->GetCheckedRadioButton(kFirstRadio, kFirstRadio + 2);
        // Focus starts in the first field with its text selected: typing replaces it.
        PostText("New job");
        PostTapOn(Item(kFirstRadio + 2));
        PostTapOn(Item(IDOK));
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownName, "Job");
    EXPECT_EQ(shownPlace, "Area");
    // The query gives a control id while the member holds an index, so mode 1 appears as
    // kFirstRadio + 1.
    EXPECT_EQ(shownMode, kFirstRadio + 1);
    EXPECT_EQ(dlg.name, "New job");
    EXPECT_EQ(dlg.place, "Area");
    EXPECT_EQ(dlg.mode, 2);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(Dialogs, CancelLeavesTheMembersAlone)
{
    DemoDlg dlg;
    dlg.name = "Keep";
    WhenIdle([&] {
        PostText("changed");
        PostTapOn(Item(IDCANCEL));
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The typed text reached the edit only, since Cancel closes the dialog without copying the
    // controls back.
    EXPECT_EQ(dlg.name, "Keep");
}

TEST_F(Dialogs, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    struct Case {
        UINT key;
        INT_PTR result;
    };
    for (Case c : {Case{VK_RETURN, IDOK}, Case{VK_ESCAPE, IDCANCEL}}) {
        // A fresh dialog for each key, so the name is empty to begin with and stays empty after
        // Escape.
        DemoDlg dlg;
        WhenIdle([&] {
            PostText("typed");
            PostKey(c.key);
        });
        EXPECT_EQ(dlg.DoModal(), c.result) << c.key;
        EXPECT_EQ(dlg.name, c.result == IDOK ? "typed" : "") << c.key;
    }
}

TEST_F(Dialogs, ADialogWithNothingToFocusStillTakesEnterAndEscape)
{
    // The focus is with the window below the dialog, as a view has it.
    CWnd below;
    ASSERT_TRUE(below.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 52, 480, 588}, nullptr, 0));
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
        // The focus is set anew for each key, so both dialogs open over a window that holds it.
        below.SetFocus();
        CDialog dlg(kTextsDlg);
        // Neither IDOK nor IDCANCEL, so an ignored key shows up as a wrong result and not as a
        // dialog that stays open for ever.
        constexpr INT_PTR kIgnored = 99;
        WhenIdle([&] {
            PostKey(key);
            // Once the key has been handled: a dialog still open ignored it.
            WhenIdle([&] {
                if (dlg.m_hWnd)
                    dlg.EndDialog(kIgnored);
            });
        });
        EXPECT_EQ(dlg.DoModal(), key == VK_RETURN ? IDOK : IDCANCEL) << key;
        PumpPending();  // the check above, while dlg is still there
    }
}

TEST_F(Dialogs, TabWalksTheTabStopsInTemplateOrder)
{
    DemoDlg dlg;
    std::vector<int> order;
    // Queues itself again after each Tab, so the focus is read only once the key has been handled.
    // It is captured by reference and must outlive DoModal.
    std::function<void()> step = [&] {
        order.push_back(::GetDlgCtrlID(::GetFocus()));
        // The template has seven tab stops; the eighth reading shows that the focus wraps round to
        // the first.
        if (order.size() == 8) {
            PostKey(VK_ESCAPE);
            return;
        }
        PostKey(VK_TAB);
        WhenIdle(step);
    };
    WhenIdle(step);
    dlg.DoModal();
    // The spin, the static text and the second and third radio buttons have no WS_TABSTOP and are
    // passed over.
    EXPECT_EQ(order, (std::vector<int>{kName, kPlace, kFirstRadio, kCount, kApply, IDOK, IDCANCEL, kName}));
}

TEST_F(Dialogs, ControlsArePlacedInDialogUnitsOverTheClientArea)
{
    DemoDlg dlg;
    CRect dialogRect, okRect, spinRect, countRect;
    CSize base;
    WhenIdle([&] {
        HWND d = Foreground();
        CWnd::FromHandle(d)->GetWindowRect(&dialogRect);
        CWnd::FromHandle(Item(IDOK))->GetWindowRect(&okRect);
        CWnd::FromHandle(Item(kSpin))->GetWindowRect(&spinRect);
        CWnd::FromHandle(Item(kCount))->GetWindowRect(&countRect);
        base = dlg.BaseUnits();
        PostKey(VK_ESCAPE);
    });
    dlg.DoModal();
    // The dialog covers the whole client area whatever size its template gives.
    EXPECT_EQ(dialogRect, shell::kClientArea);
    EXPECT_GT(base.cx, 4);
    EXPECT_GT(base.cy, 8);
    // A horizontal unit is a quarter of base.cx and a vertical one an eighth of base.cy, and the
    // template puts OK at 37, 92. With a base of 8 by 16, for example, that is 74 pixels from the
    // left and 184 below the top of the client area.
    EXPECT_EQ(okRect.left, 37 * base.cx / 4);
    EXPECT_EQ(okRect.top, shell::kClientArea.top + 92 * base.cy / 8);
    // The spin sits at its buddy's right edge.
    EXPECT_EQ(spinRect.right, 140 * base.cx / 4);
    // The 140 above is the count edit's left of 90 plus its width of 50. The edit gives up the
    // room the spin takes, so the two meet without overlapping.
    EXPECT_EQ(countRect.right, spinRect.left);
    EXPECT_EQ(spinRect.top, countRect.top);
}

TEST_F(Dialogs, TimersKeepTickingWhileTheDialogIsUp)
{
    Clock::Freeze();
    DemoDlg dlg;
    std::thread outside;
    WhenIdle([&] {
        // The timer belongs to the dialog's window, so it can be set only once that is up. Ten
        // steps of 100 ms at a period of 200 ms give the five ticks expected.
        dlg.SetTimer(1, 200);
        outside = AdvanceFromOutside(10, 100, [&] { PostKey(VK_ESCAPE); });
    });
    dlg.DoModal();
    outside.join();
    EXPECT_EQ(dlg.ticks, 5);
}

TEST_F(Dialogs, EndDialogInInitAndMissingTemplates)
{
    DemoDlg ended;
    ended.endInInit = true;
    EXPECT_EQ(ended.DoModal(), 77);
    // No table has a template with this id, so DoModal reports -1 and there is no dialog to
    // answer.
    CDialog missing(9999);
    EXPECT_EQ(missing.DoModal(), -1);
}

TEST_F(Dialogs, BadNumberFailsTheExchangeAndKeepsTheDialogOpen)
{
    DemoDlg dlg;
    int boxes = 0;
    WhenIdle([&] {
        ::SetWindowText(Item(kCount), "many");
        // OK runs the exchange, which cannot turn "many" into the number for count. It complains
        // in a message box and the dialog stays open.
        PostTapOn(Item(IDOK));
        WhenIdle([&] {
            // The complaint is up; answer it, then cancel the dialog.
            if (Foreground() && CWnd::FromHandle(Foreground())->GetClassName() == MessageBoxWindow::kClassName)
                ++boxes;
            PostKey(VK_RETURN);
            WhenIdle([&] { PostTapOn(Item(IDCANCEL)); });
        });
    });
    // The result comes from the later tap on Cancel, which shows that the failed OK did not close
    // the dialog.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes, 1);
}

using MessageBoxes = Dialogs;

// The alias gives these tests a suite name of their own on the same fixture.
TEST_F(MessageBoxes, ButtonsAnswerWithTheirIds)
{
    struct Case {
        UINT type;
        int button;
    };
    for (Case c : {Case{MB_YESNOCANCEL | MB_ICONQUESTION, IDYES}, Case{MB_YESNOCANCEL | MB_ICONQUESTION, IDNO},
                   Case{MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL}, Case{MB_OK, IDOK}}) {
        std::string caption, text;
        WhenIdle([&] {
            caption = ::GetWindowText(Foreground());
            PostTapOn(::GetDlgItem(Foreground(), c.button));
        });
        EXPECT_EQ(::MessageBox(nullptr, "Are you sure?", "Question", c.type), c.button);
        EXPECT_EQ(caption, "Question");
    }
}

TEST_F(MessageBoxes, KeysAnswerAndOwnerIsDisabledMeanwhile)
{
    CWnd owner;
    owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, shell::kClientArea, nullptr, 0);
    struct Case {
        UINT type;
        UINT key;
        int result;
    };
    // Return presses the first button, which is Yes or OK here. Escape means Cancel where the box
    // has such a button, and OK where OK is the only one.
    for (Case c : {Case{MB_YESNOCANCEL, VK_RETURN, IDYES}, Case{MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
                   Case{MB_OK, VK_ESCAPE, IDOK}, Case{MB_OK | MB_ICONERROR, VK_RETURN, IDOK}}) {
        // Starts with the value that fails the check, so a queued step that never ran is noticed.
        bool ownerEnabled = true;
        WhenIdle([&] {
            // Read while the box is up, because the owner is enabled again by the time MessageBox
            // returns.
            ownerEnabled = owner.IsWindowEnabled();
            PostKey(c.key);
        });
        EXPECT_EQ(::MessageBox(owner.m_hWnd, "Text", "Caption", c.type), c.result);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
}

}  // namespace

namespace {

// Lays its controls out itself on every resize, as the meter's dialogs do.
class SizingDlg : public CDialog {
public:
    SizingDlg() : CDialog(kDlg) {}
    void OnSize(UINT type, int cx, int cy)
    {
        CDialog::OnSize(type, cx, cy);
        sizes.push_back({cx, cy});
        // Each call overwrites the flag, so it belongs to the last size received, the one the test
        // compares.
        controlsThere = GetDlgItem(IDOK) != nullptr;
        // A size that arrives before the controls are created finds no button and moves nothing.
        if (CWnd* ok = GetDlgItem(IDOK))
            ok->MoveWindow(cx - 130, 10, 120, 40);
    }
    std::vector<std::pair<int, int>> sizes;
    bool controlsThere = false;

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SizingDlg, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

TEST_F(Dialogs, SizeArrivesOnceTheControlsExist)
{
    SizingDlg dlg;
    CRect ok;
    WhenIdle([&] {
        CWnd::FromHandle(Item(IDOK))->GetWindowRect(&ok);
        PostKey(VK_ESCAPE);
    });
    dlg.DoModal();
    ASSERT_FALSE(dlg.sizes.empty());
    EXPECT_EQ(dlg.sizes.back(), (std::pair<int, int>{480, 536}));
    EXPECT_TRUE(dlg.controlsThere);
    // The left edge is 480 - 130 = 350. The client area starts at screen row 52, which turns the y
    // of 10 into 62, and the size of 120 by 40 gives the other two edges.
    EXPECT_EQ(ok, CRect(350, 62, 470, 102));
}

// A window class may change its style before creation.
class Borderless : public CWnd {
public:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        // Changes the style the window is about to be created with; returning TRUE lets the
        // creation go on.
        cs.style &= ~WS_BORDER;
        return TRUE;
    }
};

TEST_F(Dialogs, PreCreateWindowAndTheScreenContext)
{
    Borderless w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "SkinnedPopup", WS_POPUP | WS_BORDER, {0, 0, 10, 10}, nullptr, 7777));
    EXPECT_EQ(w.GetStyle() & WS_BORDER, 0u);
    CDC* dc = CWnd::GetDesktopWindow()->GetDC();
    // The screen reports 192 pixels per logical inch vertically.
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSY), 192);
    CWnd::GetDesktopWindow()->ReleaseDC(dc);
    // Sent to the bottom first, so that being in front afterwards is the work of the second call
    // and not of the order of creation. The two flags make both calls ignore the zero position and
    // size.
    w.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    w.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The front of the root's list of children is the topmost window.
    EXPECT_EQ(WindowManager::Get().Root()->children.front()->handle, w.m_hWnd);
}

}  // namespace
