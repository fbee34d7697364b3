#pragma once

#include "platform/gdi/Rect.h"
#include "platform/gdi/Region.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/WindowProcedure.h"

#include <memory>
#include <string>
#include <vector>

class CFont;
class CWnd;
class UiMessageQueue;
struct WindowClass;

// The window system's own record of one window (what a handle names). The
// C++ object of the framework (CWnd) attaches to it and sees its messages
// first; the class procedure does what nobody else did.
class WindowRecord {
public:
    bool Visible() const { return (style & WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & WS_DISABLED) == 0; }
    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool Topmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
    CRect ClientRect() const { return {0, 0, rect.Width(), rect.Height()}; }

    HWND handle = nullptr;
    const WindowClass* cls = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    CRect rect;                           // in the parent's client coordinates
    WindowRecord* parent = nullptr;       // the screen's root for top-level windows
    WindowRecord* owner = nullptr;        // top-level windows: who they belong to
    std::vector<WindowRecord*> children;  // front is the top of the z-order
    CFont* font = nullptr;                // not owned, as with the real system
    Region update;                        // client coordinates
    bool erase = false;
    bool destroying = false;
    CWnd* wnd = nullptr;  // attached framework object, may be null
    std::unique_ptr<WindowProcedure> proc;
    std::shared_ptr<CWnd> autoWnd;  // the object FromHandle made for a bare window
    std::shared_ptr<UiMessageQueue> queue;
};
