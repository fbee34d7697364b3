#pragma once

#include "platform/gdi/Font.h"
#include "platform/gdi/Size.h"
#include "platform/ui/CDialog.h"

// The handheld's standard dialog look: a title (control 403) in the
// highlight colour with a thin line under it, fonts sized for the screen's
// resolution for push buttons and edit fields, no scroll bars, and the soft
// input panel raised while an editable field has the focus.
class CTitledDialog : public CDialog {
public:
    static constexpr int kTitleId = 403;

    CTitledDialog(UINT templateId, CWnd* parent);
    ~CTitledDialog() override;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnLButtonDown(UINT flags, CPoint point);

    // The screen's horizontal and vertical dots per inch, read on first use
    // and kept for the program run; -1 each when there is no screen context.
    static CSize ScreenResolution();
    // The character height of a font of `points` at `dpi`, as a logical
    // font's (negative) height.
    static int FontHeight(int dpi, int points);
    // Where the title goes in a dialog `cx` wide, and the header line under
    // it across `client`, at the given resolution.
    static CRect TitleRect(int dpiX, int dpiY, int cx);
    static CRect HeaderLine(int dpiY, const CRect& client);

    // Tahoma 8 pt, and 8 pt bold (push buttons, the title); 9 pt, and 9 pt
    // bold (edit fields and combo boxes). Made by OnInitDialog.
    CFont m_smallFont;
    CFont m_smallBoldFont;
    CFont m_largeFont;
    CFont m_largeBoldFont;

    DECLARE_DYNAMIC(CTitledDialog)

protected:
    DECLARE_MESSAGE_MAP()

    CWnd* Title() const { return GetDlgItem(kTitleId); }

private:
    void CreateFonts();
};
