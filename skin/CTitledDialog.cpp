/*
 * OnInitDialog makes the fonts and hands them to the controls, which only borrow them. OnSize
 * places the title and OnPaint draws the line below it, both from the kept screen resolution and
 * both skipped when the dialog has no title control. OnCommand watches focus notifications to
 * raise or lower the input panel, then lets the command continue on its way.
 */
#include "skin/CTitledDialog.h"

#include "platform/gdi/DC.h"
#include "platform/ui/CClientDC.h"
#include "platform/ui/CPaintDC.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/SystemColors.h"

#include <cmath>

IMPLEMENT_DYNAMIC(CTitledDialog, CDialog)

BEGIN_MESSAGE_MAP(CTitledDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr const char* kComboBoxClass = "COMBOBOX";

// The screen's dots per inch one way; -1 without a screen context.
int ScreenDpi(int index)
{
    CClientDC screen(CWnd::GetDesktopWindow());
    return screen.GetSafeHdc() ? screen.GetDeviceCaps(index) : -1;
}

}  // namespace

CTitledDialog::CTitledDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CTitledDialog::~CTitledDialog()
{
    // The controls must not keep drawing with fonts that are going.
    if (m_hWnd)
        DestroyWindow();
}

CSize CTitledDialog::ScreenResolution()
{
    static const CSize kept(ScreenDpi(LOGPIXELSX), ScreenDpi(LOGPIXELSY));
    return kept;
}

// Adding 0.5 and truncating, as lround does for every resolution there can
// be (the -1 of no screen gives 0 either way).
int CTitledDialog::FontHeight(int dpi, int points) { return -static_cast<int>(std::lround(dpi * points / 72.0)); }

// The integer divisions truncate at each step. At 96 by 96 dpi and cx = 240, left is 816 / 96 = 8
// and top is 6 / 2 = 3; the right edge is 8 + 224 = 232 and the bottom 3 + 16 = 19.
CRect CTitledDialog::TitleRect(int x, int y, int cx)
{
    const int left = ((x + 6) * 8) / 96;
    const int top = (((y + 8) * 6) / 96) / 2;
    return {left, top, left + (cx - 2 * left), top + ((y + 3) * 16) / 96};
}

// Adding 48 before dividing by 96 rounds to the nearest pixel. At 96 dpi the line starts 21 pixels
// down and is 1 thick; at 192 dpi it starts 42 down and is 2 thick.
CRect CTitledDialog::HeaderLine(int y, const CRect& client)
{
    const int top = client.top + (y * 21 + 48) / 96;
    return {client.left, top, client.right, top + (y + 48) / 96};
}

void CTitledDialog::CreateFonts()
{
    const int dpi = ScreenDpi(LOGPIXELSY);
    auto make = [&](CFont& font, int points, int weight) {
        LOGFONT lf{};
        // At 96 dpi, 8 points give 10.67 and so -11, while 9 points give exactly -12.
        lf.lfHeight = FontHeight(dpi, points);
        lf.lfWeight = weight;
        lf.SetFaceName("Tahoma");
        // Frees an earlier font, so the fonts can be made again on the same object.
        font.DeleteObject();
        font.CreateFontIndirect(&lf);
    };
    make(m_smallFont, 8, FW_NORMAL);
    make(m_smallBoldFont, 8, FW_BOLD);
    make(m_largeFont, 9, FW_NORMAL);
    make(m_largeBoldFont, 9, FW_BOLD);
}

BOOL CTitledDialog::OnInitDialog()
{
    CreateFonts();
    CDialog::OnInitDialog();
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
        const std::string cls = child->GetClassName();
        // The button type is a number in the low bits, not a set of flags, so it is masked and
        // compared whole. Check boxes and group boxes share the window class but keep their font.
        const DWORD kind = child->GetStyle() & BS_TYPEMASK;
        if (cls == kButtonClass && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON))
            child->SetFont(&m_smallBoldFont, TRUE);
        else if (cls == kEditClass || cls == kComboBoxClass)
            child->SetFont(&m_largeFont, TRUE);
    }
    if (CWnd* title = Title())
        title->SetFont(&m_smallBoldFont, TRUE);
    // TRUE lets the system give the focus to the first control.
    return TRUE;
}

void CTitledDialog::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    if (GetStyle() & (WS_HSCROLL | WS_VSCROLL))
        ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0);
    // The title can be absent here, since a size message may arrive before the controls exist.
    CWnd* title = Title();
    if (!title)
        return;
    const CSize dpi = ScreenResolution();
    title->MoveWindow(TitleRect(dpi.cx, dpi.cy, cx), TRUE);
}

void CTitledDialog::OnPaint()
{
    CPaintDC dc(this);
    if (!Title())
        return;
    CRect client;
    GetClientRect(&client);
    const CRect line = HeaderLine(ScreenResolution().cy, client);
    // An empty opaque text fills the band with the background colour.
    const COLORREF old = dc.SetBkColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.ExtTextOut(line.left, line.top, ETO_OPAQUE, &line, "");
    dc.SetBkColor(old);
}

HBRUSH CTitledDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    CWnd* title = Title();
    // Handles are compared because different CWnd objects can stand for the same window.
    if (dc && wnd && title && wnd->m_hWnd == title->m_hWnd)
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHT));
    return brush;
}

void CTitledDialog::OnLButtonDown(UINT flags, CPoint point)
{
    DefWindowProc(WM_LBUTTONDOWN, flags, PointToLParam(point));
}

BOOL CTitledDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Menu and accelerator commands carry no control handle and skip the panel handling.
    if (CWnd* control = lParam ? CWnd::FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr) {
        const WORD code = HIWORD(wParam);
        const std::string cls = control->GetClassName();
        const DWORD style = control->GetStyle();
        // When the focus moves between two editable fields, the loss is reported before the gain,
        // so the panel ends up raised.
        if (cls == kEditClass && !(style & ES_READONLY)) {
            if (code == EN_SETFOCUS)
                SHSipPreference(m_hWnd, SIP_UP);
            else if (code == EN_KILLFOCUS)
                SHSipPreference(m_hWnd, SIP_DOWN);
        } else if (cls == kComboBoxClass && (style & 0xF) == CBS_DROPDOWN) {
            // CBS_DROPDOWN boxes have a field to type in; a CBS_DROPDOWNLIST box has none and
            // leaves the panel alone.
            if (code == CBN_SETFOCUS)
                SHSipPreference(m_hWnd, SIP_UP);
            else if (code == CBN_KILLFOCUS)
                SHSipPreference(m_hWnd, SIP_DOWN);
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}
