#pragma once

#include "analysis/DosimeterRule.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// A page's choice of dosimeters 2 to 4: {"dosimeters": [SPEC, SPEC, SPEC]},
// each SPEC as tvk7-analyze's --dosimeter takes it.
struct DosimeterRequest {
    static constexpr std::size_t kChosen = 3;
    static std::optional<std::vector<DosimeterRule>> Parse(std::string_view body, std::string& error);
};

}  // namespace web
