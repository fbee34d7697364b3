#pragma once

#include <string>
#include <string_view>
#include <vector>

class FontFace;

// Breaks text into the lines DrawText draws: at line feeds unless
// DT_SINGLELINE, and at spaces to fit a width with DT_WORDBREAK.
class TextLayout {
public:
    struct Line {
        std::u32string text;
        int width = 0;
    };

    static std::vector<Line> Lay(FontFace& face, std::u32string_view text, unsigned format, int maxWidth);
};
