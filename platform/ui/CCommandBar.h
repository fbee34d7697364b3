#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/MenuItem.h"

#include <string>
#include <string_view>
#include <vector>

// Bar styles.
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr UINT AFX_IDW_MENUBAR = 0xE800;

// The shell's menu bar along the bottom of the frame, built from a menu
// resource: top-level commands act at a tap, top-level pop-ups open their
// items above the bar. Every item follows its command's update handler
// (greyed and out of reach while disabled); the frame refreshes them when
// the program is idle.
class CCommandBar : public CWnd {
public:
    CCommandBar();

    // The window-class form of CWnd stays callable beside this one.
    using CWnd::Create;
    BOOL Create(CWnd* parent, DWORD style = 0x50002800, UINT id = AFX_IDW_MENUBAR);
    // Loads menu resource menuId into the bar; false when there is none.
    BOOL InsertMenuBar(UINT menuId, WORD button = 0xFFFF);
    BOOL AddAdornments(DWORD flags = 0);
    DWORD GetBarStyle() const { return m_barStyle; }
    void SetBarStyle(DWORD style) { m_barStyle = style; }

    // The bar of a frame, if it has one.
    static CCommandBar* FromFrame(CWnd* frame);

    // Refreshes every item from the update handlers reached from target.
    void UpdateCommandStates(CCmdTarget* target);
    const std::vector<MenuItem>& Items() const { return m_items; }
    // Runs the command a path of item texts names ("File/Save As", or
    // "Calibrate" for a top-level command); texts compare without their
    // surrounding spaces. False with the reason when there is no such item
    // or it is disabled.
    bool Invoke(std::string_view path, std::string* error);
    // Where a top-level item lies in the bar's client area.
    CRect ItemRect(std::size_t index) const;

    static constexpr const char* kClassName = "TvkMenuBar";

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);
    LRESULT OnIdleUpdate(WPARAM wParam, LPARAM);

protected:
    DECLARE_MESSAGE_MAP()

private:
    int ItemAt(CPoint p) const;
    void Open(std::size_t index);
    void SendCommand(UINT id);
    CWnd* Frame() const { return GetParent(); }

    std::vector<MenuItem> m_items;
    std::vector<int> m_widths;
    DWORD m_barStyle = 0;
    int m_pressed = -1;
    bool m_tracking = false;
};
