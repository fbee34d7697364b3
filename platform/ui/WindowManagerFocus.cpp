/*
 * Moves stylus capture and keyboard focus between windows and directs the application keys. New
 * state is stored before the old holder is told, so a handler that asks during the message gets
 * the new answer.
 */
#include "platform/ui/WindowManager.h"

#include "platform/ui/Messages.h"

HWND WindowManager::SetCapture(HWND hwnd)
{
    HWND old = m_capture;
    m_capture = Find(hwnd) ? hwnd : nullptr;
    if (old && old != m_capture)
        Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_capture));
    return old;
}

void WindowManager::ReleaseCapture()
{
    HWND old = m_capture;
    m_capture = nullptr;
    if (old)
        Deliver(old, WM_CAPTURECHANGED, 0, 0);
}

HWND WindowManager::SetFocus(HWND hwnd)
{
    HWND old = m_focus;
    if (hwnd == old)
        return old;
    if (hwnd && !Find(hwnd))
        return old;
    m_focus = hwnd;
    if (old)
        Deliver(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus again; then hwnd must not be told that it
    // has it.
    if (hwnd && m_focus == hwnd)
        Deliver(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

void WindowManager::SetAppKeyWindow(UINT vk, HWND hwnd)
{
    if (vk >= VK_APP1 && vk <= VK_APP6)
        m_appKeys[vk - VK_APP1] = hwnd;
}

HWND WindowManager::AppKeyWindow(UINT vk) const
{
    if (vk >= VK_APP1 && vk <= VK_APP6)
        return m_appKeys[vk - VK_APP1];
    return nullptr;
}

bool WindowManager::KeyDown(UINT vk) const { return vk < 256 && m_keys[vk]; }
