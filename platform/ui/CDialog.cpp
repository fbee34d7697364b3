/*
 * Creates dialogs from templates, runs them modally or modelessly, and translates the keyboard
 * messages that move between controls. CreateFromTemplate first settles the font and base units,
 * then makes the window and its controls, and only then sends WM_INITDIALOG, whose default handler
 * loads the controls through UpdateData. DoModalWith wraps this in disabling the owner, running
 * the loop and restoring the focus. EndDialog finishes both kinds, with m_modal deciding whether
 * the window is hidden for DoModalWith to destroy or destroyed at once.
 */
#include "platform/ui/CDialog.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/ResourceTables.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::OnInitDialogMessage)
    ON_COMMAND(IDOK, &CDialog::OnOKCommand)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (m_hWnd)
        DestroyWindow();
}

// A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
// height, with fractions cut off. With base units 11 x 27, x = 34 becomes 374 / 4 = 93 and y = 2
// becomes 54 / 8 = 6. Edges are converted rather than sizes, so controls that share an edge in the
// template share it in pixels.
CRect CDialog::MapDialogRect(const CRect& du) const
{
    auto mx = [&](int v) { return v * m_baseUnits.cx / 4; };
    auto my = [&](int v) { return v * m_baseUnits.cy / 8; };
    return {mx(du.left), my(du.top), mx(du.right), my(du.bottom)};
}

bool CDialog::CreateFromTemplate(const DialogTemplate& t, CWnd* owner, bool visible)
{
    // The template's font gives the dialog units their size.
    LOGFONT lf{};
    int points = t.pointSize > 0 ? t.pointSize : 8;
    // A negative height asks for the character height without internal leading. At 192 dpi, 8
    // points are 21.33 pixels, which gives -21.
    lf.lfHeight = -static_cast<int>(std::lround(points * screen::kDpi / 72.0));
    lf.lfWeight = FW_NORMAL;
    lf.SetFaceName(t.fontFace && *t.fontFace ? t.fontFace : "Tahoma");
    // Replaces m_font and measures it, so the last call decides which font the controls get.
    auto measure = [&](const LOGFONT& f) {
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&f);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&m_font);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        CSize ext = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        // Averages the 52 letters with rounding: a width of 560 gives 560 / 26 = 21, then (21 + 1)
        // / 2 = 11.
        return CSize((ext.cx / 26 + 1) / 2, tm.tmHeight);
    };
    m_baseUnits = measure(lf);
    // Dialogs fill the client area. A template that would not fit there with
    // this font is drawn smaller as a whole, font and all, so that its texts
    // keep the room the template gives them.
    CRect area = shell::kClientArea;
    double scale = 1.0;
    // The template is t.cx * base width / 4 pixels wide, so this ratio is the factor that makes it
    // just fit. Starting from 1.0 with min means templates are shrunk but not enlarged, and the
    // tighter direction wins.
    if (t.cx > 0 && m_baseUnits.cx > 0)
        scale = std::min(scale, 4.0 * area.Width() / (double(t.cx) * m_baseUnits.cx));
    if (t.cy > 0 && m_baseUnits.cy > 0)
        scale = std::min(scale, 8.0 * area.Height() / (double(t.cy) * m_baseUnits.cy));
    if (scale < 1.0) {
        // Heights are negative here, hence the two sign changes; the font does not go below 8
        // pixels.
        lf.lfHeight = -std::max(8, static_cast<int>(std::lround(-lf.lfHeight * scale)));
        m_baseUnits = measure(lf);
        // Rounding and the 8 pixel floor can leave the new font slightly too large, so the units
        // are capped as well. For an area 500 high and t.cy = 200 the cap is 8 * 500 / 200 = 20,
        // and 200 * 20 / 8 = 500 fits.
        if (t.cx > 0)
            m_baseUnits.cx = std::min<int>(m_baseUnits.cx, 4 * area.Width() / t.cx);
        if (t.cy > 0)
            m_baseUnits.cy = std::min<int>(m_baseUnits.cy, 8 * area.Height() / t.cy);
    }
    if (m_baseUnits.cx <= 0 || m_baseUnits.cy <= 0)
        m_baseUnits = {4, 8};
    // WS_VISIBLE is dropped so that the dialog stays hidden while it is filled and resized;
    // ShowWindow at the end reveals it if asked.
    DWORD style = (t.style & ~(WS_CHILD | WS_VISIBLE | WS_DISABLED)) | WS_POPUP;
    // Made at the template's size, then stretched over the client area once
    // its controls exist, as the shell does: the dialog's size handler then
    // sees its controls.
    CRect made = MapDialogRect({0, 0, t.cx, t.cy});
    made.OffsetRect(shell::kClientArea.left, shell::kClientArea.top);
    made = made & shell::kClientArea;
    if (made.IsRectEmpty())
        made = shell::kClientArea;
    if (!CreateEx(0, kDialogClass, t.caption ? t.caption : "", style, made, owner, 0))
        return false;
    // The window and its controls receive a pointer to the member font, so m_font must not be
    // rebuilt while they use it.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(&m_font), FALSE);
    for (const DialogItemTemplate& item : t.items) {
        CRect r = MapDialogRect({item.x, item.y, item.x + item.cx, item.y + item.cy});
        HWND h = WindowManager::Get().Create(0, item.className, item.text ? item.text : "", item.style | WS_CHILD, r,
                                             m_hWnd, item.id, nullptr, nullptr);
        if (h)
            ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(&m_font), FALSE);
    }
    BOOL setFocus = BOOL(SendMessage(WM_INITDIALOG));
    // An initialisation handler may end a modeless dialog, which destroys the window; the same
    // check follows the size handler.
    if (!m_hWnd)
        return false;
    CRect now;
    GetWindowRect(&now);
    // If the window already has its final size, WM_SIZE is sent by hand so that the size handler
    // still runs once the controls exist.
    if (now != shell::kClientArea) {
        MoveWindow(shell::kClientArea, FALSE);
    } else {
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(now.Width()), WORD(now.Height())));
    }
    if (!m_hWnd)
        return false;
    // FALSE from OnInitDialog means that it has placed the focus itself, and that choice is kept.
    if (setFocus) {
        // A dialog with nothing to tab to takes the focus itself, so that
        // Enter and Escape still reach it.
        if (CWnd* first = GetNextDlgTabItem(nullptr))
            GotoDlgCtrl(first);
        else
            SetFocus();
    }
    if (visible)
        ShowWindow(SW_SHOW);
    return true;
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* t = ResourceTables::Current().FindDialog(m_nIDHelp);
    if (!t)
        return -1;
    return DoModalWith(*t);
}

INT_PTR CDialog::DoModalWith(const DialogTemplate& tmpl)
{
    const DialogTemplate* t = &tmpl;
    CWnd* owner = m_pParentWnd ? m_pParentWnd->GetTopLevelParent() : CWnd::GetMainWindow();
    if (owner && !owner->m_hWnd)
        owner = nullptr;
    HWND ownerHandle = owner ? owner->m_hWnd : nullptr;
    bool reenable = false;
    // Only an owner found enabled is disabled and later restored. When an outer dialog has already
    // disabled it, this one leaves it so.
    if (ownerHandle && ::IsWindow(ownerHandle) && CWnd::FromHandle(ownerHandle)->IsWindowEnabled()) {
        ::EnableWindow(ownerHandle, FALSE);
        reenable = true;
    }
    HWND oldFocus = ::GetFocus();
    // Set before creation, because EndDialog may be called from within OnInitDialog and must then
    // hide the window rather than destroy it.
    m_modal = true;
    m_nModalResult = -1;
    INT_PTR result = -1;
    if (CreateFromTemplate(*t, owner, true)) {
        // A dialog ended in OnInitDialog has its result already.
        if (m_bContinueModal || m_nModalResult == -1) {
            result = RunModalLoop();
        } else {
            result = m_nModalResult;
        }
    }
    m_modal = false;
    // The owner is enabled before the focus is handed back, as the old focus may lie inside it.
    // The handles are checked again because the windows may have gone while the loop ran.
    if (reenable && ::IsWindow(ownerHandle))
        ::EnableWindow(ownerHandle, TRUE);
    if (m_hWnd)
        DestroyWindow();
    if (oldFocus && ::IsWindow(oldFocus))
        ::SetFocus(oldFocus);
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDHelp = templateId;
    m_pParentWnd = parent;
    const DialogTemplate* t = ResourceTables::Current().FindDialog(templateId);
    if (!t)
        return FALSE;
    return CreateFromTemplate(*t, parent ? parent->GetTopLevelParent() : nullptr, (t->style & WS_VISIBLE) != 0) ? TRUE
                                                                                                                : FALSE;
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    // A refused field leaves the dialog open, with the focus on that field.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::OnClose() { OnCancel(); }

void CDialog::DoDataExchange(CDataExchange*) {}

// In the modal case the window and its controls still exist after this call, until DoModalWith
// destroys them once the loop has returned.
void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    if (m_modal) {
        EndModalLoop(result);
        ShowWindow(SW_HIDE);
    } else {
        DestroyWindow();
    }
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        // Variables stored before the failing field keep their new values; nothing is rolled back.
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* control)
{
    if (!control)
        return;
    control->SetFocus();
    // Tabbing into an edit selects its text, as typing then replaces it.
    if (::SendMessage(control->m_hWnd, WM_GETDLGCODE) & DLGC_HASSETSEL) {
        ::SendMessage(control->m_hWnd, EM_SETSEL, 0, -1);
    }
}

void CDialog::NextDlgCtrl() { GotoDlgCtrl(GetNextDlgTabItem(GetFocus(), FALSE)); }

void CDialog::PrevDlgCtrl() { GotoDlgCtrl(GetNextDlgTabItem(GetFocus(), TRUE)); }

// Demotes the other push buttons in the same pass, so that one default remains. If no push button
// has the id, none is left and GetDefID falls back to IDOK.
void CDialog::SetDefID(UINT id)
{
    WindowRecord* w = Record();
    if (!w)
        return;
    for (WindowRecord* c : w->children) {
        DWORD kind = c->style & BS_TYPEMASK;
        if (!c->cls || c->cls->name != kButtonClass || (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON))
            continue;
        ::SendMessage(c->handle, BM_SETSTYLE, UINT(c->id) == id ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

DWORD CDialog::GetDefID() const
{
    WindowRecord* w = Record();
    if (!w)
        return IDOK;
    for (WindowRecord* c : w->children) {
        if (c->cls && c->cls->name == kButtonClass && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return DWORD(c->id);
    }
    return IDOK;
}

BOOL CDialog::PreTranslateMessage(MSG* msg) { return IsDialogMessage(msg); }

BOOL CDialog::IsDialogMessage(MSG* msg)
{
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR)
        return FALSE;
    // Only messages for this dialog or its controls.
    WindowRecord* target = WindowManager::Get().Find(msg->hwnd);
    bool mine = false;
    // Climbs through child windows only. A pop-up ends the walk, so messages for a window that
    // this dialog merely owns are not claimed.
    for (WindowRecord* x = target; x; x = x->IsChild() ? x->parent : nullptr) {
        if (x->handle == m_hWnd)
            mine = true;
    }
    if (!mine)
        return FALSE;
    // The target control says which keys it wants for itself; those are left to it by returning
    // FALSE.
    UINT code = UINT(::SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam));
    if (msg->message == WM_CHAR) {
        // The characters of keys the dialog took are dropped.
        return (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB) &&
            !(code & DLGC_WANTALLKEYS);
    }
    if (code & DLGC_WANTALLKEYS)
        return FALSE;
    switch (msg->wParam) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return FALSE;
        // GetKeyState sets the top bit while a key is down, which makes the value negative.
        if (GetKeyState(VK_SHIFT) < 0)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return TRUE;
    case VK_RETURN: {
        // Enter presses the focused push button, else the default button.
        UINT id = GetDefID();
        HWND focus = ::GetFocus();
        UINT fcode = focus ? UINT(::SendMessage(focus, WM_GETDLGCODE)) : 0;
        if (fcode & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
            id = UINT(::GetDlgCtrlID(focus));
        HWND button = ::GetDlgItem(m_hWnd, int(id));
        // Enter on a disabled button is swallowed rather than passed on to the control.
        if (button && !CWnd::FromHandle(button)->IsWindowEnabled())
            return TRUE;
        // Sent even when the dialog has no such button, with a null handle, so Enter still reaches
        // the IDOK handler in a dialog without an OK button.
        SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    case VK_ESCAPE: {
        HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return TRUE;
    }
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        if (code & DLGC_WANTARROWS)
            return FALSE;
        bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
        CWnd* next = GetNextDlgGroupItem(CWnd::FromHandle(msg->hwnd), back);
        if (next && next->m_hWnd != msg->hwnd) {
            next->SetFocus();
            WindowRecord* n = WindowManager::Get().Find(next->m_hWnd);
            // Moving onto an automatic radio button also clicks it, so the selection follows the
            // arrows; other controls just take the focus.
            if (n && (n->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                ::SendMessage(next->m_hWnd, BM_CLICK);
        }
        // The arrow counts as handled even if there was nowhere to move.
        return TRUE;
    }
    default:
        return FALSE;
    }
}
