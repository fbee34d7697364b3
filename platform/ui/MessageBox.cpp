/*
 * Keeps the owner's top-level window disabled while a modal box runs, then restores its enabled
 * state and the keyboard focus.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/WindowApi.h"

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type)
{
    // Owned by the top-level window, which takes no input meanwhile.
    HWND top = owner;
    while (top && (::GetWindowStyle(top) & WS_CHILD))
        top = ::GetParent(top);
    // An owner that was already disabled stays so afterwards.
    bool reenable = top && CWnd::FromHandle(top)->IsWindowEnabled();
    if (reenable)
        ::EnableWindow(top, FALSE);
    HWND oldFocus = ::GetFocus();
    int result;
    {
        MessageBoxWindow box{std::string(text), std::string(caption), type};
        result = box.Run(top);
    }
    // Messages handled while the box was up may have destroyed either window, so both handles are
    // checked.
    if (reenable && ::IsWindow(top))
        ::EnableWindow(top, TRUE);
    if (oldFocus && ::IsWindow(oldFocus))
        ::SetFocus(oldFocus);
    return result;
}
