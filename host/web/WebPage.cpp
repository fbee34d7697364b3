#include "host/web/WebPage.h"

#include <cstdint>

// The page travels inside the program; CMake names the files.
#define TVK_WEB_EMBED(symbol, path)                                      \
    asm(".section .rodata\n"                                             \
        ".global " #symbol "\n"                                          \
        ".balign 16\n" #symbol ":\n"                                     \
        ".incbin \"" path "\"\n"                                         \
        ".global " #symbol "_end\n" #symbol "_end:\n"                    \
        ".byte 0\n"                                                      \
        ".previous\n");                                                  \
    extern "C" const char symbol[];                                      \
    extern "C" const char symbol##_end[];

TVK_WEB_EMBED(tvk_web_html, TVK_WEB_PAGE_DIR "/index.html")
TVK_WEB_EMBED(tvk_web_css, TVK_WEB_PAGE_DIR "/page.css")
TVK_WEB_EMBED(tvk_web_js, TVK_WEB_PAGE_DIR "/page.js")

namespace web {

std::string_view WebPage::Html() { return {tvk_web_html, std::size_t(tvk_web_html_end - tvk_web_html)}; }
std::string_view WebPage::Css() { return {tvk_web_css, std::size_t(tvk_web_css_end - tvk_web_css)}; }
std::string_view WebPage::Script() { return {tvk_web_js, std::size_t(tvk_web_js_end - tvk_web_js)}; }

}  // namespace web
