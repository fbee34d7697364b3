#pragma once

#include "platform/ui/CWnd.h"

#include <string>
#include <vector>

// The soft input panel: an on-screen keyboard over the bottom of the client
// area, above the menu bar. Its keys type into the focus window without
// taking the focus; raising and lowering it is announced to the display
// backend.
class SoftInputPanel : public CWnd {
public:
    static SoftInputPanel& Get();

    void Raise();
    void Lower();
    bool IsUp() const;

    // The key under a point of the panel's client area, or empty.
    std::string KeyAt(CPoint p) const;
    static constexpr const char* kClassName = "TvkSip";

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);

protected:
    DECLARE_MESSAGE_MAP()

private:
    SoftInputPanel();
    struct Key {
        std::string label;
        CRect rect;
    };
    void EnsureWindow();
    void Layout();
    void Press(const std::string& key);

    std::vector<Key> m_keys;
    std::string m_pressed;
    bool m_shift = false;
};
