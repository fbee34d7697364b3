// The dialog base: the title and its header line by the screen's
// resolution, the fonts of push buttons and edit fields, no scroll bars,
// the soft input panel with the focus of editable fields, and the control
// classes that take the stylus straight.

#include "platform/gdi/DC.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/SoftInputPanel.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowClass.h"
#include "skin/CDlgButton.h"
#include "skin/CDlgEdit.h"
#include "skin/CDlgSpinButton.h"
#include "skin/CDlgStatic.h"
#include "skin/CTitledDialog.h"
#include "tests/support/UiTest.h"

namespace {

constexpr UINT kTitled = 900, kUntitled = 901;
constexpr int kEdit = 910, kReadOnly = 911, kPush = 912, kRadio = 913, kCombo = 914, kList = 915, kCount = 916,
              kSpin = 917;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kEditStyle = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Order counts: UDS_AUTOBUDDY ties the up-down control to the window just before it, so kSpin must
// directly follow the field kCount. UDS_ALIGNRIGHT then puts it at that field's right edge,
// whatever position is given here.
constexpr DialogItemTemplate kTitledItems[] = {
    {CTitledDialog::kTitleId, "STATIC", "Titled", kChild | SS_LEFT, 4, 2, 177, 10},
    {kEdit, "EDIT", "", kEditStyle, 7, 20, 100, 12},
    {kReadOnly, "EDIT", "fixed", kEditStyle | ES_READONLY, 7, 36, 100, 12},
    {kPush, "BUTTON", "Push", kChild | WS_TABSTOP | BS_PUSHBUTTON, 7, 52, 50, 14},
    {kRadio, "BUTTON", "Radio", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 7, 70, 60, 10},
    {kCombo, "COMBOBOX", "", kChild | WS_TABSTOP | WS_GROUP | CBS_DROPDOWN, 7, 84, 100, 12},
    {kList, "COMBOBOX", "", kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 7, 100, 100, 12},
    {kCount, "EDIT", "3", kEditStyle | WS_GROUP, 120, 20, 40, 12},
    {kSpin, "msctls_updown32", "", kChild | UDS_ALIGNRIGHT | UDS_AUTOBUDDY, 0, 0, 10, 12},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 52, 50, 14},
};
// The same look asked for with scroll bars, which it does without.
constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT | WS_VSCROLL | WS_HSCROLL;
constexpr DialogTemplate kTitledTemplate{kTitled, "Titled", kDialogStyle, "Tahoma", 8, 0, 0, 185, 140, kTitledItems};
// Without a kTitleId item the dialog has no title to place, and so draws no header line.
constexpr DialogItemTemplate kUntitledItems[] = {
    {kEdit, "EDIT", "", kEditStyle, 7, 20, 100, 12},
    {kPush, "BUTTON", "Push", kChild | WS_TABSTOP | BS_PUSHBUTTON, 7, 52, 50, 14},
};
constexpr DialogTemplate kUntitledTemplate{kUntitled, "Untitled", kDialogStyle, "Tahoma", 8,
                                           0,         0,          185,          140,      kUntitledItems};
constexpr const DialogTemplate* kDialogs[] = {&kTitledTemplate, &kUntitledTemplate};
// The fixture makes these tables current, so that Create finds both templates by id.
const ResourceTables kTables(kDialogs, {}, {}, {});

// A combo box as far as the input panel cares: it takes the focus on a tap
// and tells its parent when it gains and loses it.
class ComboProcedure : public WindowProcedure {
public:
    // Passes focus changes on as WM_COMMAND, with the control's id in the low word of wParam and
    // the notification code in the high word, as a real combo box does. The drop-down and the
    // drop-down list both send them, so the dialog has to tell the two apart by something else.
    LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_LBUTTONDOWN:
            ::SetFocus(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            ::SendMessage(::GetParent(hwnd), WM_COMMAND,
                          MAKEWPARAM(WORD(::GetDlgCtrlID(hwnd)), message == WM_SETFOCUS ? CBN_SETFOCUS : CBN_KILLFOCUS),
                          reinterpret_cast<LPARAM>(hwnd));
            return 0;
        default:
            return DefaultWindowProc(hwnd, message, wParam, lParam);
        }
    }
};

// A dialog with its controls bound to the skin's control classes, which counts the clicks and
// scroll messages that reach it.
class TitledDlg : public CTitledDialog {
public:
    explicit TitledDlg(UINT id) : CTitledDialog(id, nullptr) {}
    // Binds the members to their controls, so that GetDlgItem gives back these very objects. The
    // untitled template has neither title nor spin button, so without a title item the exchange
    // stops and the controls stay unbound.
    void DoDataExchange(CDataExchange* dx) override
    {
        if (!GetDlgItem(kTitleId))
            return;
        DDX_Control(dx, kTitleId, title);
        DDX_Control(dx, kEdit, edit);
        DDX_Control(dx, kPush, push);
        DDX_Control(dx, kSpin, spin);
    }
    void OnPush() { ++pushes; }
    // An up-down control sends SB_THUMBPOSITION for a change of position and SB_ENDSCROLL at the
    // end; only the first is counted, so one step adds one.
    void OnVScroll(UINT code, UINT, CScrollBar*) { scrolls += code == SB_THUMBPOSITION; }

    CDlgStatic title;
    CDlgEdit edit;
    CDlgButton push;
    CDlgSpinButton spin;
    int pushes = 0, scrolls = 0;

protected:
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TitledDlg, CTitledDialog)
    ON_BN_CLICKED(kPush, &TitledDlg::OnPush)
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

class TitledDialog : public UiTest {
protected:
    // The tables and the COMBOBOX class have to be in place before a test creates a dialog, as the
    // templates are looked up by id and name that class. The input panel is shared between tests,
    // so each one starts with it down.
    void SetUp() override
    {
        UiTest::SetUp();
        m_previous = ResourceTables::SetCurrent(&kTables);
        WindowClassRegistry::Register(
            {"COMBOBOX", 0, GetSysColorBrush(COLOR_WINDOW), [] { return std::make_unique<ComboProcedure>(); }});
        SoftInputPanel::Get().Lower();
    }
    // The base class is torn down while the test's tables are still current; the previous ones
    // come back last.
    void TearDown() override
    {
        SoftInputPanel::Get().Lower();
        UiTest::TearDown();
        ResourceTables::SetCurrent(m_previous);
    }
    // Pumps the pending messages, so that painting queued by the creation is done before the test
    // looks at the screen.
    void Open(TitledDlg& dlg, UINT id)
    {
        ASSERT_TRUE(dlg.Create(id));
        PumpPending();
    }
    // A tap at the middle of a control of the dialog.
    void TapItem(const CWnd& dlg, int id)
    {
        CWnd* item = dlg.GetDlgItem(id);
        ASSERT_NE(item, nullptr) << id;
        CRect r;
        item->GetWindowRect(&r);
        Tap(r.CenterPoint().x, r.CenterPoint().y);
    }
    static bool SipUp() { return SoftInputPanel::Get().IsUp(); }
    // How many pixels of screen row y have the colour.
    static int RowCount(int y, COLORREF color)
    {
        int n = 0;
        for (int x = 0; x < screen::kWidth; ++x)
            n += ScreenAt(x, y) == ColorToPixel(color);
        return n;
    }
    const ResourceTables* m_previous = nullptr;
};

// Checks the layout rules as plain arithmetic, without a window. Lengths scale from 96 dpi: the
// title's left edge 8 becomes 16 at 192 dpi, and its right edge is 480 - 16 = 464. A font height
// is points times dpi over 72, rounded and negated: 8 points give 10.67, so -11, at 96 dpi and
// 21.33, so -21, at 192.
TEST(TitledDialogRules, TitleAndHeaderLineFollowTheResolution)
{
    const struct {
        int dpi;
        CRect title;  // for a dialog 480 wide
        int lineTop, lineHeight;
        int font9, font8;
    } cases[] = {
        {96, {8, 3, 472, 19}, 21, 1, -12, -11},
        {192, {16, 6, 464, 38}, 42, 2, -24, -21},
        // No screen context: everything collapses to the corner, nothing breaks.
        {-1, {0, 0, 480, 0}, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CTitledDialog::TitleRect(c.dpi, c.dpi, 480), c.title) << c.dpi;
        const CRect line = CTitledDialog::HeaderLine(c.dpi, {0, 0, 480, 536});
        EXPECT_EQ(line, CRect(0, c.lineTop, 480, c.lineTop + c.lineHeight)) << c.dpi;
        EXPECT_EQ(CTitledDialog::FontHeight(c.dpi, 9), c.font9) << c.dpi;
        EXPECT_EQ(CTitledDialog::FontHeight(c.dpi, 8), c.font8) << c.dpi;
    }
    // The screen's own, kept.
    EXPECT_EQ(CTitledDialog::ScreenResolution(), CSize(192, 192));
}

// Fonts are compared by the address of the dialog's own CFont members, so an equal-looking font
// made elsewhere would not pass. The combo boxes share the large font with the edits, while the
// radio button, though its class is BUTTON too, gets none of the four.
TEST_F(TitledDialog, ButtonsAndEditsGetTheirFontsTheRestKeepsTheTemplates)
{
    TitledDlg dlg(kTitled);
    Open(dlg, kTitled);
    auto fontOf = [&](int id) { return dlg.GetDlgItem(id)->GetFont(); };
    EXPECT_EQ(fontOf(kPush), &dlg.m_smallBoldFont);
    EXPECT_EQ(fontOf(IDOK), &dlg.m_smallBoldFont);
    EXPECT_EQ(fontOf(CTitledDialog::kTitleId), &dlg.m_smallBoldFont);
    EXPECT_EQ(fontOf(kEdit), &dlg.m_largeFont);
    EXPECT_EQ(fontOf(kReadOnly), &dlg.m_largeFont);
    EXPECT_EQ(fontOf(kCombo), &dlg.m_largeFont);
    EXPECT_EQ(fontOf(kList), &dlg.m_largeFont);
    for (int id : {kRadio, kSpin}) {
        CFont* f = fontOf(id);
        for (CFont* mine : {&dlg.m_smallFont, &dlg.m_smallBoldFont, &dlg.m_largeFont, &dlg.m_largeBoldFont})
            EXPECT_NE(f, mine) << id;
    }
    // At the screen's 192 dpi, 8 points give -21 and 9 points give -24.
    const struct {
        CFont* font;
        int height, weight;
    } fonts[] = {{&dlg.m_smallFont, -21, 400},
                 {&dlg.m_smallBoldFont, -21, 700},
                 {&dlg.m_largeFont, -24, 400},
                 {&dlg.m_largeBoldFont, -24, 700}};
    for (const auto& f : fonts) {
        LOGFONT lf{};
        ASSERT_TRUE(f.font->GetLogFont(&lf));
        EXPECT_EQ(lf.lfHeight, f.height);
        EXPECT_EQ(lf.lfWeight, f.weight);
        EXPECT_EQ(lf.FaceName(), "Tahoma");
        EXPECT_EQ(lf.lfItalic + lf.lfUnderline + lf.lfWidth + lf.lfCharSet, 0);
    }
    EXPECT_EQ(dlg.GetStyle() & (WS_VSCROLL | WS_HSCROLL), 0u);
    dlg.DestroyWindow();
}

TEST_F(TitledDialog, TheTitleSitsByTheRuleInTheHighlightColourOverItsLine)
{
    TitledDlg dlg(kTitled);
    Open(dlg, kTitled);
    CRect client;
    dlg.GetClientRect(&client);
    CRect title;
    dlg.GetDlgItem(CTitledDialog::kTitleId)->GetWindowRect(&title);
    // From here on the title is in client coordinates, so reading the screen below needs top added
    // to each row; the columns serve as they are.
    dlg.ScreenToClient(&title);
    EXPECT_EQ(title, CRect(16, 6, client.Width() - 16, 38));
    // Two rows at 42 and 43 of the client, edge to edge; none around them.
    const int top = shell::kClientArea.top;
    EXPECT_EQ(RowCount(top + 42, GetSysColor(COLOR_WINDOWTEXT)), screen::kWidth);
    EXPECT_EQ(RowCount(top + 43, GetSysColor(COLOR_WINDOWTEXT)), screen::kWidth);
    EXPECT_EQ(RowCount(top + 41, GetSysColor(COLOR_WINDOWTEXT)), 0);
    EXPECT_EQ(RowCount(top + 44, GetSysColor(COLOR_WINDOWTEXT)), 0);
    int highlight = 0, grey = 0;
    for (int y = title.top; y < title.bottom; ++y) {
        for (int x = title.left; x < title.right; ++x) {
            const COLORREF c = PixelToColor(ScreenAt(x, top + y));
            highlight += c == GetSysColor(COLOR_HIGHLIGHT);
            // Text in the window-text colour would give black and greys.
            grey += GetRValue(c) == GetBValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) < 200;
        }
    }
    EXPECT_GT(highlight, 50) << "the title's text";
    EXPECT_EQ(grey, 0);
    dlg.DestroyWindow();
}

TEST_F(TitledDialog, WithoutATitleThereIsNoLineButTheFontsAndThePanelStill)
{
    TitledDlg dlg(kUntitled);
    Open(dlg, kUntitled);
    const int top = shell::kClientArea.top;
    // These twelve rows take in 42 and 43, where the titled dialog has its line.
    for (int y = top + 36; y < top + 48; ++y)
        EXPECT_EQ(RowCount(y, GetSysColor(COLOR_WINDOWTEXT)), 0) << y;
    // DoDataExchange bound nothing here, so the fonts and the panel's behaviour come from the base
    // dialog and not from the bound control classes.
    EXPECT_EQ(dlg.GetDlgItem(kPush)->GetFont(), &dlg.m_smallBoldFont);
    EXPECT_EQ(dlg.GetDlgItem(kEdit)->GetFont(), &dlg.m_largeFont);
    EXPECT_EQ(dlg.GetStyle() & (WS_VSCROLL | WS_HSCROLL), 0u);
    TapItem(dlg, kEdit);
    EXPECT_TRUE(SipUp());
    TapItem(dlg, kPush);
    EXPECT_FALSE(SipUp());
    dlg.DestroyWindow();
}

TEST_F(TitledDialog, ThePanelComesUpForEditableFieldsOnly)
{
    TitledDlg dlg(kTitled);
    Open(dlg, kTitled);
    // Each step taps a control; the panel is then up or down.
    const struct {
        int tap;
        bool up;
        const char* why;
    } steps[] = {
        {kEdit, true, "an editable field raises it"},
        {kPush, false, "a push button taking the focus lowers it"},
        {kReadOnly, false, "a read-only field leaves it down"},
        {kEdit, true, "up again"},
        {kReadOnly, false, "the editable field losing the focus lowers it"},
        {kCombo, true, "an editable drop-down combo box raises it"},
        {kList, false, "a drop-down list is no field to type in"},
        {kCombo, true, "up again"},
        {kRadio, false, "the combo box losing the focus lowers it"},
    };
    // One dialog serves all steps, so each starts from the focus and panel that the step before
    // left. kReadOnly after kPush finds the panel down and leaves it so; after kEdit the panel
    // goes down because kEdit loses the focus.
    for (const auto& s : steps) {
        TapItem(dlg, s.tap);
        EXPECT_EQ(SipUp(), s.up) << s.why;
    }
    // A read-only field that gets the focus while the panel is up leaves it up.
    SoftInputPanel::Get().Raise();
    // The focus was last on the radio button, and losing it there does not touch the panel, so the
    // result shows what the read-only field alone does.
    dlg.GetDlgItem(kReadOnly)->SetFocus();
    PumpPending();
    EXPECT_TRUE(SipUp());
    dlg.DestroyWindow();
}

TEST_F(TitledDialog, TheControlClassesTakeTheStylusAsTheControlsDo)
{
    TitledDlg dlg(kTitled);
    Open(dlg, kTitled);
    // Each is the framework object of its control.
    EXPECT_EQ(dlg.GetDlgItem(kPush), &dlg.push);
    EXPECT_EQ(dlg.GetDlgItem(kEdit), &dlg.edit);
    EXPECT_EQ(dlg.GetDlgItem(kSpin), &dlg.spin);
    EXPECT_EQ(dlg.GetDlgItem(CTitledDialog::kTitleId), &dlg.title);
    TapItem(dlg, kPush);
    EXPECT_EQ(dlg.pushes, 1);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.push);
    TapItem(dlg, kEdit);
    EXPECT_EQ(CWnd::GetFocus(), &dlg.edit);
    // The typing reaches the edit because the tap before it moved the focus there.
    Type("12");
    EXPECT_EQ(dlg.edit.GetWindowText(), "12");
    dlg.spin.SetRange32(0, 10);
    dlg.spin.SetPos32(5);
    CRect spin;
    dlg.spin.GetWindowRect(&spin);
    // Two rows below the top lies the up arrow: from 5, in a range of 0 to 10, it steps to 6 and
    // sends the dialog one message with the new position.
    Tap(spin.CenterPoint().x, spin.top + 2);
    EXPECT_EQ(dlg.spin.GetPos32(), 6);
    EXPECT_EQ(dlg.scrolls, 1);
    dlg.DestroyWindow();
}

}  // namespace
