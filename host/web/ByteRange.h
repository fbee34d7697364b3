#pragma once

#include <cstdint>
#include <string_view>

namespace web {

// The Range header of a download, against a file of `size` bytes: one
// range "bytes=FIRST-LAST", "bytes=FIRST-" or "bytes=-SUFFIX". Several
// ranges or a form not understood are ignored (the whole file goes out, as
// the header allows); a range that starts at or past the end cannot be
// met (416).
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };

    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t length = 0;

    static ByteRange Parse(std::string_view header, std::uint64_t size);
};

}  // namespace web
