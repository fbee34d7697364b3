/*
 * Builds, rearranges and tears down the tree of windows and runs their message handlers. Create
 * enters a record in the handle table, links it into its parent's child list, then delivers
 * WM_CREATE and WM_SIZE; Destroy takes the way back, ending in the graveyard. The front of a child
 * list is the top of the z-order. A delivered message can run code that destroys windows, which is
 * why Create and Move look the handle up again between steps.
 */
#include "platform/ui/WindowManager.h"

#include "platform/gdi/ScreenMetrics.h"
#include "platform/gdi/Surface.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StandardClasses.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/UiMessageQueue.h"
#include "platform/ui/WindowClass.h"

#include <algorithm>

namespace {

// Windows destroyed while a message is being handled stay allocated until no
// handler is running, so that code returning into them touches live memory.
int g_deliverDepth = 0;
std::vector<std::unique_ptr<WindowRecord>> g_graveyard;

// Does nothing while a handler runs, so a window created from inside a handler cannot free records
// that outer calls still use.
void FlushGraveyard()
{
    if (g_deliverDepth == 0)
        g_graveyard.clear();
}

}  // namespace

WindowManager& WindowManager::Get()
{
    static WindowManager manager;
    return manager;
}

// The class lookup for the desktop comes after the standard classes are registered, as Find yields
// null for a name not yet known. The root is kept outside m_windows, and its handle 0x10 lies
// below the first one given out, 0x100, so the two cannot clash.
WindowManager::WindowManager()
    : m_screen(std::make_shared<Surface>(screen::kWidth, screen::kHeight, ColorToPixel(GetSysColor(COLOR_BACKGROUND))))
{
    RegisterStandardClasses();
    m_screen->SetTrackDirty(true);
    m_root = std::make_unique<WindowRecord>();
    m_root->handle = reinterpret_cast<HWND>(std::uintptr_t(0x10));
    m_root->cls = WindowClassRegistry::Find(kDesktopClass);
    m_root->proc = std::make_unique<WindowProcedure>();
    m_root->style = WS_VISIBLE;
    m_root->rect = {0, 0, screen::kWidth, screen::kHeight};
    m_root->text = "Desktop";
}

void WindowManager::SetBackend(DisplayBackend* backend) { m_backend = backend; }

void WindowManager::PresentFrame()
{
    FlushGraveyard();
    // Leaves before TakeDirty, so without a backend the drawn area is not taken from the surface.
    if (!m_backend)
        return;
    Region dirty = m_screen->TakeDirty();
    if (!dirty.IsEmpty())
        m_backend->Present(*m_screen, dirty);
}

WindowRecord* WindowManager::Find(HWND hwnd) const
{
    if (!hwnd)
        return nullptr;
    if (hwnd == m_root->handle)
        return m_root.get();
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == m_windows.end() ? nullptr : it->second.get();
}

std::shared_ptr<UiMessageQueue> WindowManager::QueueOf(HWND hwnd) const
{
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == m_windows.end() ? nullptr : it->second->queue;
}

// Gives null for an unknown class, a parent that is gone or a child without a parent, all before
// anything is allocated. It also gives null when WM_CREATE answers -1 or a handler destroys the
// window on the way.
HWND WindowManager::Create(DWORD exStyle, const std::string& className, const std::string& text, DWORD style,
                           const CRect& rect, HWND parentHandle, int id, CWnd* wnd, void* createParams)
{
    FlushGraveyard();
    const WindowClass* cls = WindowClassRegistry::Find(className);
    if (!cls)
        return nullptr;
    WindowRecord* parent = m_root.get();
    WindowRecord* owner = nullptr;
    if (parentHandle) {
        WindowRecord* p = Find(parentHandle);
        if (!p)
            return nullptr;
        if (style & WS_CHILD) {
            parent = p;
        } else {
            // A top-level window belongs to the top-level window of its parent.
            while (p->IsChild() && p->parent)
                p = p->parent;
            owner = p;
        }
    } else if (style & WS_CHILD) {
        return nullptr;
    }

    auto record = std::make_unique<WindowRecord>();
    WindowRecord* w = record.get();
    {
        std::lock_guard guard(m_lock);
        // Handle numbers only count up, so a stale handle finds nothing rather than a newer
        // window.
        w->handle = reinterpret_cast<HWND>(m_nextHandle++);
        m_windows.emplace(reinterpret_cast<std::uintptr_t>(w->handle), std::move(record));
    }
    w->cls = cls;
    w->text = text;
    w->style = style;
    w->exStyle = exStyle;
    w->id = id;
    w->rect = rect;
    w->parent = parent;
    w->owner = owner;
    w->wnd = wnd;
    w->proc = cls->makeProcedure ? cls->makeProcedure() : std::make_unique<WindowProcedure>();
    w->queue = UiMessageQueue::ForThisThread();
    if (parent->font && (style & WS_CHILD))
        w->font = parent->font;

    if (w->IsChild()) {
        parent->children.push_back(w);  // children start at the bottom: creation order is tab order
    } else {
        // A new top-level window goes above its equals but below the topmost ones at the front:
        // with T1, T2, A in the list, N makes it T1, T2, N, A, while a topmost N goes first.
        auto pos = parent->children.begin();
        if (!w->Topmost()) {
            while (pos != parent->children.end() && (*pos)->Topmost())
                ++pos;
        }
        parent->children.insert(pos, w);
    }
    // Comes before WM_CREATE, since Deliver already routes that message to the framework object.
    if (wnd)
        wnd->AttachHandle(w->handle);

    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = style;
    cs.lpszName = w->text.c_str();
    cs.lpszClass = cls->name.c_str();
    cs.dwExStyle = exStyle;
    cs.hwndParent = parentHandle;
    cs.id = id;
    HWND handle = w->handle;
    if (Deliver(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        Destroy(handle);
        return nullptr;
    }
    if (!Find(handle))
        return nullptr;
    Deliver(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(w->rect.Width()), WORD(w->rect.Height())));
    if (!Find(handle))
        return nullptr;
    if (w->Visible()) {
        Invalidate(w, nullptr, true);
    }
    if (!w->IsChild())
        TopLevelChanged();
    return handle;
}

// A framework object takes the message in place of the class procedure. The depth count covers the
// whole call, nested ones included, so a window that destroys itself in its handler keeps its
// record until the outermost handler has returned. A handle that is gone answers 0.
LRESULT WindowManager::Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* w = Find(hwnd);
    if (!w)
        return 0;
    ++g_deliverDepth;
    LRESULT result;
    if (w->wnd) {
        result = w->wnd->WindowProc(message, wParam, lParam);
    } else {
        result = w->proc->Handle(hwnd, message, wParam, lParam);
    }
    --g_deliverDepth;
    return result;
}

// The parent hears WM_DESTROY while its children still exist and WM_NCDESTROY once they are gone.
// The caller sets w->destroying first, which stops a handler from starting the same teardown
// again.
void WindowManager::DestroyRecursive(WindowRecord* w)
{
    HWND h = w->handle;
    Deliver(h, WM_DESTROY, 0, 0);
    // Children may have gone during WM_DESTROY; copy the list.
    std::vector<HWND> kids;
    for (WindowRecord* c : w->children)
        kids.push_back(c->handle);
    for (HWND k : kids) {
        if (WindowRecord* c = Find(k); c && !c->destroying) {
            c->destroying = true;
            DestroyRecursive(c);
        }
    }
    Deliver(h, WM_NCDESTROY, 0, 0);
    w->wnd = nullptr;
    if (w->queue)
        w->queue->KillTimers(h);
    // Unlinking comes before the record leaves the table, so no child list keeps a pointer to it.
    Unlink(w);
    std::lock_guard guard(m_lock);
    auto it = m_windows.find(reinterpret_cast<std::uintptr_t>(h));
    if (it != m_windows.end()) {
        // The record is moved aside rather than freed, because callers further up the stack may
        // still hold w.
        g_graveyard.push_back(std::move(it->second));
        m_windows.erase(it);
    }
}

void WindowManager::Unlink(WindowRecord* w)
{
    if (w->parent)
        std::erase(w->parent->children, w);
    for (WindowRecord* c : w->children)
        c->parent = nullptr;
    w->children.clear();
    w->parent = nullptr;
}

// Refuses the root, a handle that is gone and a window already on its way out, so a call from its
// own WM_DESTROY handler simply returns false.
bool WindowManager::Destroy(HWND hwnd)
{
    WindowRecord* w = Find(hwnd);
    if (!w || w == m_root.get() || w->destroying)
        return false;
    w->destroying = true;

    // Owned top-level windows go first, as they cannot outlive their owner.
    std::vector<HWND> owned;
    for (WindowRecord* t : m_root->children) {
        if (t->owner == w)
            owned.push_back(t->handle);
    }
    for (HWND o : owned)
        Destroy(o);

    // Must be worked out while the window is still linked and visible; afterwards there is nothing
    // left to measure.
    Region exposed = CoveredArea(w);
    // Capture and focus cannot stay with a window that is going.
    if (m_capture && IsWithin(m_capture, w))
        ReleaseCapture();
    if (m_focus && IsWithin(m_focus, w)) {
        HWND old = m_focus;
        // Cleared before the message goes out, so the handler already sees that nobody has the
        // focus.
        m_focus = nullptr;
        Deliver(old, WM_KILLFOCUS, 0, 0);
    }
    for (HWND& k : m_appKeys) {
        if (k && IsWithin(k, w))
            k = nullptr;
    }
    DestroyRecursive(w);
    // Catches windows that gained this owner during the teardown, for instance in a handler, so
    // none keeps a pointer to the dead record.
    for (WindowRecord* t : m_root->children) {
        if (t->owner == w)
            t->owner = nullptr;
    }
    if (!exposed.IsEmpty())
        InvalidateScreenArea(exposed);
    TopLevelChanged();
    return true;
}

// Walks back to the nearest WS_GROUP control, or the first sibling if there is none, then forward
// to the next one. With A and C carrying WS_GROUP in A, B, C, D, asking for B gives A, B and
// asking for C gives C, D.
std::vector<WindowRecord*> WindowManager::DialogGroup(const WindowRecord* w)
{
    if (!w || !w->parent)
        return {};
    const auto& kids = w->parent->children;
    auto it = std::find(kids.begin(), kids.end(), w);
    if (it == kids.end())
        return {};
    auto first = it;
    while (first != kids.begin() && !((*first)->style & WS_GROUP))
        --first;
    auto last = it + 1;
    while (last != kids.end() && !((*last)->style & WS_GROUP))
        ++last;
    return {first, last};
}

bool WindowManager::IsWithin(HWND h, const WindowRecord* w) const
{
    for (WindowRecord* x = Find(h); x; x = x->parent) {
        if (x == w)
            return true;
    }
    return false;
}

namespace {
void InvalidateTree(WindowManager& wm, WindowRecord* w)
{
    if (!w->Visible())
        return;
    wm.Invalidate(w, nullptr, true);
    for (WindowRecord* c : w->children)
        InvalidateTree(wm, c);
}
}  // namespace

// Returns whether the window's own WS_VISIBLE was set before, whatever its ancestors' state.
// Hiding measures the covered area before clearing the style, as a hidden window covers nothing;
// showing sets the style before InvalidateTree, which skips hidden windows.
bool WindowManager::Show(WindowRecord* w, bool show)
{
    bool was = w->Visible();
    if (was == show)
        return was;
    if (!show) {
        Region exposed = CoveredArea(w);
        Deliver(w->handle, WM_SHOWWINDOW, FALSE, 0);
        w->style &= ~WS_VISIBLE;
        if (m_capture && IsWithin(m_capture, w))
            ReleaseCapture();
        if (!exposed.IsEmpty())
            InvalidateScreenArea(exposed);
    } else {
        Deliver(w->handle, WM_SHOWWINDOW, TRUE, 0);
        w->style |= WS_VISIBLE;
        InvalidateTree(*this, w);
    }
    if (!w->IsChild())
        TopLevelChanged();
    return was;
}

// The old screen area is taken before the rectangle changes, so what lay beneath can be repainted.
// The new rectangle is stored before WM_MOVE and WM_SIZE, so handlers see it in the record.
void WindowManager::Move(WindowRecord* w, const CRect& rect, bool repaint)
{
    bool visible = ReallyVisible(w);
    Region old;
    if (visible)
        old = Region(ScreenRect(w));
    bool sized = rect.Width() != w->rect.Width() || rect.Height() != w->rect.Height();
    bool moved = rect.TopLeft() != w->rect.TopLeft();
    w->rect = rect;
    if (moved)
        Deliver(w->handle, WM_MOVE, 0, MAKELPARAM(WORD(rect.left), WORD(rect.top)));
    if (sized && Find(w->handle)) {
        Deliver(w->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(rect.Width()), WORD(rect.Height())));
    }
    if (!Find(w->handle))
        return;
    if (visible && repaint && (moved || sized)) {
        InvalidateScreenArea(old);
        InvalidateTree(*this, w);
    }
}

// Takes w out before looking for its new place, so C put after A turns A, B, C into A, C, B. If
// insertAfter is not a sibling, w ends up at the bottom.
void WindowManager::SetZOrder(WindowRecord* w, HWND insertAfter)
{
    WindowRecord* p = w->parent;
    if (!p)
        return;
    auto& list = p->children;
    auto it = std::find(list.begin(), list.end(), w);
    if (it == list.end())
        return;
    list.erase(it);
    if (insertAfter == HWND_BOTTOM) {
        list.push_back(w);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
        auto pos = list.begin();
        // Putting an ordinary top-level window on top still leaves it below the topmost ones.
        if (!w->IsChild() && !w->Topmost()) {
            while (pos != list.end() && (*pos)->Topmost())
                ++pos;
        }
        list.insert(pos, w);
    } else {
        WindowRecord* after = Find(insertAfter);
        auto pos = std::find(list.begin(), list.end(), after);
        list.insert(pos == list.end() ? list.end() : pos + 1, w);
    }
    if (ReallyVisible(w))
        InvalidateTree(*this, w);
}

bool WindowManager::Enable(WindowRecord* w, bool enable)
{
    bool wasDisabled = !w->Enabled();
    // True only when the state really changes: enabling a disabled window or disabling an enabled
    // one. Otherwise no message is sent and nothing is repainted.
    if (enable == wasDisabled) {
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        if (!enable && m_focus == w->handle)
            SetFocus(nullptr);
        Deliver(w->handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
        if (Find(w->handle))
            Invalidate(w, nullptr, true);
        if (!w->IsChild())
            TopLevelChanged();
    }
    return wasDisabled;
}

WindowRecord* WindowManager::TitleWindow() const
{
    for (WindowRecord* t : m_root->children) {
        if (!t->Visible() || (t->exStyle & WS_EX_TVK_SHELL))
            continue;
        // Message boxes and pop-ups carry their own captions.
        if (t->rect.left <= 0 && t->rect.right >= m_root->rect.right && t->rect.Height() >= m_root->rect.Height() / 2) {
            return t;
        }
    }
    return nullptr;
}

WindowRecord* WindowManager::ForegroundWindow() const
{
    // Runs from the front of the list, so the first match is the uppermost.
    for (WindowRecord* t : m_root->children) {
        if (t->Visible() && !(t->exStyle & WS_EX_TVK_SHELL))
            return t;
    }
    return nullptr;
}
