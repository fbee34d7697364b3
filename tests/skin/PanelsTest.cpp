/*
 * Runs the metric picker, the keypad and the dose settings panel as a user would, with stylus
 * taps, and checks the values they leave in their public fields. RunModal does not return until
 * the panel closes, so the taps, the closing one included, are queued before it or posted from a
 * WhenIdle callback that runs while the panel is open. Such callbacks also look at the open panel,
 * and they nest where one panel opens another. Further tests build panels without running them,
 * compare their pictures with the skin, and put counting windows beneath them to see where an
 * outside tap goes.
 */
#include "skin/CDoseSettingsPanel.h"
#include "skin/CKeypadPanel.h"
#include "skin/CMetricPickerPanel.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinPage.h"
#include "tests/skin/SkinFixture.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// Tap zones of the panels, in panel coordinates.
const std::map<std::string, CRect> kPicker = {
    {"OK", {49, 200, 99, 232}}, {"F", {11, 58, 47, 94}},      {"S", {9, 93, 46, 126}},   {"I", {46, 58, 81, 94}},
    {"P", {47, 93, 81, 126}},   {"Leq", {82, 58, 136, 94}},   {"A", {16, 154, 52, 189}}, {"C", {55, 154, 90, 189}},
    {"Z", {92, 154, 130, 189}}, {"Leqs", {84, 93, 137, 126}},
};
// These zones also serve for a keypad opened from the dose settings, as it opens at the same
// corner as the panel it covers.
const std::map<std::string, CRect> kKeypad = {
    {"OK", {103, 198, 144, 228}}, {"CLR", {10, 198, 54, 228}}, {"0", {60, 180, 96, 211}}, {"1", {20, 142, 56, 173}},
    {"2", {60, 142, 96, 173}},    {"3", {100, 142, 136, 173}}, {"4", {20, 104, 56, 135}}, {"5", {60, 104, 96, 135}},
    {"6", {100, 104, 136, 135}},  {"7", {20, 66, 56, 97}},     {"8", {60, 66, 96, 97}},   {"9", {100, 66, 136, 97}},
};
// Here "3", "4" and "5" are the exchange rates, not digits; their buttons have the ids 5, 6 and 7.
const std::map<std::string, CRect> kSettings = {
    {"OK", {113, 199, 163, 229}}, {"threshold", {123, 121, 163, 149}}, {"criterion", {123, 158, 163, 185}},
    {"3", {25, 73, 62, 108}},     {"4", {70, 73, 104, 108}},           {"5", {114, 73, 149, 108}},
};

class Panels : public SkinFixture {
protected:
    // Every panel opens at (150, 150) of the view.
    static void Tap(const std::map<std::string, CRect>& zones, const std::string& name)
    {
        // A name that is not in the map throws and fails the test instead of tapping elsewhere.
        // The picker's OK has its centre at (74, 216) and is tapped at (224, 366) of the view.
        const CPoint c = zones.at(name).CenterPoint();
        PostTapAt(150 + c.x, 150 + c.y);
    }
    // Reads the buttons by id, so the page must have been built, by Build or by RunModal; it can
    // still be read after the panel has closed. The names come in the map's alphabetical order: A
    // before S, whichever was tapped first.
    static std::vector<std::string> LitKinds(const CMetricPickerPanel& p)
    {
        std::vector<std::string> lit;
        for (const auto& [name, id] : std::map<std::string, int>{
                 {"F", 1}, {"S", 2}, {"I", 3}, {"P", 4}, {"Leq", 5}, {"A", 6}, {"C", 7}, {"Z", 8}, {"Leqs", 9}}) {
            if (static_cast<CSkinButton*>(p.GetPage()->Find(id))->IsLit())
                lit.push_back(name);
        }
        return lit;
    }
};

TEST_F(Panels, ThePickerLightsThePairOfItsCodeAndGivesItBack)
{
    const char* weightings[] = {"A", "C", "Z"};
    const char* kinds[] = {"F", "S", "I", "P", "Leq", "Leqs"};
    std::map<int, std::vector<std::string>> expected;
    // Three weightings with six kinds give 18 pairs. Two pairs with the same code would overwrite
    // each other here, which the size check at the end would show.
    for (int w = 0; w < 3; ++w) {
        for (int k = 0; k < 6; ++k)
            expected[CMetricPickerPanel::CodeFor(w, k)] = {kinds[k], weightings[w]};
    }
    for (int code = -1; code <= 41; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        CMetricPickerPanel picker;
        picker.code = code;
        picker.Build();
        std::vector<std::string> lit = LitKinds(picker);
        std::vector<std::string> want;
        if (auto it = expected.find(code); it != expected.end())
            want = it->second;
        // LitKinds gives names alphabetically while the expected pair has the kind first, so both
        // are sorted before they are compared.
        std::sort(lit.begin(), lit.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(lit, want);
        // Closed as opened: the same code, offered or not.
        picker.Apply();
        EXPECT_EQ(picker.code, code);
    }
    // The interval peaks and the band codes are never offered.
    EXPECT_EQ(expected.size(), 18u);
    for (int code : {4, 11, 19, 22, 39})
        EXPECT_EQ(expected.count(code), 0u) << code;
}

TEST_F(Panels, PickerTapsGiveTheChosenPair)
{
    struct Case {
        int start;
        std::vector<std::string> taps;
        int result;
    };
    // A tap replaces the lit button of its own group, kind or weighting, and leaves the other
    // group alone. A code that lights nothing needs a tap in both groups before the result
    // changes: from 4, P alone leaves 4, while A and P give 5.
    const Case cases[] = {
        {9, {"Z"}, 16},              // LCS, then Z: LZS
        {4, {"P"}, 4},               // no weighting lit: unchanged
        {4, {"A", "P"}, 5},          // LApk
        {7, {}, 7},                  // nothing tapped
        {0, {"Leqs", "Z"}, 20},      // LZeqs
        {1, {"I", "C", "Leq"}, 14},  // the last of each group counts
        {21, {"F", "A"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start));
        CMetricPickerPanel picker;
        picker.code = c.start;
        for (const std::string& t : c.taps)
            Tap(kPicker, t);
        Tap(kPicker, "OK");
        // RunModal returns 0 for a panel closed with OK; a cancelled one returns kCancelled.
        EXPECT_EQ(picker.RunModal(&m_view, CMetricPickerPanel::kRect), 0);
        EXPECT_EQ(picker.code, c.result);
    }
}

TEST_F(Panels, ARadioChoiceTappedTwiceStaysLit)
{
    CMetricPickerPanel picker;
    // Code 1 is F with A. S takes the place of F, and the second click must not put it out again,
    // so the result is 2, S with A.
    picker.code = 1;
    Tap(kPicker, "S");
    Tap(kPicker, "S");  // a double tap: the second release clicks S again
    Tap(kPicker, "OK");
    picker.RunModal(&m_view, CMetricPickerPanel::kRect);
    EXPECT_EQ(picker.code, 2);
    EXPECT_EQ(LitKinds(picker), (std::vector<std::string>{"A", "S"}));
}

TEST_F(Panels, KeypadKeepsTheLastTwoDigits)
{
    struct Case {
        int start;
        std::vector<std::string> taps;
        const char* shown;
        int result;
    };
    // The keypad opens with the digits of its value, or empty for -1. A digit is added at the end
    // and only the last two stay: 1, 2, 3 shows "1", "12", "23", and 9 typed on 5 shows "59".
    // Cutting happens on a tap, so an untouched 150 keeps its three digits. An empty text counts
    // as 0, and "07" keeps its zero on the display while the value is 7.
    const Case cases[] = {
        {-1, {"1", "2", "3"}, "23", 23},
        {-1, {"0", "7"}, "07", 7},
        {-1, {"CLR"}, "", 0},
        {5, {"9"}, "59", 59},
        {5, {}, "5", 5},
        {-1, {}, "", 0},
        {42, {"CLR", "8"}, "8", 8},
        {80, {"CLR"}, "", 0},
        {150, {}, "150", 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start));
        CKeypadPanel keypad;
        keypad.value = c.start;
        for (const std::string& t : c.taps)
            Tap(kKeypad, t);
        Tap(kKeypad, "OK");
        EXPECT_EQ(keypad.RunModal(&m_view, CKeypadPanel::kRect), 0);
        EXPECT_EQ(keypad.Display()->Text(), c.shown);
        EXPECT_EQ(keypad.text, c.shown);
        EXPECT_EQ(keypad.value, c.result);
    }
}

// Unlike a radio choice, a digit must count each of two quick presses; if the second were lost,
// the text would be "4".
TEST_F(Panels, ADoubleTapOnADigitEntersItTwice)
{
    CKeypadPanel keypad;
    Tap(kKeypad, "4");
    Tap(kKeypad, "4");
    Tap(kKeypad, "OK");
    keypad.RunModal(&m_view, CKeypadPanel::kRect);
    EXPECT_EQ(keypad.text, "44");
    EXPECT_EQ(keypad.value, 44);
}

TEST_F(Panels, TheDisplayShowsTheOpeningValue)
{
    CKeypadPanel keypad;
    keypad.value = 5;
    // The value cannot come from the panel, so the test also fails if the callback never runs.
    std::string shown = "unset";
    WhenIdle([&] {
        shown = keypad.Display()->Text();
        // OK is posted only after the text has been read; queued earlier, it would close the panel
        // before the callback could look.
        Tap(kKeypad, "OK");
    });
    keypad.RunModal(&m_view, CKeypadPanel::kRect);
    EXPECT_EQ(shown, "5");
}

TEST_F(Panels, ExchangeRatesAreARadioGroup)
{
    CDoseSettingsPanel settings;
    Tap(kSettings, "3");
    Tap(kSettings, "4");
    Tap(kSettings, "4");
    Tap(kSettings, "OK");
    EXPECT_EQ(settings.RunModal(&m_view, CDoseSettingsPanel::kRect), 0);
    EXPECT_EQ(settings.exchangeRate, 4);
    std::vector<int> lit;
    for (int id : {5, 6, 7}) {
        if (static_cast<CSkinButton*>(settings.GetPage()->Find(id))->IsLit())
            lit.push_back(id);
    }
    EXPECT_EQ(lit, std::vector<int>{6});
    // -1 means that the field was never filled in, which differs from a typed 0.
    EXPECT_EQ(settings.threshold, -1);
    EXPECT_EQ(settings.criterion, -1);
}

TEST_F(Panels, SettingsOpenWithTheirRateLitAndEmptyFields)
{
    for (int rate : {0, 3, 4, 5, 9}) {
        CDoseSettingsPanel settings;
        settings.exchangeRate = rate;
        settings.Build();
        std::vector<int> lit;
        for (int id : {5, 6, 7}) {
            if (static_cast<CSkinButton*>(settings.GetPage()->Find(id))->IsLit())
                lit.push_back(id);
        }
        // Button ids are the rate plus 2, so rate 3 lights button 5. The rates 0 and 9 have no
        // button and must light none.
        const std::vector<int> want = rate >= 3 && rate <= 5 ? std::vector<int>{rate + 2} : std::vector<int>{};
        EXPECT_EQ(lit, want) << rate;
        EXPECT_EQ(settings.ThresholdLabel()->Text(), "");
        EXPECT_EQ(settings.CriterionLabel()->Text(), "");
    }
}

TEST_F(Panels, TheThresholdIsTypedOnAKeypadInThePanelsPlace)
{
    CDoseSettingsPanel settings;
    bool hiddenDuringKeypad = false, keypadOnTop = false, backAfter = false;
    std::string labelAfter;
    Tap(kSettings, "threshold");
    WhenIdle([&] {
        // The keypad runs now, over the view where the panel was.
        hiddenDuringKeypad = !settings.IsWindowVisible();
        // The point (78, 81) from the panel's corner lies on the keypad's 8. The handle is
        // compared because the text alone would not tell the keypad from the settings panel.
        WindowRecord* top = WindowManager::Get().HitTest(OnScreen(150 + 78, 150 + 81));
        keypadOnTop = top && top->text == "SkinnedPopup" && top->handle != settings.m_hWnd && top->Visible();
        Tap(kKeypad, "8");
        Tap(kKeypad, "5");
        Tap(kKeypad, "OK");
        // Runs after the three keypad taps have been handled, when the settings panel is in charge
        // again. OK for the settings must wait until then, since the keypad would take a tap
        // posted while it is open.
        WhenIdle([&] {
            backAfter = settings.IsWindowVisible();
            labelAfter = settings.ThresholdLabel()->Text();
            Tap(kSettings, "OK");
        });
    });
    settings.RunModal(&m_view, CDoseSettingsPanel::kRect);
    EXPECT_TRUE(hiddenDuringKeypad);
    EXPECT_TRUE(keypadOnTop);
    EXPECT_TRUE(backAfter);
    EXPECT_EQ(labelAfter, "85");
    EXPECT_EQ(settings.threshold, 85);
    EXPECT_EQ(settings.criterion, -1);
    EXPECT_EQ(settings.exchangeRate, 0);
}

TEST_F(Panels, AnEmptyKeypadGivesTheCriterionZero)
{
    CDoseSettingsPanel settings;
    Tap(kSettings, "criterion");
    WhenIdle([&] {
        // OK with nothing typed still fills the field: the keypad's empty text gives 0, and the
        // label shows "0" instead of staying empty.
        Tap(kKeypad, "OK");
        WhenIdle([&] { Tap(kSettings, "OK"); });
    });
    settings.RunModal(&m_view, CDoseSettingsPanel::kRect);
    EXPECT_EQ(settings.criterion, 0);
    EXPECT_EQ(settings.CriterionLabel()->Text(), "0");
}

TEST_F(Panels, PickerGolden)
{
    CMetricPickerPanel picker;
    picker.code = 9;  // LCS: C and S lit
    bool matched = false;
    // The picture has to be taken while the panel is on the screen. The result is kept and checked
    // after RunModal, so that OK is posted and the panel closes even when the pictures differ.
    WhenIdle([&] {
        matched = MatchesGolden(Shot(CMetricPickerPanel::kRect), "panel_options_lcs");
        Tap(kPicker, "OK");
    });
    picker.RunModal(&m_view, CMetricPickerPanel::kRect);
    EXPECT_TRUE(matched);
}

TEST_F(Panels, KeypadGolden)
{
    CKeypadPanel keypad;
    bool matched = false;
    Tap(kKeypad, "1");
    Tap(kKeypad, "2");
    // A digit held down shows its lit picture.
    const CPoint seven = kKeypad.at("7").CenterPoint();
    PostStylus(InputEvent::Kind::StylusDown, 150 + seven.x, 150 + seven.y);
    WhenIdle([&] {
        matched = MatchesGolden(Shot(CKeypadPanel::kRect), "panel_keypad_12_7down");
        // The 7 has its centre at x = 38, so the stylus is lifted at 98, between the 8, which ends
        // at 96, and the 9, which starts at 100. No key is clicked and the text stays "12".
        PostStylus(InputEvent::Kind::StylusUp, 150 + seven.x + 60, 150 + seven.y);
        Tap(kKeypad, "OK");
    });
    keypad.RunModal(&m_view, CKeypadPanel::kRect);
    EXPECT_TRUE(matched);
    EXPECT_EQ(keypad.value, 12);  // 7 slid off
}

TEST_F(Panels, SettingsGolden)
{
    CDoseSettingsPanel settings;
    bool matched = false;
    Tap(kSettings, "4");
    Tap(kSettings, "threshold");
    // Each level waits for one change of panel: the first runs in the threshold's keypad, the next
    // back in the settings, then in the criterion's keypad, and the last in the settings again
    // with both fields filled.
    WhenIdle([&] {
        Tap(kKeypad, "8");
        Tap(kKeypad, "5");
        Tap(kKeypad, "OK");
        WhenIdle([&] {
            Tap(kSettings, "criterion");
            WhenIdle([&] {
                Tap(kKeypad, "9");
                Tap(kKeypad, "0");
                Tap(kKeypad, "OK");
                WhenIdle([&] {
                    matched = MatchesGolden(Shot(CDoseSettingsPanel::kRect), "panel_settings_filled");
                    Tap(kSettings, "OK");
                });
            });
        });
    });
    settings.RunModal(&m_view, CDoseSettingsPanel::kRect);
    EXPECT_TRUE(matched);
    EXPECT_EQ(settings.exchangeRate, 4);
    EXPECT_EQ(settings.threshold, 85);
    EXPECT_EQ(settings.criterion, 90);
}

}  // namespace

namespace {

// Close to the background: the anti-aliased edge of a face may be stored a
// shade off it, as each picture keeps its own palette.
bool Plain(Pixel p, Pixel background)
{
    // Compares the three low bytes of the pixel one by one; the top byte is ignored. A difference
    // of 16 still counts as background, 17 does not.
    for (int shift : {0, 8, 16}) {
        if (std::abs(int((p >> shift) & 0xFF) - int((background >> shift) & 0xFF)) > 16)
            return false;
    }
    return true;
}

// A button's lit picture covers exactly the face under it: both fill the
// picture's rectangle, no more and no less.
template <typename Panel> void ExpectPicturesOverTheirFaces(Panel& panel, int skinId)
{
    panel.Build();
    CBitmap skin;
    // A failed ASSERT leaves only this function, so the caller goes on with the next panel.
    ASSERT_TRUE(skin.LoadBitmap(unsigned(skinId)));
    const Surface& s = *skin.GetSurface();
    // The background colour is read from the skin itself, near its lower left corner, so a skin
    // must be plain at that spot.
    const Pixel background = s.At(4, s.Height() - 4);
    int pictures = 0;
    for (const auto& w : panel.GetPage()->Widgets()) {
        auto* b = dynamic_cast<CSkinButton*>(w.get());
        // The page holds labels as well, and buttons may have no picture; neither has anything to
        // compare.
        if (!b || !b->hasPicture)
            continue;
        ++pictures;
        const Surface& lit = *b->picture.GetSurface();
        // The box of what is not background, in the picture and in the skin
        // under it.
        CRect litBox(1000, 1000, -1, -1), faceBox = litBox;
        // Right and bottom lie one past the last pixel, as in a CRect. The boxes start inside out,
        // so the first pixel sets all four sides: (5, 7) gives (5, 7, 6, 8). A picture that is all
        // background leaves its box inside out, and the size check below fails.
        auto grow = [](CRect& box, int x, int y) {
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        };
        for (int y = 0; y < lit.Height(); ++y) {
            for (int x = 0; x < lit.Width(); ++x) {
                if (!Plain(lit.At(x, y), background))
                    grow(litBox, x, y);
                // The skin is read at the button's corner plus the same offset, so both boxes are
                // in the picture's coordinates and can be compared directly.
                if (!Plain(s.At(b->rect.left + x, b->rect.top + y), background))
                    grow(faceBox, x, y);
            }
        }
        EXPECT_EQ(litBox, faceBox) << "button " << b->id << " of panel " << skinId;
        EXPECT_EQ(litBox, CRect(0, 0, lit.Width(), lit.Height())) << "button " << b->id;
        // And it is the pressed look: darker than the face it covers.
        long litSum = 0, faceSum = 0;
        // Both sums run over the same number of pixels, so the smaller one is the darker on
        // average. One colour byte is enough for that.
        for (int y = 0; y < lit.Height(); ++y) {
            for (int x = 0; x < lit.Width(); ++x) {
                litSum += long(lit.At(x, y) & 0xFF);
                faceSum += long(s.At(b->rect.left + x, b->rect.top + y) & 0xFF);
            }
        }
        EXPECT_LT(litSum, faceSum) << "button " << b->id << " of panel " << skinId;
    }
    // Without a single picture the loop would check nothing and still pass.
    EXPECT_GT(pictures, 0);
}

TEST_F(Panels, LitPicturesLieExactlyOverTheirFaces)
{
    CMetricPickerPanel picker;
    ExpectPicturesOverTheirFaces(picker, 155);
    CKeypadPanel keypad;
    ExpectPicturesOverTheirFaces(keypad, 158);
    CDoseSettingsPanel settings;
    ExpectPicturesOverTheirFaces(settings, 157);
}

}  // namespace

namespace {

// A window that counts the stylus events it is given: beside a panel it
// stands for the page's buttons, the tabs and the menu bar.
class StylusCounter : public CWnd {
public:
    void OnLButtonDown(UINT, CPoint) { ++events; }
    void OnLButtonUp(UINT, CPoint) { ++events; }
    // A press soon after another at the same place can arrive as a double click instead of a
    // button down, so it has to be counted too.
    void OnLButtonDblClk(UINT, CPoint) { ++events; }
    int events = 0;

protected:
    DECLARE_MESSAGE_MAP()
};

// The handlers are reached through this map only; without an entry the count would stay at 0 and
// the test would prove nothing.
BEGIN_MESSAGE_MAP(StylusCounter, CWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

}  // namespace

TEST_F(Panels, ATapOutsideAnOpenPanelClosesItAsACancelAndReachesNothingElse)
{
    // Beneath the panels: a button of the page (a child of the view) and the
    // menu bar (a window of its own).
    StylusCounter onPage, menuBar;
    ASSERT_TRUE(onPage.Create(nullptr, "page button", WS_CHILD | WS_VISIBLE, {10, 10, 120, 120}, &m_view, 50));
    ASSERT_TRUE(menuBar.CreateEx(0, nullptr, "menu bar", WS_POPUP | WS_VISIBLE, shell::kMenuBar, nullptr, 0));
    PumpPending();
    const CPoint pageButton = OnScreen(60, 60);
    const CPoint menu = shell::kMenuBar.CenterPoint();
    struct Case {
        const char* what;
        CPoint at;
    };
    const Case cases[] = {{"page button", pageButton}, {"menu bar", menu}};
    // Posts in screen coordinates, unlike Tap, because the menu bar is not part of the view.
    auto tapAt = [](CPoint p) {
        for (auto kind : {InputEvent::Kind::StylusDown, InputEvent::Kind::StylusUp}) {
            InputEvent e;
            e.kind = kind;
            e.pt = p;
            WindowManager::Get().PostInput(e);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        onPage.events = menuBar.events = 0;
        {
            CKeypadPanel keypad;
            keypad.value = 42;
            // Had the digit been taken, 7 typed on 42 would have left 27.
            Tap(kKeypad, "7");
            tapAt(c.at);
            EXPECT_EQ(keypad.RunModal(&m_view, CKeypadPanel::kRect), CSkinPopup::kCancelled);
            EXPECT_EQ(keypad.value, 42) << "the digit typed is not taken";
        }
        {
            CMetricPickerPanel picker;
            picker.code = 1;
            Tap(kPicker, "Z");
            tapAt(c.at);
            EXPECT_EQ(picker.RunModal(&m_view, CMetricPickerPanel::kRect), CSkinPopup::kCancelled);
            EXPECT_EQ(picker.code, 1);
        }
        {
            CDoseSettingsPanel settings;
            Tap(kSettings, "5");
            tapAt(c.at);
            // The page takes nothing from a cancelled panel.
            EXPECT_EQ(settings.RunModal(&m_view, CDoseSettingsPanel::kRect), CSkinPopup::kCancelled);
        }
        // Lets through whatever the closing taps may still have queued, so that a tap passed on to
        // a window beneath is counted before the check for 0.
        PumpPending();
        EXPECT_EQ(onPage.events, 0);
        EXPECT_EQ(menuBar.events, 0);
        // With the panel gone, the same tap arrives.
        tapAt(c.at);
        PumpPending();
        // One press and one release, on whichever of the two windows was tapped. This shows that
        // the zeros above came from the panel and not from a tap that missed.
        EXPECT_EQ(onPage.events + menuBar.events, 2);
    }
    menuBar.DestroyWindow();
}

TEST_F(Panels, ATapOutsideTheKeypadOfTheDoseSettingsLeavesTheFieldAndThePanelOpen)
{
    // The point (5, 5) is outside the settings panel too, yet only the keypad, the innermost
    // panel, is cancelled. The typed 8 is dropped, the field stays at -1, and the settings still
    // close with their own OK.
    CDoseSettingsPanel settings;
    std::string labelAfter = "unset";
    bool backAfter = false;
    Tap(kSettings, "threshold");
    WhenIdle([&] {
        Tap(kKeypad, "8");
        PostTapAt(5, 5);  // off the keypad
        WhenIdle([&] {
            backAfter = settings.IsWindowVisible();
            labelAfter = settings.ThresholdLabel()->Text();
            Tap(kSettings, "OK");
        });
    });
    EXPECT_EQ(settings.RunModal(&m_view, CDoseSettingsPanel::kRect), 0);
    EXPECT_TRUE(backAfter);
    EXPECT_EQ(labelAfter, "");
    EXPECT_EQ(settings.threshold, -1);
}
