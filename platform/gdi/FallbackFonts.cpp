#include "platform/gdi/FallbackFonts.h"

// The paths come from CMake, which found the files at configure time.
std::span<const char* const> FallbackFonts::Files(bool bold)
{
    static constexpr const char* kRegular[] = {TVK_FALLBACK_SANS, TVK_FALLBACK_CJK};
    static constexpr const char* kBold[] = {TVK_FALLBACK_SANS_BOLD, TVK_FALLBACK_CJK};
    if (bold)
        return kBold;
    return kRegular;
}
