#pragma once

#include "platform/ui/CWnd.h"

#include <string>

// The shell's title bar across the top of the screen: the title of the
// frame or dialog that fills the client area, in the caption colours.
class TitleBar : public CWnd {
public:
    static TitleBar& Get();
    // The text shown now.
    std::string Title() const;

    static constexpr const char* kClassName = "TvkTitleBar";

    // Where the "ok" box of a dialog sits, in screen pixels.
    static constexpr CRect kOkBox{480 - 72, 8, 480 - 8, 44};
    bool ShowsOk() const;

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);

protected:
    DECLARE_MESSAGE_MAP()

private:
    TitleBar() = default;
    void EnsureWindow();
    std::string m_shown;
    bool m_okPressed = false;
};
