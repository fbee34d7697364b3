#pragma once

#include <string_view>

namespace web {

// The page's files, built into the program (see page/).
class WebPage {
public:
    static std::string_view Html();
    static std::string_view Css();
    static std::string_view Script();
    static std::string_view DosimeterScript();
    static std::string_view CalibrationScript();  // the calibration panel
    static std::string_view Icon();               // SVG
};

}  // namespace web
