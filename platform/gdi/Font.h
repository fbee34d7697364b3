#pragma once

#include "platform/gdi/LogFont.h"

#include <memory>
#include <string_view>

class CDC;
class FontFace;

// A font made from a logical font. Faces: "Tahoma" and "MS Shell Dlg" (also
// "MS Shell Dlg 2") draw with Tahoma, "Arial" with Liberation Sans; any other
// face falls back to Tahoma. The font files are part of the program.
class CFont {
public:
    CFont() = default;

    // False when lf is null or no font file can be opened.
    bool CreateFontIndirect(const LOGFONT* lf);
    // Size in tenths of a point at the screen's 192 dpi (80 = 8 pt,
    // a character height of 21 pixels), weight FW_NORMAL.
    bool CreatePointFont(int pointSizeTenths, std::string_view face, CDC* dc = nullptr);
    // SYSTEM_FONT or DEFAULT_GUI_FONT: Tahoma 8 pt.
    bool CreateStockObject(int index);
    bool DeleteObject();
    const void* GetSafeHandle() const { return m_face ? this : nullptr; }

    // The logical font it was made from; false when not created.
    bool GetLogFont(LOGFONT* lf) const;

    // The realised face, shared by every font of the same face and size.
    const std::shared_ptr<FontFace>& Face() const { return m_face; }

private:
    LOGFONT m_logFont{};
    std::shared_ptr<FontFace> m_face;
};
