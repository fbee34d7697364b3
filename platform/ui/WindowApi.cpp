/*
 * Offers the window system as free functions that take window handles. Each handle is looked up in
 * the window manager when it is used, and an unknown one mostly yields a false, null or zero
 * result. Messages for a window go through the queue of the thread that owns it, while the pump
 * functions take messages from the calling thread's queue, offer them for pre-translation and then
 * dispatch them. Where a handler may have destroyed a window, the code looks the handle up again
 * before using its record.
 */
#include "platform/ui/WindowApi.h"

#include "platform/gdi/DC.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowManager.h"

#include <vector>

namespace {
WindowManager& WM() { return WindowManager::Get(); }
}  // namespace

// Calls the handler directly if the window belongs to this thread, otherwise hands the message to
// the owner's queue and blocks for the result. CurrentOrNull is used so that a thread that only
// sends does not get a queue of its own.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<UiMessageQueue> owner = WM().QueueOf(hwnd);
    std::shared_ptr<UiMessageQueue> mine = UiMessageQueue::CurrentOrNull();
    if (owner && owner != mine) {
        MSG msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return owner->SendFromOtherThread(msg);
    }
    return WM().Deliver(hwnd, message, wParam, lParam);
}

// A null hwnd means the calling thread's own queue. The call returns before the message is
// handled, so anything wParam or lParam points to must live on until then.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<UiMessageQueue> owner = hwnd ? WM().QueueOf(hwnd) : UiMessageQueue::ForThisThread();
    if (!owner)
        return FALSE;
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    owner->Post(msg);
    return TRUE;
}

// Goes to the calling thread. With no window, DispatchMessage drops it, so it is for the message
// loop or a PreTranslateMessage to act on.
BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostMessage(nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { UiMessageQueue::ForThisThread()->PostQuit(exitCode); }

BOOL GetMessage(MSG* msg) { return UiMessageQueue::ForThisThread()->Get(msg, true) ? TRUE : FALSE; }

BOOL PeekMessage(MSG* msg, UINT removeFlags)
{
    auto q = UiMessageQueue::ForThisThread();
    // Without PM_REMOVE nothing is taken: msg is blanked and only the return value tells whether
    // work waits.
    if (!(removeFlags & PM_REMOVE)) {
        *msg = MSG{};
        return q->HasWork() ? TRUE : FALSE;
    }
    if (q->Get(msg, false))
        return TRUE;
    // Get returns false both for quit and for an empty queue; only quit counts as a message here.
    return msg->message == WM_QUIT ? TRUE : FALSE;
}

// Turns a key press into a posted WM_CHAR: the A key, 65, gives 97 without shift and 65 with it.
// Posted messages are taken before input, so the character arrives ahead of key presses still
// waiting in the input list.
BOOL TranslateMessage(const MSG* msg)
{
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    UINT vk = UINT(msg->wParam);
    UINT ch = 0;
    bool shift = WM().KeyDown(VK_SHIFT);
    if (WM().KeyDown(VK_CONTROL))
        return FALSE;  // control chords are commands, not typing
    if (vk >= 'A' && vk <= 'Z')
        ch = shift ? vk : vk + ('a' - 'A');
    else if (vk >= '0' && vk <= '9')
        ch = vk;
    else if (vk == VK_SPACE || vk == VK_BACK || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_TAB)
        ch = vk;
    // Other keys, such as the arrows, make no character.
    if (!ch)
        return FALSE;
    PostMessage(msg->hwnd, WM_CHAR, ch, msg->lParam);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg->hwnd)
        return 0;
    return WM().Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

namespace {

// Offers the message to the windows it passes through, innermost first, up
// to its top-level window; then to the main window while it takes input.
bool PreTranslate(MSG* msg)
{
    WindowManager& wm = WM();
    WindowRecord* top = nullptr;
    for (WindowRecord* w = wm.Find(msg->hwnd); w && w != wm.Root(); w = w->parent) {
        HWND h = w->handle;
        if (w->wnd && w->wnd->PreTranslateMessage(msg))
            return true;
        // The handler may have destroyed the window, so the old record pointer cannot be trusted
        // to lead to the parent.
        w = wm.Find(h);
        if (!w)
            return true;  // gone while pre-translating: nothing left to do
        top = w;
        // The walk stops at a top-level window; messages do not climb from a dialog to its owner.
        if (!w->IsChild())
            break;
    }
    // The main window is skipped if the walk ended at it, since it has had its turn, and also
    // while it is disabled.
    CWnd* main = CWnd::GetMainWindow();
    if (main && main->m_hWnd && (!top || top->handle != main->m_hWnd) && main->IsWindowEnabled()) {
        return main->PreTranslateMessage(msg) != FALSE;
    }
    return false;
}

}  // namespace

// FALSE means quit, so a loop can run for as long as this returns TRUE.
BOOL PumpMessage()
{
    MSG msg;
    if (!GetMessage(&msg))
        return FALSE;
    // An empty message with no window has nobody to go to, but the loop goes on.
    if (msg.message == WM_NULL && !msg.hwnd)
        return TRUE;
    if (!PreTranslate(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return TRUE;
}

// Does not block: -1 means quit, 0 that nothing waits, 1 that a message was taken.
int PumpWaitingMessage()
{
    MSG msg;
    if (!UiMessageQueue::ForThisThread()->Get(&msg, false))
        return msg.message == WM_QUIT ? -1 : 0;
    if (msg.message == WM_NULL && !msg.hwnd)
        return 1;
    if (!PreTranslate(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 1;
}

BOOL IsWindow(HWND hwnd) { return WM().Find(hwnd) ? TRUE : FALSE; }

BOOL DestroyWindow(HWND hwnd)
{
    if (WindowRecord* w = WM().Find(hwnd); w && w->wnd)
        return w->wnd->DestroyWindow();
    return WM().Destroy(hwnd) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmdShow)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return FALSE;
    if (cmdShow == SW_MINIMIZE) {
        // The shell has no task bar to minimise to: the window is told and
        // hidden.
        SendMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        // The WM_SIZE handler may have destroyed the window.
        w = WM().Find(hwnd);
        if (!w)
            return TRUE;
        return WM().Show(w, false) ? TRUE : FALSE;
    }
    return WM().Show(w, cmdShow != SW_HIDE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return FALSE;
    return WM().Enable(w, enable != FALSE) ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND hwnd, const CRect* rect, BOOL erase)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return FALSE;
    WM().Invalidate(w, rect, erase != FALSE);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return FALSE;
    // Sends the paint directly, ahead of everything queued, where Take would leave it until after
    // posted messages and input.
    if (!w->update.IsEmpty() && WM().ReallyVisible(w))
        SendMessage(hwnd, WM_PAINT);
    // Children that need paint follow at once, as they lie over the parent.
    w = WM().Find(hwnd);
    if (!w)
        return TRUE;
    // Painting can add or destroy children, so the handles are copied first; a child gone by its
    // turn is simply not found.
    std::vector<HWND> kids;
    for (WindowRecord* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids)
        UpdateWindow(k);
    return TRUE;
}

HWND SetFocus(HWND hwnd) { return WM().SetFocus(hwnd); }
HWND GetFocus() { return WM().Focus(); }
HWND SetCapture(HWND hwnd) { return WM().SetCapture(hwnd); }
BOOL ReleaseCapture()
{
    WM().ReleaseCapture();
    return TRUE;
}
HWND GetCapture() { return WM().Capture(); }

// A child gives its parent, a top-level window its owner, and either may be null.
HWND GetParent(HWND hwnd)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return nullptr;
    if (w->IsChild())
        return w->parent ? w->parent->handle : nullptr;
    return w->owner ? w->owner->handle : nullptr;
}

HWND GetDlgItem(HWND parent, int id)
{
    WindowRecord* p = WM().Find(parent);
    if (!p)
        return nullptr;
    // Searches direct children only; with duplicate ids the first one wins.
    for (WindowRecord* c : p->children) {
        if (c->id == id)
            return c->handle;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    WindowRecord* w = WM().Find(hwnd);
    return w ? w->id : 0;
}

// -128 sets the high bit of the short, so callers can test for a negative value or for 0x8000.
short GetKeyState(int vk) { return WM().KeyDown(UINT(vk)) ? short(-128) : short(0); }

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w || !w->queue)
        return 0;
    // The timer lives in the window's own queue, so its ticks reach the owning thread whichever
    // thread set it.
    w->queue->SetTimer(hwnd, id, elapseMs);
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w || !w->queue)
        return FALSE;
    return w->queue->KillTimer(hwnd, id) ? TRUE : FALSE;
}

std::string GetWindowText(HWND hwnd)
{
    WindowRecord* w = WM().Find(hwnd);
    return w ? w->text : std::string();
}

void SetWindowText(HWND hwnd, std::string_view text)
{
    // A string_view need not end in a zero, but WM_SETTEXT carries a C string. The copy lives
    // until SendMessage returns, after the handler has run.
    std::string copy(text);
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

DWORD GetWindowStyle(HWND hwnd)
{
    WindowRecord* w = WM().Find(hwnd);
    return w ? w->style : 0;
}

// Draws in client coordinates, clipped to the visible part of the window; the pending update area
// is left alone.
bool PrepareClientDC(HWND hwnd, CDC& dc)
{
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return false;
    return dc.AttachSurface(WM().Screen(), WM().ClientOrigin(w), WM().VisibleRegion(w));
}

bool BeginPaintInto(HWND hwnd, CDC& dc, PAINTSTRUCT* ps)
{
    *ps = PAINTSTRUCT{};
    WindowRecord* w = WM().Find(hwnd);
    if (!w)
        return false;
    CPoint origin = WM().ClientOrigin(w);
    // The update area is kept in client coordinates and moved to the screen for clipping: with the
    // origin at (10, 50), a corner at (0, 0) becomes (10, 50). rcPaint is moved back below.
    Region area = w->update;
    area.Offset(origin.x, origin.y);
    area.Intersect(WM().VisibleRegion(w));
    // Read before the flag is reset, as the erase message goes out only once dc is ready to draw
    // on.
    bool erase = w->erase;
    // Cleared first, so that what is invalidated while painting comes back.
    w->update.Clear();
    w->erase = false;
    if (!dc.AttachSurface(WM().Screen(), origin, area))
        return false;
    ps->hdc = &dc;
    CRect bounds = area.Bounds();
    bounds.OffsetRect(-origin.x, -origin.y);
    ps->rcPaint = bounds;
    if (erase && !area.IsEmpty()) {
        // A zero answer means the background was not erased; fErase then tells the painter to do
        // it.
        ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0) ? FALSE : TRUE;
    }
    return true;
}
