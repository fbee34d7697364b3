// The five screens as a user sees them: each skin with the texts, level
// bar and lit arrow that the screens put on it, at their layout positions,
// with sample readings. The goldens show that every text fits its place.

#include "platform/gdi/DC.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinLevelBar.h"
#include "skin/CSkinPage.h"
#include "skin/SkinBitmaps.h"
#include "tests/skin/SkinFixture.h"

#include <array>
#include <string>
#include <vector>

namespace {

// One label in a screen's own list: where it goes, its colour and its sample reading.
struct Text {
    CRect rect;
    COLORREF color;
    const char* text;
    // Defaults to false, so the table rows can leave it out; the test turns it into the label's
    // alignLeft value of 1 or 0.
    bool left = false;
};

// The rows of kScreens fill this struct by position, so a field added or moved here needs the same
// change in each row. Several neighbouring fields are CRect, and swapping two of those would still
// compile.
struct Screen {
    const char* name;
    int skin;
    CRect bar;
    // Left and right edges shared by the four scale labels; scaleRows supplies their tops and
    // bottoms.
    int scaleLeft, scaleRight;
    // Pairs of top and bottom, from the highest scale value down. They are stored one by one
    // because the spacing is uneven: on the main screen the tops are 326, 349, 371 and 406.
    std::array<std::pair<int, int>, 4> scaleRows;
    CRect currentLevel;
    CRect caption;  // "SPL Meter"; empty where the screen has none
    CRect elapsed;
    CRect testNumber;
    // Labels particular to this screen. The test adds them after the shared ones, so they come
    // later in the page's creation order.
    std::vector<Text> own;
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kScale = RGB(200, 200, 200);
constexpr COLORREF kLevel = RGB(180, 180, 180);
constexpr COLORREF kJob = RGB(190, 190, 190);
constexpr COLORREF kRange = RGB(255, 64, 64);

// Rectangles are left, top, right, bottom in page coordinates. The "ln" row passes {} for its
// caption, which gives a null rectangle, and the test then adds no caption label.
const std::vector<Screen> kScreens = {
    {"main",
     skinbmp::kMainSkin,
     {67, 317, 108, 456},
     10,
     45,
     {{{326, 339}, {349, 362}, {371, 384}, {406, 419}}},
     {54, 462, 120, 476},
     {55, 478, 119, 490},
     {385, 512, 475, 533},
     {326, 459, 383, 471},
     {
         {{314, 322, 443, 375}, RGB(200, 200, 200), "68.4"},
         {{317, 390, 436, 418}, RGB(140, 140, 140), "LAeqs"},
         {{150, 340, 278, 360}, RGB(64, 64, 64), "72.4 LAF"},
         {{150, 395, 250, 410}, RGB(64, 64, 64), "70.9 LCS"},
         {{150, 440, 250, 455}, RGB(64, 64, 64), "101.3 LZeqs"},
     }},
    {"leq",
     skinbmp::kLeqSkin,
     {409, 250, 451, 388},
     351,
     386,
     {{{259, 272}, {282, 295}, {305, 318}, {339, 352}}},
     {396, 403, 460, 416},
     {396, 418, 460, 429},
     {385, 512, 475, 533},
     {326, 459, 383, 471},
     {
         {{41, 100, 259, 186}, kBlack, "102.4"},
         {{290, 139, 430, 171}, kLevel, "LAeqs"},
         {{35, 264, 170, 310}, kBlack, "70.9"},
         {{199, 279, 315, 305}, kLevel, "LCS"},
         {{35, 367, 170, 413}, kBlack, "81.3"},
         {{199, 386, 315, 410}, kLevel, "LZpks"},
     }},
    {"octave",
     skinbmp::kOctaveSkin,
     {69, 313, 110, 453},
     15,
     50,
     {{{323, 336}, {346, 359}, {369, 383}, {403, 416}}},
     {54, 462, 120, 476},
     {55, 478, 119, 490},
     {385, 512, 475, 533},
     {326, 459, 383, 471},
     {
         {{314, 322, 443, 375}, RGB(200, 200, 200), "64.9"},
         {{348, 388, 405, 420}, RGB(140, 140, 140), "Leq"},
         {{168, 330, 250, 350}, RGB(210, 210, 210), "58.3 dB"},
         {{168, 382, 228, 401}, RGB(210, 210, 210), "4 kHz"},
         {{167, 429, 233, 450}, RGB(71, 71, 71), "Short"},
     }},
    {"dose",
     skinbmp::kDoseSkin,
     {410, 250, 451, 388},
     352,
     387,
     {{{259, 272}, {282, 295}, {305, 318}, {339, 352}}},
     {395, 403, 463, 415},
     {395, 418, 463, 432},
     {385, 511, 475, 532},
     {326, 459, 383, 471},
     {
         {{36, 80, 270, 139}, kBlack, "12.5"},
         {{39, 196, 176, 232}, kBlack, "150.2"},
         {{39, 273, 176, 307}, kBlack, "85.3"},
         {{39, 355, 176, 383}, kBlack, "2.5e-03"},
         {{39, 430, 176, 464}, kBlack, "112.4"},
     }},
    {"ln",
     skinbmp::kLnSkin,
     {412, 237, 453, 376},
     355,
     390,
     {{{246, 259}, {269, 282}, {292, 305}, {326, 339}}},
     {397, 389, 465, 401},
     {},
     {385, 512, 475, 533},
     {401, 416, 459, 428},
     {
         {{61, 92, 140, 127}, kBlack, "99"},
         {{80, 193, 141, 221}, kBlack, "80"},
         {{80, 269, 141, 297}, kBlack, "60"},
         {{80, 349, 141, 375}, kBlack, "40"},
         {{80, 428, 141, 455}, kBlack, "10"},
         {{195, 82, 419, 135}, RGB(240, 240, 240), "48.20"},
         {{190, 193, 330, 221}, RGB(240, 240, 240), "55.10"},
         {{190, 269, 330, 297}, RGB(240, 240, 240), "58.70"},
         {{190, 349, 330, 375}, RGB(240, 240, 240), "62.30"},
         {{190, 428, 330, 455}, RGB(240, 240, 240), "69.90"},
     }},
};

class SkinLayout : public SkinFixture {};

// Builds each page from its table row, paints it into a memory bitmap and compares that with the
// golden named after the screen, such as "layout_main".
TEST_F(SkinLayout, GoldenScreensWithTheirReadings)
{
    for (const Screen& s : kScreens) {
        // Adds the screen's name to failures inside the loop, including those reported from the
        // label helper.
        SCOPED_TRACE(s.name);
        CSkinPage page(s.skin, &m_view);
        // Label ids count up from 100, clear of the 1, 2 and 3 used for the bar and arrows below.
        // A page refuses an id already taken and returns null, and the calls below use their
        // results unchecked. The "ln" screen has the most labels, 22, and reaches id 121.
        int id = 100;
        auto label = [&](const Text& t) {
            // An ASSERT inside a lambda leaves only the lambda, so after a refused label the test
            // carries on with the next one.
            CSkinLabel* l = page.AddLabel(nullptr, nullptr, id++, t.rect, t.text);
            ASSERT_NE(l, nullptr);
            l->color = t.color;
            l->alignLeft = t.left ? 1 : 0;
        };
        // Only the main screen sets its two job lines to the left; the other screens pass false
        // here.
        const bool main = s.skin == skinbmp::kMainSkin;
        label({{32, 5, 330, 26}, kJob, "Job: Street survey", main});
        label({{83, 28, 330, 47}, kJob, "North gate", main});
        label({s.elapsed, RGB(255, 255, 255), "12:06.3"});
        label({s.currentLevel, kLevel, "72.4 dBAF"});
        if (!s.caption.IsRectNull())
            label({s.caption, kLevel, "SPL Meter"});
        label({{401, 467, 459, 487}, kBlack, "Stop"});
        label({s.testNumber, RGB(100, 100, 100), "Test: 3"});
        label({{356, 12, 399, 25}, kRange, "Over"});
        // The second range label is added with no text, matching the second arrow below, which is
        // left unlit.
        label({{356, 30, 399, 43}, kRange, ""});
        const char* scale[4] = {"111.5", "94.4", "80.0", "64.7"};
        for (int i = 0; i < 4; ++i) {
            // The first row of the main screen, {326, 339} between 10 and 45, gives the rectangle
            // {10, 326, 45, 339}.
            const auto [top, bottom] = s.scaleRows[std::size_t(i)];
            label({{s.scaleLeft, top, s.scaleRight, bottom}, kScale, scale[i]});
        }
        for (const Text& t : s.own)
            label(t);
        // The bar shows the same 72.4 as the current level label, on a range that starts at 35 and
        // spans 90: 37.4 / 90 is about 0.416 of its length.
        page.AddLevelBar(nullptr, nullptr, 1, s.bar)->fraction = (72.4 - 35.0) / 90.0;
        // Only this arrow is lit, to go with the "Over" text, so the golden shows one lit and one
        // unlit arrow.
        page.AddButton(nullptr, nullptr, 2, {341, 14, 359, 40}, -skinbmp::kLitOver)->SetLit(true);
        page.AddButton(nullptr, nullptr, 3, {396, 14, 414, 40}, -skinbmp::kLitUnder);

        CBitmap bitmap;
        bitmap.CreateBitmap(480, 536);
        // Declared after the bitmap, so it is destroyed first, while the bitmap selected into it
        // still exists.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        page.Paint(dc);
        EXPECT_TRUE(MatchesGolden(*bitmap.GetSurface(), std::string("layout_") + s.name));
    }
}

}  // namespace
