/*
 * Checks how a LOGFONT becomes a realised face and how that face measures and draws text. Most
 * tests create a CFont from Logical's description and then either ask its FontFace for metrics and
 * glyphs, or select it into a memory CDC and look at extents and pixels. Realised faces are shared
 * between fonts of one face and size, so glyphs rendered through one font are there for the next.
 * The later tests cover UTF-8 decoding and characters taken from other installed fonts.
 */
#include "platform/gdi/DC.h"
#include "platform/gdi/FontFace.h"
#include "platform/gdi/Surface.h"

#include <gtest/gtest.h>

namespace {

// The sign of the height is passed on as it is, and it matters: negative asks for a character
// height, positive for a cell height. Fields not set here stay zero.
LOGFONT Logical(const char* face, int height, int weight = FW_NORMAL)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfPitchAndFamily = FF_SWISS;
    lf.SetFaceName(face);
    return lf;
}

}  // namespace

// The character height is the em, and the cell adds the internal leading to it. With -21 the face
// has 21 pixels per em and a taller cell, the excess being tmInternalLeading; with 21 the whole
// cell is 21 and the em has to be smaller.
TEST(FontTest, NegativeHeightsAreCharacterHeightsPositiveOnesCellHeights)
{
    for (const char* face : {"Tahoma", "Arial"}) {
        for (int h : {12, 13, 14, 16, 20, 21, 24, 28, 35, 53, 86}) {
            CFont byChar, byCell;
            LOGFONT lf = Logical(face, -h);
            ASSERT_TRUE(byChar.CreateFontIndirect(&lf));
            lf.lfHeight = h;
            ASSERT_TRUE(byCell.CreateFontIndirect(&lf));
            const TEXTMETRIC& c = byChar.Face()->Metrics();
            EXPECT_EQ(byChar.Face()->PixelsPerEm(), h) << face << " " << h;
            EXPECT_GT(c.tmHeight, h) << face << " " << h;
            EXPECT_EQ(c.tmInternalLeading, c.tmHeight - h) << face << " " << h;
            EXPECT_EQ(c.tmAscent + c.tmDescent, c.tmHeight);
            const TEXTMETRIC& p = byCell.Face()->Metrics();
            EXPECT_EQ(p.tmHeight, h) << face << " " << h;
            EXPECT_EQ(p.tmAscent + p.tmDescent, h);
            EXPECT_LT(byCell.Face()->PixelsPerEm(), h) << face << " " << h;
        }
    }
}

TEST(FontTest, FaceNamesMapToTheEmbeddedFiles)
{
    // Face names match without regard to case, the shell dialog names stand for Tahoma, and an
    // unknown or empty name falls back to Tahoma as well. Semibold already selects the bold file.
    const struct {
        const char* face;
        int weight;
        const char* drawnWith;
    } cases[] = {
        {"Tahoma", FW_NORMAL, "Tahoma 21 px"},
        {"tahoma", FW_NORMAL, "Tahoma 21 px"},
        {"MS Shell Dlg", FW_NORMAL, "Tahoma 21 px"},
        {"MS Shell Dlg 2", FW_NORMAL, "Tahoma 21 px"},
        {"Tahoma", FW_BOLD, "Tahoma Bold"},
        {"MS Shell Dlg", FW_SEMIBOLD, "Tahoma Bold"},
        {"Arial", FW_NORMAL, "Liberation Sans 21 px"},
        {"Arial", FW_BOLD, "Liberation Sans Bold 21 px"},
        {"Courier New", FW_NORMAL, "Tahoma 21 px"},
        {"", FW_NORMAL, "Tahoma 21 px"},
    };
    for (const auto& c : cases) {
        CFont font;
        LOGFONT lf = Logical(c.face, -21, c.weight);
        ASSERT_TRUE(font.CreateFontIndirect(&lf)) << c.face;
        // A substring match is enough: "Tahoma 21 px" cannot match a bold face, whose description
        // has "Bold" after the name.
        EXPECT_NE(font.Face()->Description().find(c.drawnWith), std::string::npos)
            << c.face << " " << c.weight << ": " << font.Face()->Description();
        // The font reports the name that was asked for, such as "MS Shell Dlg", not the face that
        // draws it.
        LOGFONT back{};
        ASSERT_TRUE(font.GetLogFont(&back));
        EXPECT_EQ(back.FaceName(), lf.FaceName());
    }
    // Fonts of one face and size share one realised face and its glyphs.
    CFont a, b;
    LOGFONT tahoma = Logical("Tahoma", -21), shell = Logical("MS Shell Dlg", -21);
    a.CreateFontIndirect(&tahoma);
    b.CreateFontIndirect(&shell);
    EXPECT_EQ(a.Face(), b.Face());
}

TEST(FontTest, BoldIsHeavierThanRegular)
{
    // Coverage summed over a word: a bold face puts more ink down.
    auto ink = [](const LOGFONT& lf) {
        CFont font;
        EXPECT_TRUE(font.CreateFontIndirect(&lf));
        long sum = 0;
        // The u32string leaves out the literal's terminating zero, which a loop over the bare
        // array would draw as a character too.
        for (char32_t c : std::u32string(U"Calibrate"))
            for (std::uint8_t v : font.Face()->GetGlyph(c).coverage)
                sum += v;
        return sum;
    };
    for (const char* face : {"Tahoma", "Arial"}) {
        // Bold must exceed regular by more than 30 percent. Multiplying before dividing keeps the
        // integer arithmetic from losing the fraction.
        EXPECT_GT(ink(Logical(face, -24, FW_BOLD)), ink(Logical(face, -24)) * 13 / 10) << face;
    }
}

// CreatePointFont takes tenths of a point and stores a negative character height. The expected
// values fit 192 dots per inch: 80 * 192 / 720 is 21.3, kept as -21, and 90 * 192 / 720 is 24.
TEST(FontTest, PointFontsUseTheScreensResolution)
{
    CFont eight, nine;
    ASSERT_TRUE(eight.CreatePointFont(80, "Tahoma"));
    ASSERT_TRUE(nine.CreatePointFont(90, "Tahoma"));
    LOGFONT lf{};
    eight.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -21);
    nine.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -24);
}

TEST(FontTest, GlyphsAreRenderedOnceAndCached)
{
    CBitmap bitmap;
    bitmap.CreateBitmap(300, 40);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    CFont font;
    // Another font of this face, size and weight would share the realised face and could already
    // have added glyphs to the count below.
    LOGFONT lf = Logical("Arial", -17);  // a size no other test uses
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    dc.SelectObject(&font);
    dc.DrawText("Leq 94.5 dBA", CRect(0, 0, 300, 40), DT_SINGLELINE);
    const std::size_t rendered = font.Face()->RenderedGlyphs();
    EXPECT_EQ(rendered, 11u);  // distinct characters, the space included
    dc.DrawText("Leq 94.5 dBA", CRect(0, 0, 300, 40), DT_SINGLELINE);
    // A different string made of characters already rendered must add nothing.
    dc.DrawText("94.5 Leq", CRect(0, 0, 300, 40), DT_SINGLELINE);
    EXPECT_EQ(font.Face()->RenderedGlyphs(), rendered);
}

TEST(FontTest, AFontDeletedWhileSelectedStillDraws)
{
    CBitmap bitmap;
    bitmap.CreateBitmap(100, 30);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    {
        // The font object is gone at the closing brace, so the context has to keep the realised
        // face alive by itself.
        CFont font;
        LOGFONT lf = Logical("Tahoma", -20);
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
    }
    EXPECT_GT(dc.DrawText("Hi", CRect(0, 0, 100, 30), 0), 0);
    // DT_CALCRECT measures without drawing, and its height must equal that of GetTextExtent.
    EXPECT_EQ(dc.GetTextExtent("Hi").cy, dc.DrawText("Hi", CRect(0, 0, 100, 30), DT_CALCRECT));
    int lit = 0;
    for (Pixel p : bitmap.GetSurface()->Pixels())
        lit += p != 0;
    EXPECT_GT(lit, 20);
}

TEST(FontTest, MalformedUtf8DrawsReplacementsInsteadOfFailing)
{
    CFont font;
    LOGFONT lf = Logical("Tahoma", -21);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&font);
    FontFace& face = *font.Face();
    // The expected widths are plain sums of advances, so these checks also rely on no kerning
    // between the characters.
    const int a = face.Advance(U'a'), b = face.Advance(U'b'), replacement = face.Advance(U'\uFFFD');
    const CSize good = dc.GetTextExtent("ab");
    const CSize bad = dc.GetTextExtent(std::string("a\xC3", 2));
    EXPECT_EQ(bad.cx, a + replacement);
    EXPECT_EQ(bad.cy, good.cy);
    // A cut sequence takes one replacement and leaves the next character be.
    EXPECT_EQ(dc.GetTextExtent("a\xC3"
                               "b")
                  .cx,
              a + replacement + b);
    // Stray continuation bytes take one replacement each, hence two. The literal is split before
    // the b because a \x escape takes in every hex digit that follows, and b is one.
    EXPECT_EQ(dc.GetTextExtent("a\x80\x80"
                               "b")
                  .cx,
              a + 2 * replacement + b);
}

// A UTF-8 sequence is one character: as wide as the advance of its code
// point and drawn as exactly that glyph, so a wrong decode shows.
TEST(FontTest, Utf8SequencesDrawTheGlyphOfTheirCodePoint)
{
    const struct {
        const char* utf8;
        char32_t codePoint;
    } cases[] = {
        {"\xC3\xA9", U'\u00E9'},      // e acute
        {"\xC2\xB0", U'\u00B0'},      // degree sign
        {"\xC2\xB5", U'\u00B5'},      // micro sign
        {"\xE2\x82\xAC", U'\u20AC'},  // euro sign
    };
    CFont font;
    LOGFONT lf = Logical("Tahoma", -24);
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    FontFace& face = *font.Face();
    const int ascent = face.Metrics().tmAscent, x = 10;
    for (const auto& c : cases) {
        const Glyph& glyph = face.GetGlyph(c.codePoint);
        // If the font lacked the character, it could draw the same picture as the replacement, and
        // a wrong decode would go unnoticed.
        ASSERT_NE(glyph.coverage, face.GetGlyph(U'\uFFFD').coverage)
            << "the font lacks U+" << std::hex << unsigned(c.codePoint);
        CBitmap bitmap;
        bitmap.CreateBitmap(60, 40);
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.SetBkMode(TRANSPARENT);
        EXPECT_EQ(dc.GetTextExtent(c.utf8).cx, glyph.advance) << c.utf8;
        // Between two letters the sequence must still add one advance, so no byte of it is counted
        // as a character of its own or swallows the second a.
        EXPECT_EQ(dc.GetTextExtent(std::string("a") + c.utf8 + "a").cx, 2 * face.Advance(U'a') + glyph.advance)
            << c.utf8;
        ASSERT_TRUE(dc.TextOut(x, 0, c.utf8));
        // White over black: every channel of a pixel is the glyph's coverage there.
        const Surface& drawn = *bitmap.GetSurface();
        int differing = 0;
        for (int row = 0; row < drawn.Height(); ++row) {
            for (int col = 0; col < drawn.Width(); ++col) {
                // TextOut at y 0 puts the baseline at row ascent. The glyph's bitmap starts left
                // columns from x and top rows above the baseline: with ascent 24 and top 18, its
                // first row is row 6.
                const int gx = col - x - glyph.left, gy = row - (ascent - glyph.top);
                const bool inside = gx >= 0 && gx < glyph.width && gy >= 0 && gy < glyph.height;
                // Multiplying by 0x010101 copies the coverage into all three channels, so 0x80
                // becomes 0x808080. Pixels outside the glyph must be zero, which also requires a
                // new bitmap to start black, as nothing fills it here.
                const Pixel want = inside ? Pixel(glyph.coverage[std::size_t(gy * glyph.width + gx)]) * 0x010101u : 0;
                differing += drawn.At(col, row) != want;
            }
        }
        EXPECT_EQ(differing, 0) << c.utf8;
    }
}

TEST(FontTest, CharactersTheFontLacksComeFromAnInstalledFontThatHasThem)
{
    // Regular and bold are separate faces, so the fallback has to work from each.
    for (int weight : {FW_NORMAL, FW_BOLD}) {
        const LOGFONT lf = Logical("Tahoma", -20, weight);
        auto face = FontFace::Realize(lf, nullptr);
        ASSERT_NE(face, nullptr);
        // A private-use character no font has: the face's missing-glyph box.
        const Glyph box = face->GetGlyph(U'\U0010FFFD');
        // An empty box would make the comparison below pass for a character that in fact drew
        // nothing useful.
        ASSERT_FALSE(box.coverage.empty());
        const struct {
            char32_t c;
            const char* what;
        } cases[] = {
            {U'\u2713', "check mark (DejaVu)"},
            {U'\u65E5', "CJK 日"},
            {U'\u672C', "CJK 本"},
            {U'\uD55C', "Hangul 한"},
            {U'\u30AB', "katakana カ"},
            {U'\u00E9', "é, Tahoma's own"},
            {U'\u0416', "Cyrillic Ж"},
            {U'\u2211', "n-ary sum (DejaVu)"},
        };
        for (const auto& c : cases) {
            const Glyph& g = face->GetGlyph(c.c);
            EXPECT_FALSE(g.coverage.empty()) << c.what << " " << weight;
            EXPECT_GT(g.advance, 0) << c.what;
            EXPECT_FALSE(g.width == box.width && g.height == box.height && g.coverage == box.coverage)
                << c.what << " drew the missing-glyph box";
        }
        // An ideograph is about one em wide, as tall as the capitals.
        const Glyph& sun = face->GetGlyph(U'\u65E5');
        // The em is 20 pixels, so 18 to 22 allows a tenth either way.
        EXPECT_GE(sun.advance, 18);
        EXPECT_LE(sun.advance, 22);
        EXPECT_GE(sun.top, 12);
    }
}
