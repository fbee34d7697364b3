#pragma once

#include "platform/ui/CWnd.h"
#include "platform/ui/MenuItem.h"

#include <vector>

// A pop-up menu opened from the menu bar: a column of items just above it.
// Tracking it is a nested loop that ends with the command chosen, or with 0
// when the stylus goes down outside or Escape is pressed. Disabled items
// are grey and cannot be chosen.
class PopupMenu : public CWnd {
public:
    explicit PopupMenu(std::vector<MenuItem> items);

    // Opens with its bottom-left corner at (x, bottom) in screen pixels.
    UINT Track(int x, int bottom, HWND owner);

    static constexpr const char* kClassName = "TvkPopupMenu";
    static constexpr int kItemHeight = 44;
    static constexpr int kSeparatorHeight = 9;

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint p);
    void OnMouseMove(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);
    void OnKeyDown(UINT vk, UINT, UINT);
    void OnCaptureChanged();
    LRESULT OnCaptureChangedMessage(WPARAM, LPARAM);

protected:
    DECLARE_MESSAGE_MAP()

private:
    int ItemAt(CPoint p) const;
    CRect ItemRect(int index) const;

    std::vector<MenuItem> m_items;
    int m_hot = -1;
    bool m_down = false;
};
