/*
 * Turns text into measured lines. Lay first cleans the text, then cuts it at line feeds, and each
 * paragraph becomes either one line or, with word breaking, the several lines AddWrapped finds.
 * Lines own copies of their text, since the views used while splitting point into a local string.
 */
#include "platform/gdi/TextLayout.h"

#include "platform/gdi/FontFace.h"
#include "platform/gdi/GdiConstants.h"

namespace {

// Tabs are drawn as one space; carriage returns take no room.
std::u32string Clean(std::u32string_view text, bool singleLine)
{
    std::u32string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c == U'\t')
            out.push_back(U' ');
        else if (c == U'\r')
            continue;
        else if (c == U'\n' && singleLine)
            continue;
        else
            out.push_back(c);
    }
    return out;
}

void AddWrapped(FontFace& face, std::u32string_view para, int maxWidth, std::vector<TextLayout::Line>& lines)
{
    // Greedy: take words while they fit; a word wider than the line stands alone.
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;   // end of the text kept on this line
        std::size_t next = start;  // where the next line starts
        int width = 0;
        std::size_t pos = start;
        bool any = false;
        // The <= lets an empty paragraph run once, so a blank line still yields an empty Line.
        while (pos <= para.size()) {
            std::size_t wordEnd = para.find(U' ', pos);
            if (wordEnd == std::u32string_view::npos)
                wordEnd = para.size();
            // Measures from the line's start, spaces included, instead of adding word widths. At
            // 10 pixels per character and maxWidth 50, "ab cd ef" gives "ab cd" (50), then "ef",
            // because all three would need 80.
            const int w = face.MeasureWidth(para.substr(start, wordEnd - start));
            // The first word is accepted whatever its width, which also guarantees that each line
            // makes progress.
            if (any && w > maxWidth)
                break;
            end = wordEnd;
            width = w;
            any = true;
            next = wordEnd;
            // Spaces at a break belong to neither line, so the next one starts with a word.
            while (next < para.size() && para[next] == U' ')
                ++next;
            if (wordEnd == para.size())
                break;
            pos = next;
        }
        lines.push_back({std::u32string(para.substr(start, end - start)), width});
        if (next >= para.size())
            return;
        start = next;
    }
}

}  // namespace

std::vector<TextLayout::Line> TextLayout::Lay(FontFace& face, std::u32string_view text, unsigned format, int maxWidth)
{
    const bool singleLine = (format & DT_SINGLELINE) != 0;
    const std::u32string clean = Clean(text, singleLine);
    std::vector<Line> lines;
    std::u32string_view rest(clean);
    while (true) {
        // With npos, substr takes all the remaining text and the loop ends after this pass.
        const std::size_t nl = singleLine ? std::u32string_view::npos : rest.find(U'\n');
        const std::u32string_view para = rest.substr(0, nl);
        if ((format & DT_WORDBREAK) && !singleLine)
            AddWrapped(face, para, maxWidth, lines);
        else
            lines.push_back({std::u32string(para), face.MeasureWidth(para)});
        if (nl == std::u32string_view::npos)
            break;
        // Text ending in a line feed leaves an empty rest, so "a\n" gives two lines, the second
        // empty.
        rest = rest.substr(nl + 1);
    }
    return lines;
}
