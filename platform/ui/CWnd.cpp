#include "platform/ui/CWnd.h"

#include "platform/ui/CCmdUI.h"
#include "platform/ui/ControlFactory.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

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

namespace {

// The main window's bars follow their commands while a modal loop runs too,
// as the program's own loop keeps them when idle: what the command that
// opened the loop changed (a test it stopped) shows at once, not afterwards.
void UpdateMainWindowBars()
{
    CWnd* main = CWnd::GetMainWindow();
    if (main && main->m_hWnd && ::IsWindow(main->m_hWnd))
        main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
}

}  // namespace

int CWnd::RunModalLoop(DWORD)
{
    m_bContinueModal = true;
    HWND self = m_hWnd;
    auto queue = UiMessageQueue::ForThisThread();
    UpdateMainWindowBars();
    while (m_bContinueModal) {
        if (!queue->HasWork())
            UpdateMainWindowBars();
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
