/*
 * Runs a CSkinPopup modally on input queued beforehand and checks the window it makes, when Build
 * and Apply are called and which widget a tap reaches. RunModal blocks, so a test posts its stylus
 * events first and sees to it that a tap on OK follows, whose callback leaves the modal loop.
 * Probe gathers what happens in one event list, which the test compares after RunModal returns. A
 * check in the middle of a press goes through WhenIdle, while the loop is still running.
 */
#include "platform/ui/WindowClass.h"
#include "platform/ui/WindowRecord.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinPage.h"
#include "skin/CSkinPopup.h"
#include "skin/SkinBitmaps.h"
#include "tests/skin/SkinFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr CRect kAt{150, 150, 304, 391};  // the metric picker's place
constexpr CRect kOk{49, 200, 99, 232};
constexpr CRect kLit{11, 58, 47, 94};        // a button with the F picture
constexpr CRect kUnder{100, 100, 140, 130};  // a button with a label over its left half
constexpr CRect kOver{100, 100, 120, 130};

// A pop-up with OK, a lit button and a button half covered by an earlier
// label; it records what happens.
class Probe : public CSkinPopup {
public:
    // Runs inside RunModal once the window exists, so the window's class, style, text and place
    // are noted here before a tap is handled.
    void Build() override
    {
        events.push_back("build");
        WindowRecord* w = WindowManager::Get().Find(m_hWnd);
        classStyle = w && w->cls ? w->cls->style : 0;
        background = w && w->cls ? w->cls->background : nullptr;
        style = GetStyle();
        name = GetWindowText();
        id = GetDlgCtrlID();
        GetWindowRect(&screenRect);
        auto page = std::make_unique<CSkinPage>(skinbmp::kPickerPanel, this);
        page->AddButton(this, &Record, 0, kOk, 0);
        page->AddButton(this, &Record, 1, kLit, skinbmp::kLitF);
        // The label goes in before the button beneath it, because the earlier widget wins where
        // the two overlap. It has no callback, so a tap on it leaves no event.
        label = page->AddLabel(this, nullptr, 2, kOver, "n");
        page->AddButton(this, &Record, 3, kUnder, 0);
        SetPage(std::move(page));
    }
    void Apply() override { events.push_back("apply"); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SIZE)
            sizes.push_back({LOWORD(std::uintptr_t(lParam)), HIWORD(std::uintptr_t(lParam))});
        return CSkinPopup::WindowProc(message, wParam, lParam);
    }
    // Static, since widgets call back through a plain function pointer; the owner handed over in
    // Build brings the object back. Id 0 is OK: it ends the loop with 0, which RunModal returns.
    static void Record(void* owner, int id, int state)
    {
        auto* self = static_cast<Probe*>(owner);
        self->events.push_back("click " + std::to_string(id) + " " + std::to_string(state));
        if (id == 0)
            self->EndModalLoop(0);
    }

    std::vector<std::string> events;
    std::vector<CSize> sizes;
    UINT classStyle = 0;
    HBRUSH background = nullptr;
    DWORD style = 0;
    std::string name;
    int id = 0;
    CRect screenRect;
    CSkinLabel* label = nullptr;
};

// Input is given relative to the pop-up and shifted by kAt's corner: the middle of kOk, (74, 216),
// is posted at (224, 366).
class SkinPopup : public SkinFixture {
protected:
    // Taps in the pop-up's own coordinates.
    static void Tap(const CPoint& p) { PostTapAt(kAt.left + p.x, kAt.top + p.y); }
    static void Tap(const CRect& r) { Tap(r.CenterPoint()); }
    static void Stylus(InputEvent::Kind kind, const CPoint& p) { PostStylus(kind, kAt.left + p.x, kAt.top + p.y); }
};

TEST_F(SkinPopup, TheWindowIsAChildOfTheParentAtTheRectangle)
{
    Probe probe;
    Tap(kOk);
    EXPECT_EQ(probe.RunModal(&m_view, kAt), 0);
    EXPECT_EQ(probe.classStyle, UINT(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    // A class background may be a system colour index plus one in place of a real brush.
    EXPECT_EQ(probe.background, reinterpret_cast<HBRUSH>(std::uintptr_t(COLOR_WINDOW + 1)));
    EXPECT_EQ(probe.style & (WS_CHILD | WS_VISIBLE | WS_BORDER | WS_POPUP), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(probe.name, "SkinnedPopup");
    EXPECT_EQ(probe.id, 7777);
    // kAt is relative to the parent: 150 down becomes 202 on the screen, as the parent's client
    // area starts 52 rows down, while the size stays 154 x 241.
    EXPECT_EQ(probe.screenRect, CRect(150, 202, 304, 443));
    // Made at the size of the screen first, then moved into place.
    ASSERT_GE(probe.sizes.size(), 2u);
    EXPECT_EQ(probe.sizes.front(), CSize(480, 640));
    EXPECT_EQ(probe.sizes.back(), CSize(154, 241));
    EXPECT_EQ(probe.events, (std::vector<std::string>{"build", "click 0 0", "apply"}));
    EXPECT_EQ(::GetParent(probe.m_hWnd), m_view.m_hWnd);
    // The window stays until the pop-up object goes.
    EXPECT_TRUE(::IsWindow(probe.m_hWnd));
}

TEST_F(SkinPopup, DestroyingThePopupTakesTheWindowAndThePage)
{
    HWND hwnd = nullptr;
    {
        Probe probe;
        Tap(kOk);
        probe.RunModal(&m_view, kAt);
        // The handle is copied out, since the probe that holds it is gone when the last check
        // runs.
        hwnd = probe.m_hWnd;
        ASSERT_TRUE(::IsWindow(hwnd));
    }
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(SkinPopup, SlidingOffAButtonCancelsItsClick)
{
    Probe probe;
    Stylus(InputEvent::Kind::StylusDown, kLit.CenterPoint());
    // (67, 63) lies outside every widget of the page, so the lift lands on nothing and button 1
    // gets no click.
    Stylus(InputEvent::Kind::StylusMove, {kLit.right + 20, kLit.top + 5});
    Stylus(InputEvent::Kind::StylusUp, {kLit.right + 20, kLit.top + 5});
    Tap(kOk);
    probe.RunModal(&m_view, kAt);
    EXPECT_EQ(probe.events, (std::vector<std::string>{"build", "click 0 0", "apply"}));
    auto* lit = static_cast<CSkinButton*>(probe.GetPage()->Find(1));
    EXPECT_EQ(lit->down, 0);
}

TEST_F(SkinPopup, ThePressedButtonShowsItsPictureUntilTheStylusLifts)
{
    Probe probe;
    CBitmap picture;
    ASSERT_TRUE(picture.LoadBitmap(skinbmp::kLitF));
    bool litWhileDown = false, plainAfter = false;
    // Compares the screen with the whole picture, so the shot must have the picture's size, 35 x
    // 34, although the button's rectangle is 36 x 36.
    auto showsPicture = [&] {
        const Surface shot =
            Shot({kAt.left + kLit.left, kAt.top + kLit.top, kAt.left + kLit.left + 35, kAt.top + kLit.top + 34});
        return shot.Pixels() == picture.GetSurface()->Pixels();
    };
    Stylus(InputEvent::Kind::StylusDown, kLit.CenterPoint());
    // The nesting sets the order: the first check runs once the press is handled and then posts
    // the lift, and the second waits for that lift before it taps OK.
    WhenIdle([&] {
        litWhileDown = showsPicture();
        Stylus(InputEvent::Kind::StylusUp, kLit.CenterPoint());
        WhenIdle([&] {
            plainAfter = !showsPicture();
            Tap(kOk);
        });
    });
    probe.RunModal(&m_view, kAt);
    EXPECT_TRUE(litWhileDown);
    EXPECT_TRUE(plainAfter);
    EXPECT_EQ(probe.events, (std::vector<std::string>{"build", "click 1 0", "click 0 0", "apply"}));
}

TEST_F(SkinPopup, AnEarlierLabelTakesTheTapsOfTheButtonItCovers)
{
    Probe probe;
    Tap({kOver.left + 5, kOver.top + 5});        // on the label: nothing
    Tap({kUnder.right - 5, kUnder.bottom - 5});  // the rest of the button
    Tap(kOk);
    probe.RunModal(&m_view, kAt);
    EXPECT_EQ(probe.events, (std::vector<std::string>{"build", "click 3 0", "click 0 0", "apply"}));
}

TEST_F(SkinPopup, ADoubleTapClicksTheFirstTapsWidgetOnceMore)
{
    Probe probe;
    // Quick taps on one spot arrive as down, up, double tap, up.
    Tap({kUnder.right - 5, kUnder.bottom - 5});
    Tap({kUnder.right - 5, kUnder.bottom - 5});
    // On a label the double tap clicks it, which does nothing.
    Tap({kOver.left + 5, kOver.top + 5});
    Tap({kOver.left + 5, kOver.top + 5});
    Tap(kOk);
    probe.RunModal(&m_view, kAt);
    EXPECT_EQ(probe.events, (std::vector<std::string>{"build", "click 3 0", "click 3 0", "click 0 0", "apply"}));
}

// A pop-up whose window cannot be made.
class Refused : public CSkinPopup {
public:
    // FALSE here makes the creation fail, so RunModal returns -1 without calling Build or Apply.
    BOOL PreCreateWindow(CREATESTRUCT&) override { return FALSE; }
    void Build() override { built = true; }
    void Apply() override { applied = true; }
    bool built = false, applied = false;
};

TEST_F(SkinPopup, NoWindowNoBuildNoApply)
{
    Refused popup;
    EXPECT_EQ(popup.RunModal(&m_view, kAt), -1);
    EXPECT_FALSE(popup.built);
    EXPECT_FALSE(popup.applied);
    EXPECT_EQ(popup.GetPage(), nullptr);
}

}  // namespace
