#pragma once

#include "platform/gdi/Glyph.h"
#include "platform/gdi/LogFont.h"
#include "platform/gdi/TextMetric.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

// A realised font: one font file at one pixel size, with its metrics and the
// cache of the glyphs rendered so far (anti-aliased, by FreeType); characters
// the file lacks are drawn from the installed fallback fonts. Shared by
// every CFont of the same file and size; glyphs are never evicted, so a
// reference to one stays valid for the face's life.
class FontFace {
public:
    // The face for a logical font; null (and *error) if the font file cannot
    // be opened.
    static std::shared_ptr<FontFace> Realize(const LOGFONT& lf, std::string* error);

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const TEXTMETRIC& Metrics() const { return m_metrics; }
    int PixelsPerEm() const { return m_ppem; }
    // Which embedded file it draws with, for messages and tests.
    const std::string& Description() const { return m_description; }

    const Glyph& GetGlyph(char32_t codepoint);
    int Advance(char32_t codepoint) { return GetGlyph(codepoint).advance; }
    int MeasureWidth(std::u32string_view text);

    // Number of glyphs rendered since the face was made (the cache's misses).
    std::size_t RenderedGlyphs() const;

    struct Impl;

private:
    explicit FontFace(std::unique_ptr<Impl> impl);
    Glyph Render(char32_t codepoint);
    void OpenFallbacks();

    std::unique_ptr<Impl> m_impl;
    TEXTMETRIC m_metrics{};
    int m_ppem = 0;
    std::string m_description;
    mutable std::mutex m_mutex;
    std::unordered_map<char32_t, Glyph> m_glyphs;
};
