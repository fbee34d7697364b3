/*
 * Serves the page's files from memory: each is embedded in the program as a range of bytes, and
 * one table ties a request path to its range and content type. Find looks the path up in that
 * table and gives back the text with its type, or nothing for a path that is not listed. A new
 * file needs both an embed line and a row in kFiles.
 */
#include "host/web/WebPage.h"

#include "platform/kernel/EmbeddedFile.h"

#include <cstdint>

// The page travels inside the program; CMake names the folders.
TVK_EMBED_FILE(tvk_web_html, TVK_WEB_PAGE_DIR "/index.html")
TVK_EMBED_FILE(tvk_web_css, TVK_WEB_PAGE_DIR "/page.css")
TVK_EMBED_FILE(tvk_web_js, TVK_WEB_PAGE_DIR "/page.js")
TVK_EMBED_FILE(tvk_web_dosimeters_js, TVK_WEB_PAGE_DIR "/dosimeters.js")
TVK_EMBED_FILE(tvk_web_calibration_js, TVK_WEB_PAGE_DIR "/calibration.js")
TVK_EMBED_FILE(tvk_web_measurement_js, TVK_WEB_PAGE_DIR "/measurement.js")
TVK_EMBED_FILE(tvk_web_history_js, TVK_WEB_PAGE_DIR "/history.js")
TVK_EMBED_FILE(tvk_web_history_css, TVK_WEB_PAGE_DIR "/history.css")
TVK_EMBED_FILE(tvk_web_periods_js, TVK_WEB_PAGE_DIR "/periods.js")
TVK_EMBED_FILE(tvk_web_excluded_js, TVK_WEB_PAGE_DIR "/excluded.js")
TVK_EMBED_FILE(tvk_web_events_js, TVK_WEB_PAGE_DIR "/events.js")
TVK_EMBED_FILE(tvk_web_icon, TVK_WEB_PAGE_DIR "/favicon.svg")
TVK_EMBED_FILE(tvk_web_uplot_js, TVK_WEB_UPLOT_DIR "/dist/uPlot.iife.min.js")
TVK_EMBED_FILE(tvk_web_uplot_css, TVK_WEB_UPLOT_DIR "/dist/uPlot.min.css")
TVK_EMBED_FILE(tvk_web_uplot_license, TVK_WEB_UPLOT_DIR "/LICENSE")

namespace {

// The length comes from the two addresses, so the bytes need no closing zero; nothing is copied,
// and the view points into the embedded data.
std::string_view Text(const unsigned char* begin, const unsigned char* end)
{
    return {reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin)};
}

// The text types name UTF-8, so the browser does not have to guess the encoding.
constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kCss = "text/css; charset=utf-8";
constexpr const char* kScript = "text/javascript; charset=utf-8";
constexpr const char* kSvg = "image/svg+xml";
constexpr const char* kText = "text/plain; charset=utf-8";

struct Entry {
    const char* path;
    const unsigned char* begin;
    // One past the last byte.
    const unsigned char* end;
    const char* type;
};

// The page itself answers to "/" only, so "/index.html" is not found. Both icon paths lead to the
// same SVG, whose type is given even for the .ico name.
const Entry kFiles[] = {
    {"/", tvk_web_html, tvk_web_html_end, kHtml},
    {"/page.css", tvk_web_css, tvk_web_css_end, kCss},
    {"/page.js", tvk_web_js, tvk_web_js_end, kScript},
    {"/dosimeters.js", tvk_web_dosimeters_js, tvk_web_dosimeters_js_end, kScript},
    {"/calibration.js", tvk_web_calibration_js, tvk_web_calibration_js_end, kScript},
    {"/measurement.js", tvk_web_measurement_js, tvk_web_measurement_js_end, kScript},
    {"/history.js", tvk_web_history_js, tvk_web_history_js_end, kScript},
    {"/history.css", tvk_web_history_css, tvk_web_history_css_end, kCss},
    {"/periods.js", tvk_web_periods_js, tvk_web_periods_js_end, kScript},
    {"/excluded.js", tvk_web_excluded_js, tvk_web_excluded_js_end, kScript},
    {"/events.js", tvk_web_events_js, tvk_web_events_js_end, kScript},
    {"/favicon.svg", tvk_web_icon, tvk_web_icon_end, kSvg},
    {"/favicon.ico", tvk_web_icon, tvk_web_icon_end, kSvg},
    {"/vendor/uPlot.iife.min.js", tvk_web_uplot_js, tvk_web_uplot_js_end, kScript},
    {"/vendor/uPlot.min.css", tvk_web_uplot_css, tvk_web_uplot_css_end, kCss},
    {"/vendor/uPlot.LICENSE", tvk_web_uplot_license, tvk_web_uplot_license_end, kText},
};

}  // namespace

namespace web {

// Paths are compared whole and by case: "/page.js?v=1" or "/Page.js" gives nothing, so a query
// must be cut off before the call.
std::optional<WebPage::File> WebPage::Find(std::string_view path)
{
    for (const Entry& e : kFiles)
        if (path == e.path)
            return File{Text(e.begin, e.end), e.type};
    return std::nullopt;
}

}  // namespace web
