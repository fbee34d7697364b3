#include "skin/CSkinLabel.h"

#include "platform/gdi/DC.h"

CSkinLabel::CSkinLabel(void* owner_, SkinCallback callback_, int id_, const CRect& rect_, std::string_view text)
    : CSkinWidget(owner_, callback_, id_, rect_, kLabelKind), m_text(text)
{
    LOGFONT lf{};
    // Negative: the character height, not the cell, fills the rectangle.
    lf.lfHeight = rect.top - rect.bottom;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FF_SWISS;
    lf.SetFaceName("Tahoma");
    m_font.CreateFontIndirect(&lf);
}

CFont& CSkinLabel::FontFor(CDC& dc)
{
    CFont* old = dc.SelectObject(&m_font);
    const int width = dc.GetTextExtent(m_text).cx;
    if (old)
        dc.SelectObject(old);
    if (width <= rect.Width())
        return m_font;
    if (m_fittedText == m_text && m_fitted.GetSafeHandle())
        return m_fitted;
    // Too wide at the full height (a three-digit level, a long elapsed
    // time, a long name): the same face a size smaller, as large as fits.
    LOGFONT lf{};
    m_font.GetLogFont(&lf);
    for (int height = -lf.lfHeight - 1; height >= kSmallestHeight; --height) {
        lf.lfHeight = -height;
        m_fitted.DeleteObject();
        m_fitted.CreateFontIndirect(&lf);
        old = dc.SelectObject(&m_fitted);
        const int fits = dc.GetTextExtent(m_text).cx <= rect.Width();
        if (old)
            dc.SelectObject(old);
        if (fits)
            break;
    }
    m_fittedText = m_text;
    return m_fitted;
}

void CSkinLabel::Paint(CDC& dc)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    CFont* old = dc.SelectObject(&FontFor(dc));
    dc.DrawText(m_text, rect, alignLeft == 1 ? DT_VCENTER : DT_CENTER | DT_VCENTER);
    if (old)
        dc.SelectObject(old);
}
