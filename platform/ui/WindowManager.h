#pragma once

#include "platform/gdi/Rect.h"
#include "platform/gdi/Region.h"
#include "platform/ui/InputEvent.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WindowRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class CWnd;
class DisplayBackend;
class Surface;
class UiMessageQueue;

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = "";
    const char* lpszClass = "";
    DWORD dwExStyle = 0;
    HWND hwndParent = nullptr;
    int id = 0;
};
using LPCREATESTRUCT = CREATESTRUCT*;

// The screen and its tree of windows: handles, z-order, visibility,
// invalidation and the regions windows may draw in, stylus and key routing,
// capture and focus. Everything but handle lookup and input posting belongs
// to the user-interface thread.
class WindowManager {
public:
    static WindowManager& Get();

    // The screen framebuffer windows paint into.
    const std::shared_ptr<Surface>& Screen() const { return m_screen; }
    WindowRecord* Root() { return m_root.get(); }

    void SetBackend(DisplayBackend* backend);
    DisplayBackend* Backend() const { return m_backend; }
    // Hands the area drawn since the last frame to the backend, if any.
    void PresentFrame();

    // Input from a backend (any thread) for the user-interface thread.
    void SetInputQueue(std::shared_ptr<UiMessageQueue> queue);
    std::shared_ptr<UiMessageQueue> InputQueue() const;
    // False when there is no input queue or it is full; a group of events
    // (a key with its modifiers, a text) goes in whole or not at all.
    bool PostInput(const InputEvent& input);
    bool PostInputs(const std::vector<InputEvent>& inputs);

    // Creation and destruction. wnd is the framework object to attach, or null.
    HWND Create(DWORD exStyle, const std::string& className, const std::string& text, DWORD style, const CRect& rect,
                HWND parent, int id, CWnd* wnd, void* createParams);
    bool Destroy(HWND hwnd);

    // Null for a handle whose window is gone (any thread).
    WindowRecord* Find(HWND hwnd) const;
    std::shared_ptr<UiMessageQueue> QueueOf(HWND hwnd) const;

    // Calls the window's framework object or its class procedure.
    LRESULT Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    // Geometry, in screen pixels.
    CRect ScreenRect(const WindowRecord* w) const;
    CPoint ClientOrigin(const WindowRecord* w) const;
    // What the window may draw on: its rectangle within its ancestors,
    // minus siblings above it and its visible children. Empty when any
    // ancestor is hidden.
    Region VisibleRegion(const WindowRecord* w) const;
    bool ReallyVisible(const WindowRecord* w) const;
    bool ReallyEnabled(const WindowRecord* w) const;
    // The siblings of w's dialog group, in order: from the WS_GROUP control
    // at or before it to the control before the next WS_GROUP. Empty when w
    // has no parent.
    static std::vector<WindowRecord*> DialogGroup(const WindowRecord* w);
    // The deepest visible window under a screen point.
    WindowRecord* HitTest(CPoint screenPoint) const;

    // Painting.
    void Invalidate(WindowRecord* w, const CRect* clientRect, bool erase);
    void Validate(WindowRecord* w, const CRect* clientRect);
    // Adds an uncovered screen area to every window that shows through it.
    void InvalidateScreenArea(const Region& area);
    WindowRecord* FindWindowToPaint(const UiMessageQueue* queue) const;

    // Showing, moving, z-order, enabling.
    bool Show(WindowRecord* w, bool show);
    void Move(WindowRecord* w, const CRect& rect, bool repaint);
    void SetZOrder(WindowRecord* w, HWND insertAfter);
    bool Enable(WindowRecord* w, bool enable);

    // Stylus capture and keyboard focus.
    HWND SetCapture(HWND hwnd);
    void ReleaseCapture();
    HWND Capture() const { return m_capture; }
    HWND SetFocus(HWND hwnd);
    HWND Focus() const { return m_focus; }
    // The six application keys can be directed to one window each.
    void SetAppKeyWindow(UINT vk, HWND hwnd);
    HWND AppKeyWindow(UINT vk) const;
    bool KeyDown(UINT vk) const;

    // Turns raw input into a window message; false when it reaches nobody.
    bool TranslateInput(const InputEvent& input, MSG* msg);

    // The topmost visible top-level window that is not part of the shell.
    WindowRecord* ForegroundWindow() const;
    // The topmost visible top-level window covering the client area (a
    // frame or a dialog): the one whose title the shell shows.
    WindowRecord* TitleWindow() const;
    // Called whenever a top-level window comes, goes, shows, hides or is
    // renamed; the shell's title bar follows it.
    void SetTopLevelChangedHook(std::function<void()> hook) { m_topLevelChanged = std::move(hook); }
    void TopLevelChanged() const
    {
        if (m_topLevelChanged)
            m_topLevelChanged();
    }

    // Double taps within this many clock milliseconds and pixels.
    static constexpr std::int64_t kDoubleTapMs = 500;
    static constexpr int kDoubleTapDistance = 16;

private:
    WindowManager();
    void DestroyRecursive(WindowRecord* w);
    void Unlink(WindowRecord* w);
    void AddAreaRecursive(WindowRecord* w, const Region& area);
    // The area a window covers on the screen, within its ancestors; what
    // becomes visible beneath it when it goes. Empty when it is not seen.
    Region CoveredArea(const WindowRecord* w) const;
    // Whether the window of the handle is w or lies inside it.
    bool IsWithin(HWND h, const WindowRecord* w) const;
    WindowRecord* PaintableIn(WindowRecord* w, const UiMessageQueue* queue) const;
    WindowRecord* HitTestIn(WindowRecord* w, CPoint p) const;

    std::shared_ptr<Surface> m_screen;
    std::unique_ptr<WindowRecord> m_root;
    DisplayBackend* m_backend = nullptr;

    mutable std::mutex m_lock;  // guards the handle table and the input queue
    std::unordered_map<std::uintptr_t, std::unique_ptr<WindowRecord>> m_windows;
    std::uintptr_t m_nextHandle = 0x100;
    std::shared_ptr<UiMessageQueue> m_inputQueue;

    std::function<void()> m_topLevelChanged;
    HWND m_capture = nullptr;
    HWND m_focus = nullptr;
    HWND m_appKeys[6] = {};
    bool m_keys[256] = {};
    HWND m_lastDownWindow = nullptr;
    CPoint m_lastDownPoint;
    std::int64_t m_lastDownTime = -1000000;
};
