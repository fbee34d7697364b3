/*
 * Makes two shared fonts, each on first request.
 */
#include "platform/ui/UiFonts.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/ScreenMetrics.h"

#include <cmath>

namespace {

CFont* Make(int weight)
{
    auto* font = new CFont;  // lives for the program, like a stock object
    LOGFONT lf{};
    // The size is in tenths of a point: 80 * 192 / 720 = 21.3, rounded to 21; the minus sign asks
    // for character height, not cell height.
    lf.lfHeight = -static_cast<int>(std::lround(80 * screen::kDpi / 720.0));
    lf.lfWeight = weight;
    lf.SetFaceName("Tahoma");
    font->CreateFontIndirect(&lf);
    return font;
}

}  // namespace

CFont* UiFonts::Normal()
{
    static CFont* font = Make(FW_NORMAL);
    return font;
}

CFont* UiFonts::Bold()
{
    static CFont* font = Make(FW_BOLD);
    return font;
}
