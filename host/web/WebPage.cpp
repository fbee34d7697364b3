#include "host/web/WebPage.h"

#include "platform/kernel/EmbeddedFile.h"

#include <cstdint>

// The page travels inside the program; CMake names the files.
TVK_EMBED_FILE(tvk_web_html, TVK_WEB_PAGE_DIR "/index.html")
TVK_EMBED_FILE(tvk_web_css, TVK_WEB_PAGE_DIR "/page.css")
TVK_EMBED_FILE(tvk_web_js, TVK_WEB_PAGE_DIR "/page.js")
TVK_EMBED_FILE(tvk_web_dosimeters_js, TVK_WEB_PAGE_DIR "/dosimeters.js")
TVK_EMBED_FILE(tvk_web_calibration_js, TVK_WEB_PAGE_DIR "/calibration.js")
TVK_EMBED_FILE(tvk_web_icon, TVK_WEB_PAGE_DIR "/favicon.svg")

namespace {

std::string_view Text(const unsigned char* begin, const unsigned char* end)
{
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

}  // namespace

namespace web {

std::string_view WebPage::Html() { return Text(tvk_web_html, tvk_web_html_end); }
std::string_view WebPage::Css() { return Text(tvk_web_css, tvk_web_css_end); }
std::string_view WebPage::Script() { return Text(tvk_web_js, tvk_web_js_end); }
std::string_view WebPage::DosimeterScript() { return Text(tvk_web_dosimeters_js, tvk_web_dosimeters_js_end); }
std::string_view WebPage::CalibrationScript() { return Text(tvk_web_calibration_js, tvk_web_calibration_js_end); }
std::string_view WebPage::Icon() { return Text(tvk_web_icon, tvk_web_icon_end); }

}  // namespace web
