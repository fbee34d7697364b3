#include "platform/gdi/EmbeddedFonts.h"

#include "platform/kernel/EmbeddedFile.h"

// Each font file is pulled into read-only data by the assembler, so the build
// machine's copy travels with the program. The paths come from CMake.
TVK_EMBED_FILE(tvk_font_tahoma, TVK_FONT_TAHOMA)
TVK_EMBED_FILE(tvk_font_sans, TVK_FONT_SANS)
TVK_EMBED_FILE(tvk_font_sans_bold, TVK_FONT_SANS_BOLD)
#ifdef TVK_FONT_TAHOMA_BOLD
TVK_EMBED_FILE(tvk_font_tahoma_bold, TVK_FONT_TAHOMA_BOLD)
#endif

namespace {
std::span<const std::uint8_t> Span(const std::uint8_t* begin, const std::uint8_t* end)
{
    return {begin, static_cast<std::size_t>(end - begin)};
}
}  // namespace

std::span<const std::uint8_t> EmbeddedFonts::Data(File file)
{
    switch (file) {
    case File::Tahoma:
        return Span(tvk_font_tahoma, tvk_font_tahoma_end);
    case File::TahomaBold:
#ifdef TVK_FONT_TAHOMA_BOLD
        return Span(tvk_font_tahoma_bold, tvk_font_tahoma_bold_end);
#else
        return {};
#endif
    case File::Sans:
        return Span(tvk_font_sans, tvk_font_sans_end);
    case File::SansBold:
        return Span(tvk_font_sans_bold, tvk_font_sans_bold_end);
    }
    return {};
}
