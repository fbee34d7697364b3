#include "platform/gdi/FontFace.h"

#include "platform/gdi/EmbeddedFonts.h"
#include "platform/gdi/FallbackFonts.h"
#include "platform/gdi/GdiConstants.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

namespace {

using File = EmbeddedFonts::File;

// 8 pt at 192 dpi: what a logical font of height 0 gets.
constexpr int kDefaultPixelsPerEm = 21;
// Keeps a damaged height from asking FreeType for giant bitmaps.
constexpr int kMaxPixelsPerEm = 1024;

// FreeType's library object is shared; opening and closing faces goes
// through this lock, each face is then used under its own FontFace's lock.
std::mutex& LibraryMutex()
{
    static std::mutex m;
    return m;
}

FT_Library Library()
{
    // Runs once, on the first call; a failed start is remembered as null, so each later OpenFace
    // fails as well.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

bool SameFace(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so a mere prefix does not match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Vertical metrics of a font file, in font units.
struct FileMetrics {
    int unitsPerEm = 2048;
    int winAscent = 0;
    int winDescent = 0;
    int lineHeight = 0;  // ascender - descender + line gap of the hhea table
    int averageWidth = 0;
    int maxAdvance = 0;
};

int Scale(int units, int ppem, int unitsPerEm)
{
    return static_cast<int>(std::lround(static_cast<double>(units) * ppem / unitsPerEm));
}

// Identifies a face in Realize's cache. cellHeight belongs to it because a positive height fixes
// tmHeight exactly, so two requests with the same ppem can still need different metrics.
struct FaceKey {
    File file;
    int embolden;
    int ppem;
    int cellHeight;  // the logical font's positive height, or 0
    auto operator<=>(const FaceKey&) const = default;
};

// How a face is made bold when its file's outlines are not.
enum class Embolden {
    None,
    Strokes,             // thicker strokes, the file's (bold) advances
    StrokesAndAdvances,  // thicker strokes, each advance widened to match
};

}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    Embolden embolden = Embolden::None;
    bool bold = false;
    // The installed fonts for characters the face lacks, opened at the
    // face's size when the first such character comes; null where a file
    // cannot be opened.
    std::vector<FT_Face> fallbacks;
    bool fallbacksOpened = false;

    ~Impl()
    {
        std::lock_guard lock(LibraryMutex());
        if (face)
            FT_Done_Face(face);
        for (FT_Face f : fallbacks) {
            if (f)
                FT_Done_Face(f);
        }
    }
};

namespace {

// Opens a face on an embedded file; null on failure.
FT_Face OpenFace(std::span<const std::uint8_t> data, std::string* error)
{
    std::lock_guard lock(LibraryMutex());
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (!lib) {
        if (error)
            *error = "FreeType could not be initialised";
        return nullptr;
    }
    // FreeType reads the bytes in place for as long as the face is open, so data must outlive it;
    // the embedded files do.
    if (data.empty() || FT_New_Memory_Face(lib, data.data(), static_cast<FT_Long>(data.size()), 0, &face) != 0) {
        if (error)
            *error = "an embedded font file cannot be opened";
        return nullptr;
    }
    return face;
}

FileMetrics ReadMetrics(FT_Face face)
{
    FileMetrics m;
    m.unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    m.lineHeight = face->height;
    m.maxAdvance = face->max_advance_width;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. The fallback negates the descender,
    // which is a negative number below the baseline; averageWidth then stays 0, and Realize
    // measures an 'x' instead.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        m.winAscent = os2->usWinAscent;
        m.winDescent = os2->usWinDescent;
        m.averageWidth = os2->xAvgCharWidth;
    } else {
        m.winAscent = face->ascender;
        m.winDescent = -face->descender;
    }
    // Realize divides by this sum for a positive height, so it must be above zero.
    if (m.winAscent + m.winDescent <= 0) {
        m.winAscent = m.unitsPerEm;
        m.winDescent = 0;
    }
    return m;
}

// Wine's bold Tahoma carries the regular outlines with the bold advances;
// its strokes then have to be thickened. Checked on the glyph 'l' once.
bool BoldFileHasRegularOutlines()
{
    static const bool same = [] {
        FT_Face regular = OpenFace(EmbeddedFonts::Data(File::Tahoma), nullptr);
        FT_Face bold = OpenFace(EmbeddedFonts::Data(File::TahomaBold), nullptr);
        bool equal = false;
        if (regular && bold && FT_Load_Char(regular, 'l', FT_LOAD_NO_SCALE) == 0 &&
            FT_Load_Char(bold, 'l', FT_LOAD_NO_SCALE) == 0) {
            const FT_Outline& a = regular->glyph->outline;
            const FT_Outline& b = bold->glyph->outline;
            equal = a.n_points == b.n_points && a.n_points > 0;
            for (int i = 0; equal && i < a.n_points; ++i)
                equal = a.points[i].x == b.points[i].x && a.points[i].y == b.points[i].y;
        }
        // Taken only now, because each OpenFace above locks the same mutex itself.
        std::lock_guard lock(LibraryMutex());
        if (regular)
            FT_Done_Face(regular);
        if (bold)
            FT_Done_Face(bold);
        return equal;
    }();
    return same;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::Realize(const LOGFONT& lf, std::string* error)
{
    const std::string_view name = lf.FaceName();
    const bool sans = SameFace(name, "Arial");
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;

    File file = sans ? (bold ? File::SansBold : File::Sans) : (bold ? File::TahomaBold : File::Tahoma);
    Embolden embolden = Embolden::None;
    if (EmbeddedFonts::Data(file).empty()) {
        // No bold file: embolden the regular outlines instead.
        file = sans ? File::Sans : File::Tahoma;
        embolden = bold ? Embolden::StrokesAndAdvances : Embolden::None;
    } else if (file == File::TahomaBold && BoldFileHasRegularOutlines()) {
        embolden = Embolden::Strokes;
    }

    // Metrics of each file, read once.
    static std::mutex metricsMutex;
    static std::map<File, FileMetrics> metricsOf;
    FileMetrics fm;
    {
        std::lock_guard lock(metricsMutex);
        auto it = metricsOf.find(file);
        if (it == metricsOf.end()) {
            FT_Face probe = OpenFace(EmbeddedFonts::Data(file), error);
            if (!probe)
                return nullptr;
            fm = ReadMetrics(probe);
            {
                std::lock_guard libLock(LibraryMutex());
                FT_Done_Face(probe);
            }
            metricsOf.emplace(file, fm);
        } else {
            fm = it->second;
        }
    }

    // Negative: the em is that many pixels. Positive: the cell
    // (win ascent + win descent) is.
    int ppem = kDefaultPixelsPerEm;
    int cellHeight = 0;
    if (lf.lfHeight < 0) {
        ppem = lf.lfHeight < -kMaxPixelsPerEm ? kMaxPixelsPerEm : -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        cellHeight = std::min(lf.lfHeight, 2 * kMaxPixelsPerEm);
        ppem = static_cast<int>(
            std::lround(static_cast<double>(cellHeight) * fm.unitsPerEm / (fm.winAscent + fm.winDescent)));
    }
    ppem = std::clamp(ppem, 1, kMaxPixelsPerEm);

    static std::mutex cacheMutex;
    static std::map<FaceKey, std::weak_ptr<FontFace>> cache;
    const FaceKey key{file, static_cast<int>(embolden), ppem, cellHeight};
    std::lock_guard lock(cacheMutex);
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto existing = it->second.lock())
            return existing;
    }

    auto impl = std::make_unique<Impl>();
    impl->face = OpenFace(EmbeddedFonts::Data(file), error);
    if (!impl->face)
        return nullptr;
    impl->embolden = embolden;
    impl->bold = bold;
    if (FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(ppem)) != 0) {
        if (error)
            *error = "the font cannot be scaled to " + std::to_string(ppem) + " pixels";
        return nullptr;
    }

    std::shared_ptr<FontFace> face(new FontFace(std::move(impl)));
    face->m_ppem = ppem;
    TEXTMETRIC& tm = face->m_metrics;
    if (cellHeight > 0) {
        tm.tmHeight = cellHeight;
        tm.tmAscent = static_cast<int>(
            std::lround(static_cast<double>(cellHeight) * fm.winAscent / (fm.winAscent + fm.winDescent)));
        tm.tmDescent = cellHeight - tm.tmAscent;
    } else {
        tm.tmAscent = Scale(fm.winAscent, ppem, fm.unitsPerEm);
        tm.tmDescent = Scale(fm.winDescent, ppem, fm.unitsPerEm);
        tm.tmHeight = tm.tmAscent + tm.tmDescent;
    }
    tm.tmInternalLeading = std::max(0, tm.tmHeight - ppem);
    tm.tmExternalLeading = std::max(0, Scale(fm.lineHeight, ppem, fm.unitsPerEm) - tm.tmHeight);
    tm.tmAveCharWidth = fm.averageWidth > 0 ? Scale(fm.averageWidth, ppem, fm.unitsPerEm) : face->Advance(U'x');
    tm.tmMaxCharWidth = Scale(fm.maxAdvance, ppem, fm.unitsPerEm);
    tm.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    tm.tmItalic = 0;
    tm.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;

    const char* fileName = file == File::Sans ? "Liberation Sans"
        : file == File::SansBold              ? "Liberation Sans Bold"
        : file == File::Tahoma                ? "Tahoma"
                                              : "Tahoma Bold";
    face->m_description = std::string(fileName) + (embolden != Embolden::None ? " (emboldened)" : "") + " " +
        std::to_string(ppem) + " px";
    cache[key] = face;
    return face;
}

FontFace::FontFace(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FontFace::~FontFace() = default;

const Glyph& FontFace::GetGlyph(char32_t codepoint)
{
    // Held through Render too, because FreeType loads each glyph into the face's single slot. The
    // reference outlives the lock: an unordered_map keeps its elements in place when it grows.
    std::lock_guard lock(m_mutex);
    auto it = m_glyphs.find(codepoint);
    if (it != m_glyphs.end())
        return it->second;
    return m_glyphs.emplace(codepoint, Render(codepoint)).first->second;
}

// Sums whole-pixel advances with no kerning. Advance locks for each character, so no lock is taken
// here, and glyphs not yet cached are rendered on the way.
int FontFace::MeasureWidth(std::u32string_view text)
{
    int width = 0;
    for (char32_t c : text)
        width += Advance(c);
    return width;
}

std::size_t FontFace::RenderedGlyphs() const
{
    std::lock_guard lock(m_mutex);
    return m_glyphs.size();
}

void FontFace::OpenFallbacks()
{
    m_impl->fallbacksOpened = true;
    std::lock_guard lock(LibraryMutex());
    FT_Library lib = Library();
    for (const char* path : FallbackFonts::Files(m_impl->bold)) {
        FT_Face f = nullptr;
        if (lib && FT_New_Face(lib, path, 0, &f) == 0 && FT_Set_Pixel_Sizes(f, 0, FT_UInt(m_ppem)) != 0) {
            FT_Done_Face(f);
            f = nullptr;
        }
        m_impl->fallbacks.push_back(f);
    }
}

Glyph FontFace::Render(char32_t codepoint)
{
    Glyph g;
    // Control characters take no room and show nothing.
    if (codepoint < 0x20 || codepoint == 0x7F)
        return g;
    FT_Face face = m_impl->face;
    FT_UInt index = FT_Get_Char_Index(face, codepoint);  // 0: the font's missing-glyph box
    bool own = true;
    if (index == 0) {
        // A character the face lacks comes from the first installed font
        // that has it; with none, the face's box shows.
        if (!m_impl->fallbacksOpened)
            OpenFallbacks();
        for (FT_Face f : m_impl->fallbacks) {
            if (const FT_UInt i = f ? FT_Get_Char_Index(f, codepoint) : 0; i != 0) {
                face = f;
                index = i;
                own = false;
                break;
            }
        }
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    // A fallback for bold text is a bold file itself.
    if (own && m_impl->embolden != Embolden::None && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Strokes about 1/14 em thicker, as heavy as a real bold face; the
        // glyph keeps its left edge and its baseline.
        const FT_Pos x = (static_cast<FT_Pos>(m_ppem) * 64 + 7) / 14;
        const FT_Pos y = x / 2;
        FT_Outline_EmboldenXY(&slot->outline, x, y);
        FT_Outline_Translate(&slot->outline, x / 2, y / 2);
        if (m_impl->embolden == Embolden::StrokesAndAdvances)
            g.advance += static_cast<int>((x + 32) >> 6);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0)
        return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    const int grays = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::uint8_t* dst = g.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width);
        for (int x = 0; x < g.width; ++x)
            dst[x] = grays == 255 ? src[x] : static_cast<std::uint8_t>(src[x] * 255 / grays);
    }
    return g;
}
