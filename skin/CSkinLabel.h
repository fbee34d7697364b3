#pragma once

#include "platform/gdi/Color.h"
#include "platform/gdi/Font.h"
#include "skin/CSkinWidget.h"

#include <cstdint>
#include <string>
#include <string_view>

// Text over the skin in Tahoma, sized so that a character is as tall as the
// rectangle, centred unless alignLeft is 1, always vertically centred. A
// text too wide for the rectangle at that size is drawn as large as fits.
class CSkinLabel : public CSkinWidget {
public:
    CSkinLabel(void* owner, SkinCallback callback, int id, const CRect& rect, std::string_view text);

    void Paint(CDC& dc) override;

    // No repaint by itself.
    void SetText(std::string_view text) { m_text = text; }
    const std::string& Text() const { return m_text; }
    const CFont& Font() const { return m_font; }
    // The font the text is drawn in: Font(), or a smaller one of the same
    // face when the text would not fit the rectangle's width.
    CFont& FontFor(CDC& dc);

    COLORREF color = RGB(0, 0, 0);
    std::int32_t alignLeft = 0;

private:
    static constexpr int kSmallestHeight = 6;

    std::string m_text;
    CFont m_font;
    CFont m_fitted;  // for m_fittedText
    std::string m_fittedText;
};
