/*
 * Keeps a logical font together with the shared face that FontFace::Realize makes of it. Both
 * creation helpers end in CreateFontIndirect, and a non-null face marks the font as created.
 */
#include "platform/gdi/Font.h"

#include "platform/gdi/FontFace.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/ScreenMetrics.h"

#include <cmath>

bool CFont::CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return false;
    std::string error;
    auto face = FontFace::Realize(*lf, &error);
    if (!face)
        return false;
    // Stored only once a face exists, so a failed call leaves the previous font in place.
    m_logFont = *lf;
    m_face = std::move(face);
    return true;
}

bool CFont::CreatePointFont(int pointSizeTenths, std::string_view face, CDC*)
{
    // 80 tenths give 80 * 192 / 720 = 21.3, stored as -21; a negative height asks for an em size.
    LOGFONT lf{};
    // Every context reports the screen's resolution, so dc does not matter.
    lf.lfHeight = -static_cast<int>(std::lround(pointSizeTenths * screen::kDpi / 720.0));
    lf.lfWeight = FW_NORMAL;
    lf.SetFaceName(face);
    return CreateFontIndirect(&lf);
}

bool CFont::CreateStockObject(int index)
{
    if (index != SYSTEM_FONT && index != DEFAULT_GUI_FONT)
        return false;
    return CreatePointFont(80, "Tahoma");
}

bool CFont::DeleteObject()
{
    const bool was = m_face != nullptr;
    m_face.reset();
    m_logFont = LOGFONT{};
    return was;
}

bool CFont::GetLogFont(LOGFONT* lf) const
{
    if (!lf || !m_face)
        return false;
    *lf = m_logFont;
    return true;
}
