#pragma once

#include <span>

// The installed font files that draw what the program's own fonts lack, in
// the order they are tried: a character missing from a face is taken from
// the first of them that has it.
class FallbackFonts {
public:
    static std::span<const char* const> Files(bool bold);
};
