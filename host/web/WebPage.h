#pragma once

#include <optional>
#include <string_view>

namespace web {

// The page's files, built into the program (see page/): its own and the
// charting library it serves from /vendor/ (page/vendor/, pinned by its
// lock file). The same for every viewer, and holding no secret.
class WebPage {
public:
    struct File {
        std::string_view body;
        const char* type;  // the Content-Type
    };

    // The file served at path ("/", "/page.js", "/vendor/uPlot.iife.min.js", ...).
    static std::optional<File> Find(std::string_view path);
};

}  // namespace web
