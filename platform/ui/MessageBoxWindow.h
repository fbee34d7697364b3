#pragma once

#include "platform/ui/CButton.h"
#include "platform/ui/CWnd.h"

#include <array>
#include <string>

// The message box: a framed box over the middle of the screen with its
// caption, an icon, the text wrapped to its width and a row of buttons.
class MessageBoxWindow : public CWnd {
public:
    MessageBoxWindow(std::string text, std::string caption, UINT type);

    // Shows the box owned by owner and waits for a button; the button's id.
    int Run(HWND owner);

    static constexpr const char* kClassName = "TvkMessageBox";
    static constexpr int kWidth = 440;
    static constexpr int kCaptionHeight = 40;
    static constexpr int kButtonWidth = 120;
    static constexpr int kButtonHeight = 44;
    static constexpr int kIconSize = 48;

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void OnClose();

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<int> ButtonIds() const;
    int DefaultId() const;
    int CancelId() const;
    CRect TextRect(int height) const;

    std::string m_text;
    std::string m_caption;
    UINT m_type;
    std::array<CButton, 3> m_buttons;
    int m_textHeight = 0;
};
