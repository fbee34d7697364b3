/*
 * Ties a C++ window object to the record WindowManager keeps for its window, through m_hWnd on one
 * side and the record's wnd on the other. A message enters at WindowProc, which offers it to
 * OnWndMsg: commands go on to OnCommand, notifications to OnNotify, other messages to the message
 * map. What stays unhandled goes to DefWindowProc, the procedure held in the record. The current
 * message is kept in m_current, so the stock handlers at the end can pass it on through Default.
 * Records are looked up by handle at each use, because a window can vanish while its messages run.
 */
#include "platform/ui/CWnd.h"

#include "platform/gdi/DC.h"
#include "platform/ui/CCmdUI.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PaintDC.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

#include <algorithm>
#include <cstdlib>

namespace {
WindowManager& WM() { return WindowManager::Get(); }
CWnd* g_mainWindow = nullptr;
}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

const MessageMap* CWnd::GetThisMessageMap()
{
    // CWnd adds no handlers of its own here; the lookup continues in the map of CCmdTarget.
    static const MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const MessageMap map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// Picks the colour kind by the name of the control's window class. An unknown handle, or a class
// not tested here, counts as CTLCOLOR_DLG.
UINT CtlColorKind(HWND control)
{
    WindowRecord* w = WM().Find(control);
    if (!w || !w->cls)
        return CTLCOLOR_DLG;
    const std::string& n = w->cls->name;
    if (n == kEditClass)
        return CTLCOLOR_EDIT;
    if (n == kButtonClass)
        return CTLCOLOR_BTN;
    if (n == kStaticClass)
        return CTLCOLOR_STATIC;
    return CTLCOLOR_DLG;
}

// The cast checks nothing, so the caller must pass a control whose object really is a CScrollBar.
CScrollBar* ScrollBarFrom(CWnd* control) { return reinterpret_cast<CScrollBar*>(control); }

namespace {
// These values name places in the z-order, not windows, so an object holding one has nothing to
// destroy.
bool IsPseudo(HWND h) { return h == HWND_TOP || h == HWND_BOTTOM || h == HWND_TOPMOST; }
}  // namespace

CWnd::CWnd() = default;

// Clearing the shared flag first tells a WindowProc still running on this object that its members
// may no longer be touched.
CWnd::~CWnd()
{
    *m_alive = false;
    if (!m_hWnd || IsPseudo(m_hWnd))
        return;
    HWND h = m_hWnd;
    // The record must let go of this object before the window is destroyed; otherwise messages
    // sent during the destruction would reach an object whose derived part is already gone.
    if (WindowRecord* w = WM().Find(h); w && w->wnd == this)
        w->wnd = nullptr;
    m_hWnd = nullptr;
    WM().Destroy(h);
}

// Returns the object attached to the window, or makes a wrapper fitting its class on first use.
// The wrapper is held by the record and reused by later calls, so the caller must not delete it.
// An unknown handle gives null.
CWnd* CWnd::FromHandle(HWND hwnd)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return nullptr;
    if (w->wnd)
        return w->wnd;
    if (!w->autoWnd) {
        w->autoWnd = MakeControlWrapper(w->cls ? w->cls->name : std::string());
        w->autoWnd->m_hWnd = hwnd;
        w->wnd = w->autoWnd.get();
    }
    return w->autoWnd.get();
}

WindowRecord* CWnd::Record() const { return WM().Find(m_hWnd); }

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

CWnd* CWnd::GetDesktopWindow() { return FromHandle(WM().Root()->handle); }

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const CRect& rect, CWnd* parent, UINT id,
                  void* createParams)
{
    return CreateEx(0, className, windowName, style, rect, parent, id, createParams);
}

// Fills a CREATESTRUCT, lets PreCreateWindow change or refuse it, then creates the window from
// what the structure holds afterwards. An object that already has a window is refused. The local
// strings must stay alive through the hook, since the structure only points to them.
BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style, const CRect& rect,
                    CWnd* parent, UINT id, void* createParams)
{
    if (m_hWnd)
        return FALSE;
    std::string cls = className && *className ? className : kDefaultWndClass;
    std::string name = windowName ? windowName : "";
    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = style;
    cs.dwExStyle = exStyle;
    cs.lpszName = name.c_str();
    cs.lpszClass = cls.c_str();
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.id = int(id);
    if (!PreCreateWindow(cs))
        return FALSE;
    // The names are read back because the hook may have replaced them; one it set to null falls
    // back to the caller's.
    std::string finalClass = cs.lpszClass ? cs.lpszClass : cls;
    std::string finalName = cs.lpszName ? cs.lpszName : name;
    // The manager takes edges, not a size: x 10 with cx 100 gives a right edge of 110.
    HWND h = WM().Create(cs.dwExStyle, finalClass, finalName, cs.style, {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy},
                         cs.hwndParent, cs.id, this, cs.lpCreateParams);
    // With m_hWnd cleared, a later attempt is not turned away by the check at the top.
    if (!h) {
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return WM().Destroy(m_hWnd) ? TRUE : FALSE;
}

// Attaches this object to an existing window, so that FromHandle returns it from now on. It fails
// for an unknown handle or when this object already has a window.
BOOL CWnd::SubclassWindow(HWND hwnd)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w || m_hWnd)
        return FALSE;
    // The wrapper loses its handle because its destructor would otherwise destroy the window that
    // now belongs to this object.
    if (w->autoWnd)
        w->autoWnd->m_hWnd = nullptr;
    w->wnd = this;
    m_hWnd = hwnd;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    return SubclassWindow(::GetDlgItem(parent->m_hWnd, int(id)));
}

// Parts object and window without destroying either. The caller gets the handle, and the
// destructor of this object will then leave the window alone.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (WindowRecord* w = Record(); w && w->wnd == this)
        w->wnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers can send further messages to the same window, so the outer message is saved here
    // and put back at the end; Default then still passes on the right one.
    MSG saved = m_current;
    m_current.hwnd = m_hWnd;
    m_current.message = message;
    m_current.wParam = wParam;
    m_current.lParam = lParam;
    HWND self = m_hWnd;
    // A handler may delete this object. The local copy of the pointer keeps the flag readable
    // after that, and it is checked after each call that can run handlers, before a member is
    // touched.
    std::shared_ptr<bool> alive = m_alive;
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        if (!*alive)
            return result;
        result = DefWindowProc(message, wParam, lParam);
    }
    if (!*alive)
        return result;
    if (message == WM_NCDESTROY) {
        // The window is gone: detach, then let the object end itself.
        if (WindowRecord* w = WM().Find(self); w && w->wnd == this)
            w->wnd = nullptr;
        // Everything is put in order before PostNcDestroy, since an override may delete the
        // object; from there on only the local result is used.
        m_hWnd = nullptr;
        m_current = saved;
        PostNcDestroy();
        return result;
    }
    m_current = saved;
    return result;
}

// Returns TRUE when a handler took the message, with its answer in result. FALSE makes WindowProc
// go on to DefWindowProc.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        return OnNotify(wParam, lParam, result);
    }
    const MessageMapEntry* e = FindMessageEntry(message, 0, 0);
    if (!e)
        return FALSE;
    *result = e->handler(this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* w = Record();
    if (!w)
        return 0;
    return w->proc->Handle(m_hWnd, message, wParam, lParam);
}

namespace {

// Asks the update handlers whether a menu or accelerator command may run.
class CTestCmdUI : public CCmdUI {};

}  // namespace

// Splits wParam into id and code: 0x00010064 means id 100 with code 1. A null control handle marks
// a menu or accelerator command, which is first put to its update handler and then sent with
// CN_COMMAND in place of the code. A control's notification keeps its own code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control) {
        // Menus and accelerators: a command its update handler disables does
        // not run.
        CTestCmdUI state;
        state.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // TRUE reports the disabled command as handled, so it does not go on to the default
        // procedure.
        if (!state.m_bEnabled)
            return TRUE;
        code = CN_COMMAND;
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    // The entry must match both the notification code and the id of the sending control.
    const MessageMapEntry* e = FindMessageEntry(WM_NOTIFY, int(hdr->code), UINT(hdr->idFrom));
    if (!e)
        return FALSE;
    *result = e->handler(this, 0, lParam);
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Called last, when the window is detached; an object made with new can delete itself in an
// override.
void CWnd::PostNcDestroy() {}

// Repeats the message stored by WindowProc with its original parameters, so it only makes sense
// while a message is being handled.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Pumps messages until EndModalLoop clears the flag, a quit arrives or the window is gone. The
// object must outlive the loop, because its members are still used afterwards.
int CWnd::RunModalLoop(DWORD)
{
    m_bContinueModal = true;
    // The handle is copied because WM_NCDESTROY clears m_hWnd, and the test below must still ask
    // about the same window.
    HWND self = m_hWnd;
    while (m_bContinueModal) {
        if (!PumpMessage()) {
            // Quit stays posted, so the loops outside end as well.
            break;
        }
        if (!IsWindow(self))
            break;
    }
    m_bContinueModal = false;
    return m_nModalResult;
}

// The result is stored even when no loop runs, but the waking message is posted only for a running
// one. Without it the loop could stay waiting in the pump after the flag has changed.
void CWnd::EndModalLoop(int result)
{
    m_nModalResult = result;
    if (m_bContinueModal) {
        m_bContinueModal = false;
        ::PostMessage(nullptr, WM_NULL);  // wakes the loop
    }
}

BOOL CWnd::ContinueModal() { return m_bContinueModal ? TRUE : FALSE; }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetOwner() const
{
    WindowRecord* w = Record();
    return w && w->owner ? FromHandle(w->owner->handle) : GetParent();
}

// Climbs from child to parent and stops below the root, or at the first window that is not a
// child. A top-level window therefore gives itself.
CWnd* CWnd::GetTopLevelParent() const
{
    WindowRecord* w = Record();
    if (!w)
        return nullptr;
    while (w->IsChild() && w->parent && w->parent != WM().Root())
        w = w->parent;
    return FromHandle(w->handle);
}

// Child and owner come straight from the record; the other relations come from the position in the
// parent's list of children. Past either end of that list the answer is null.
CWnd* CWnd::GetWindow(UINT cmd) const
{
    WindowRecord* w = Record();
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : FromHandle(w->children.front()->handle);
    if (cmd == GW_OWNER)
        return w->owner ? FromHandle(w->owner->handle) : nullptr;
    if (!w->parent)
        return nullptr;
    const auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return FromHandle(sib.front()->handle);
    case GW_HWNDLAST:
        return FromHandle(sib.back()->handle);
    case GW_HWNDNEXT:
        return (it + 1) < sib.end() ? FromHandle((*(it + 1))->handle) : nullptr;
    case GW_HWNDPREV:
        return it > sib.begin() ? FromHandle((*(it - 1))->handle) : nullptr;
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int id)
{
    WindowRecord* w = Record();
    if (!w)
        return 0;
    int old = w->id;
    w->id = id;
    return old;
}

// Climbs the parents of wnd, so a grandchild counts too. The climb ends at the first window that
// is not a child, and a window is not its own child.
BOOL CWnd::IsChild(const CWnd* wnd) const
{
    if (!wnd)
        return FALSE;
    for (WindowRecord* x = WM().Find(wnd->m_hWnd); x && x->IsChild(); x = x->parent) {
        if (x->parent && x->parent->handle == m_hWnd)
            return TRUE;
    }
    return FALSE;
}

std::string CWnd::GetClassName() const
{
    WindowRecord* w = Record();
    return w && w->cls ? w->cls->name : std::string();
}

DWORD CWnd::GetStyle() const { return ::GetWindowStyle(m_hWnd); }

DWORD CWnd::GetExStyle() const
{
    WindowRecord* w = Record();
    return w ? w->exStyle : 0;
}

// Bits in both remove and add end up set, because removal comes first. FALSE means there is no
// window or the style stays as it was.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    DWORD keep = w->style & (WS_VISIBLE | WS_DISABLED);  // these change through ShowWindow and EnableWindow
    DWORD next = ((w->style & ~remove) | add);
    // Visibility and the disabled state are put back as they were, whatever the caller asked:
    // adding WS_VISIBLE to a hidden window leaves it hidden.
    next = (next & ~(WS_VISIBLE | WS_DISABLED)) | keep;
    if (next == w->style)
        return FALSE;
    w->style = next;
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    DWORD next = (w->exStyle & ~remove) | add;
    if (next == w->exStyle)
        return FALSE;
    w->exStyle = next;
    return TRUE;
}

BOOL CWnd::ShowWindow(int cmdShow) { return ::ShowWindow(m_hWnd, cmdShow); }

BOOL CWnd::IsWindowVisible() const
{
    WindowRecord* w = Record();
    return w && WM().ReallyVisible(w) ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }

BOOL CWnd::IsWindowEnabled() const
{
    WindowRecord* w = Record();
    return w && w->Enabled() ? TRUE : FALSE;
}

void CWnd::SetWindowText(std::string_view text) { ::SetWindowText(m_hWnd, text); }

int CWnd::GetWindowText(std::string& text) const
{
    text = ::GetWindowText(m_hWnd);
    return int(text.size());
}

std::string CWnd::GetWindowText() const { return ::GetWindowText(m_hWnd); }

int CWnd::GetWindowTextLength() const { return int(::GetWindowText(m_hWnd).size()); }

void CWnd::SetFont(CFont* font, BOOL redraw) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }

CFont* CWnd::GetFont() const { return reinterpret_cast<CFont*>(::SendMessage(m_hWnd, WM_GETFONT)); }

void CWnd::GetClientRect(CRect* rect) const
{
    WindowRecord* w = Record();
    *rect = w ? w->ClientRect() : CRect();
}

void CWnd::GetWindowRect(CRect* rect) const
{
    WindowRecord* w = Record();
    *rect = w ? WM().ScreenRect(w) : CRect();
}

// Subtracts the screen position of the client area: with the origin at (20, 50), the point (25,
// 60) becomes (5, 10). Without a window the point stays unchanged.
void CWnd::ScreenToClient(CPoint* point) const
{
    if (WindowRecord* w = Record())
        *point = *point - WM().ClientOrigin(w);
}

void CWnd::ScreenToClient(CRect* rect) const
{
    if (WindowRecord* w = Record()) {
        CPoint o = WM().ClientOrigin(w);
        rect->OffsetRect(-o.x, -o.y);
    }
}

void CWnd::ClientToScreen(CPoint* point) const
{
    if (WindowRecord* w = Record())
        *point = *point + WM().ClientOrigin(w);
}

void CWnd::ClientToScreen(CRect* rect) const
{
    if (WindowRecord* w = Record())
        rect->OffsetRect(WM().ClientOrigin(w));
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    if (WindowRecord* w = Record())
        WM().Move(w, {x, y, x + width, y + height}, repaint != FALSE);
}

void CWnd::MoveWindow(const CRect& rect, BOOL repaint)
{
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

// Applies position and size in one move, then the z-order, then visibility. A null insertAfter
// means the top.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    HWND self = m_hWnd;
    CRect r = w->rect;
    // Moving keeps the size: a rectangle from (10, 10) to (110, 60) moved to (30, 40) ends at
    // (130, 90). The size step then starts from the new corner.
    if (!(flags & SWP_NOMOVE))
        r = {x, y, x + r.Width(), y + r.Height()};
    if (!(flags & SWP_NOSIZE))
        r = {r.left, r.top, r.left + cx, r.top + cy};
    if (r != w->rect)
        WM().Move(w, r, !(flags & SWP_NOREDRAW));
    // The move can run handlers that destroy the window, so the record is looked up again before
    // it is used.
    if (!(w = WM().Find(self)))
        return TRUE;
    if (!(flags & SWP_NOZORDER))
        WM().SetZOrder(w, insertAfter ? insertAfter->m_hWnd : HWND_TOP);
    if (flags & SWP_SHOWWINDOW)
        WM().Show(w, true);
    if (flags & SWP_HIDEWINDOW)
        WM().Show(w, false);
    return TRUE;
}

void CWnd::BringWindowToTop()
{
    if (WindowRecord* w = Record())
        WM().SetZOrder(w, HWND_TOP);
}

// Centres within the other window if one is given, else within the parent's client area for a
// child, else within the root. An area 240 wide and a window 100 wide give an offset of 70; a
// window larger than the area gets a negative one.
void CWnd::CenterWindow(CWnd* alternateOwner)
{
    WindowRecord* w = Record();
    if (!w)
        return;
    CRect area(0, 0, WM().Root()->rect.Width(), WM().Root()->rect.Height());
    if (alternateOwner)
        alternateOwner->GetWindowRect(&area);
    else if (w->IsChild() && w->parent)
        area = w->parent->ClientRect();
    int x = area.left + (area.Width() - w->rect.Width()) / 2;
    int y = area.top + (area.Height() - w->rect.Height()) / 2;
    MoveWindow(x, y, w->rect.Width(), w->rect.Height());
}

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }

void CWnd::InvalidateRect(const CRect* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }

void CWnd::ValidateRect(const CRect* rect)
{
    if (WindowRecord* w = Record())
        WM().Validate(w, rect);
}

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }

// The rectangle encloses the whole region awaiting paint, and it is also written when that region
// is empty; the return value tells the two apart.
BOOL CWnd::GetUpdateRect(CRect* rect, BOOL)
{
    WindowRecord* w = Record();
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update.Bounds();
    return w->update.IsEmpty() ? FALSE : TRUE;
}

// The context is allocated anew at each call and belongs to the caller, who must hand it to
// ReleaseDC to have it deleted.
CDC* CWnd::GetDC() { return new CClientDC(m_hWnd); }

int CWnd::ReleaseDC(CDC* dc)
{
    delete dc;
    return 1;
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void*) { return ::SetTimer(m_hWnd, id, elapseMs); }

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

void CWnd::SetDlgItemText(int id, std::string_view text) { ::SetWindowText(::GetDlgItem(m_hWnd, id), text); }

int CWnd::GetDlgItemText(int id, std::string& text) const
{
    text = ::GetWindowText(::GetDlgItem(m_hWnd, id));
    return int(text.size());
}

// The sign flag decides how the same bits are written: 4294967295 appears as "-1" when signed.
void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    SetDlgItemText(id, isSigned ? std::to_string(int(value)) : std::to_string(value));
}

// The whole text must be a decimal number: "12a" and an empty text fail, and so does "-5" unless
// isSigned is set. Failure returns 0, which only translated can tell from a real 0. A signed
// result has to be cast back to int.
UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::string text = ::GetWindowText(::GetDlgItem(m_hWnd, id));
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    bool ok = !text.empty() && end && *end == '\0' && (isSigned || v >= 0);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? UINT(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) { ::SendMessage(::GetDlgItem(m_hWnd, id), BM_SETCHECK, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return UINT(::SendMessage(::GetDlgItem(m_hWnd, id), BM_GETCHECK)); }

// Goes through the whole id range, skipping ids without a control, so one button ends up checked.
// A checkId outside the range clears them all.
void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id) {
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::SendMessage(h, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    }
}

// Returns the first checked id in the range; 0 means none, so 0 should not serve as a button id.
int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    }
    return 0;
}

namespace {

bool TabStop(WindowRecord* c) { return (c->style & WS_TABSTOP) && c->Visible() && c->Enabled(); }

}  // namespace

// Walks the direct children in a circle from control and returns the first that is a visible,
// enabled tab stop. The last step comes back to the start, so a sole tab stop returns itself.
CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    WindowRecord* w = Record();
    if (!w || w->children.empty())
        return nullptr;
    const auto& kids = w->children;
    std::ptrdiff_t n = std::ptrdiff_t(kids.size());
    std::ptrdiff_t start = -1;
    if (control) {
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            if (kids[std::size_t(i)]->handle == control->m_hWnd)
                start = i;
        }
    }
    // Without a known control the start is set so that the first step lands on an end: with four
    // children, forward goes from 3 to 0, and backward from 0 to 3.
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (std::ptrdiff_t k = 1; k <= n; ++k) {
        // Adding n * 2 keeps the left side from going negative, since % would then give a negative
        // index.
        std::ptrdiff_t i = previous ? (start - k + n * 2) % n : (start + k) % n;
        WindowRecord* c = kids[std::size_t(i)];
        if (TabStop(c))
            return FromHandle(c->handle);
    }
    return nullptr;
}

// Works like the tab search, but within the group that DialogGroup returns for control, and
// without asking for WS_TABSTOP. The control must be a direct child of this window.
CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    WindowRecord* w = Record();
    if (!w || !control)
        return nullptr;
    WindowRecord* item = WindowManager::Get().Find(control->m_hWnd);
    if (!item || item->parent != w)
        return nullptr;
    const std::vector<WindowRecord*> group = WindowManager::DialogGroup(item);
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t pos = std::find(group.begin(), group.end(), item) - group.begin();
    for (std::ptrdiff_t k = 1; k <= n; ++k) {
        std::ptrdiff_t i = previous ? (pos - k + n * 2) % n : (pos + k) % n;
        WindowRecord* c = group[std::size_t(i)];
        if (c->Visible() && c->Enabled())
            return FromHandle(c->handle);
    }
    return nullptr;
}

int CWnd::MessageBox(std::string_view text, std::string_view caption, UINT type)
{
    return ::MessageBox(m_hWnd, text, caption, type);
}

CWnd::CWnd(HWND pseudo) : m_hWnd(pseudo) {}

// These stand in for a window as insertAfter in SetWindowPos, which reads only their m_hWnd.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);

CWnd* CWnd::GetMainWindow() { return g_mainWindow; }
void CWnd::SetMainWindow(CWnd* wnd) { g_mainWindow = wnd; }

// The stock handlers ignore their arguments and pass on the stored message, so an override that
// calls its base with changed values does not change what the default procedure sees.
int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
