#pragma once

#include "platform/gdi/Rect.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiTypes.h"

#include <string>
#include <string_view>

class CDC;

// The window system's calls on handles. Framework objects wrap these; the
// meter uses them where it holds a handle.

// Sends: the window's handler runs before the call returns (from another
// thread, the call waits for the window's own thread to run it).
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Posts to the queue of the window's thread; any thread. False for a window
// that no longer exists.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Posts to the calling thread's own queue without a window.
BOOL PostThreadMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);

// The calling thread's queue.
BOOL GetMessage(MSG* msg);
BOOL PeekMessage(MSG* msg, UINT removeFlags);
// Makes WM_CHAR from the key presses that type a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Takes, pre-translates and dispatches one message; false at WM_QUIT.
BOOL PumpMessage();
// The same without waiting: 1 when a message was handled, 0 when none
// waited, -1 at WM_QUIT.
int PumpWaitingMessage();

BOOL IsWindow(HWND hwnd);
BOOL DestroyWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL InvalidateRect(HWND hwnd, const CRect* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND GetParent(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
short GetKeyState(int vk);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
std::string GetWindowText(HWND hwnd);
void SetWindowText(HWND hwnd, std::string_view text);
DWORD GetWindowStyle(HWND hwnd);

// Painting: BeginPaint hands out a context clipped to the area that needs
// paint (and erases it first unless the window reports that done).
struct PAINTSTRUCT {
    CDC* hdc = nullptr;
    BOOL fErase = FALSE;  // the background still needs erasing
    CRect rcPaint;
};
bool BeginPaintInto(HWND hwnd, CDC& dc, PAINTSTRUCT* ps);

// The window's client area as a context (whole visible client area).
bool PrepareClientDC(HWND hwnd, CDC& dc);
