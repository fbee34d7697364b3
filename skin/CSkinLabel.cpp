/*
 * Makes the font once, in the constructor, from the rectangle's height, and paints with the text,
 * colour and alignment of the moment, so changing any of them needs a repaint but no new font.
 */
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

void CSkinLabel::Paint(CDC& dc)
{
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(color);
    CFont* old = dc.SelectObject(&m_font);
    dc.DrawText(m_text, rect, alignLeft == 1 ? DT_VCENTER : DT_CENTER | DT_VCENTER);
    if (old)
        dc.SelectObject(old);
}
