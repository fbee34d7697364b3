/*
 * Tests how a skin page holds, finds, paints and destroys its widgets. Widgets are added to a page
 * by id and stay in creation order, and that order decides both which one a hit test returns and
 * which one is painted on top. The charts are different in that they also own child windows of the
 * window passed to them, so their tests look at window handles, visibility and lifetime. Painting
 * goes into a Canvas, whose pixels are then compared with the skin and picture bitmaps.
 */
#include "platform/gdi/DC.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinLevelBar.h"
#include "skin/CSkinPage.h"
#include "skin/CSkinStripChart.h"
#include "skin/SkinBitmaps.h"
#include "tests/skin/SkinFixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A memory context of w x h for a page to paint into.
struct Canvas {
    // The fill gives the canvas a known colour before the page paints, so a pixel the page failed
    // to cover can be told from one it painted. The bitmap must be selected before the fill, which
    // draws through the context.
    Canvas(int w, int h, COLORREF fill)
    {
        bitmap.CreateBitmap(w, h);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    Pixel At(int x, int y) const { return bitmap.GetSurface()->At(x, y); }
    // Declared before dc so that it is destroyed after it; the context has this bitmap selected.
    CBitmap bitmap;
    CDC dc;
};

class SkinPage : public SkinFixture {};

TEST_F(SkinPage, EveryKindRefusesATakenIdAndLeavesThePageAlone)
{
    CSkinPage page(skinbmp::kMainSkin, &m_view);
    // Takes id 3, the id that each of the five kinds below then asks for.
    ASSERT_NE(page.AddButton(nullptr, nullptr, 3, {0, 0, 10, 10}, 0), nullptr);
    using Add = std::function<CSkinWidget*()>;
    // The calls are wrapped in functions so that the loop can check the result and the widget
    // count after each single attempt.
    const std::vector<std::pair<const char*, Add>> kinds = {
        {"button",
         [&] {
             return page.AddButton(nullptr, nullptr, 3, {20, 20, 30, 30}, 0);
         }},
        {"level bar",
         [&] {
             return page.AddLevelBar(nullptr, nullptr, 3, {20, 20, 61, 159});
         }},
        {"label",
         [&] {
             return page.AddLabel(nullptr, nullptr, 3, {20, 20, 80, 40}, "x");
         }},
        {"strip chart",
         [&] {
             return page.AddStripChart(nullptr, nullptr, 3, {0, 0, 50, 50}, &m_view);
         }},
        {"bar chart",
         [&] {
             return page.AddBarChart(nullptr, nullptr, 3, {0, 0, 50, 50}, &m_view);
         }},
    };
    // The button with id 3 is no child window, so this lookup finds nothing. A chart made in spite
    // of the refusal would turn up under that id.
    const HWND before = ::GetDlgItem(m_view.m_hWnd, 3);
    for (const auto& [name, add] : kinds) {
        EXPECT_EQ(add(), nullptr) << name;
        EXPECT_EQ(page.Widgets().size(), 1u) << name;
    }
    // No chart window was made for a refused chart.
    EXPECT_EQ(::GetDlgItem(m_view.m_hWnd, 3), before);
    EXPECT_EQ(before, nullptr);

    // Another page may use the same id.
    CSkinPage other(skinbmp::kLeqSkin, &m_view);
    // Ids need to be unique only within one page.
    EXPECT_NE(other.AddLabel(nullptr, nullptr, 3, {0, 0, 10, 10}, "y"), nullptr);
}

TEST_F(SkinPage, AddedWidgetsKnowTheirPageAndKeepCreationOrder)
{
    CSkinPage page(skinbmp::kMainSkin, &m_view);
    // The ids 7, 2 and 5 are out of order on purpose: a list sorted by id would fail the checks
    // below. The page owns the widgets, and the pointers returned here are plain references to
    // them.
    CSkinWidget* a = page.AddLabel(&page, nullptr, 7, {0, 0, 10, 10}, "a");
    CSkinWidget* b = page.AddButton(&page, nullptr, 2, {0, 0, 10, 10}, 0);
    CSkinWidget* c = page.AddLevelBar(&page, nullptr, 5, {0, 0, 10, 10});
    ASSERT_EQ(page.Widgets().size(), 3u);
    EXPECT_EQ(page.Widgets()[0].get(), a);
    EXPECT_EQ(page.Widgets()[1].get(), b);
    EXPECT_EQ(page.Widgets()[2].get(), c);
    for (CSkinWidget* w : {a, b, c}) {
        EXPECT_EQ(w->page, &page);
        EXPECT_EQ(w->owner, &page);
    }
    EXPECT_EQ(a->kind, CSkinWidget::kLabelKind);
    EXPECT_EQ(b->kind, CSkinWidget::kPlainKind);
    EXPECT_EQ(c->kind, CSkinWidget::kPlainKind);
    EXPECT_EQ(page.Find(5), c);
    EXPECT_EQ(page.Find(6), nullptr);
}

// Where widgets overlap, the one added first wins the hit, although painting puts later widgets on
// top.
TEST_F(SkinPage, HitTestTakesTheFirstWidgetInCreationOrder)
{
    CSkinPage page(skinbmp::kMainSkin, &m_view);
    CSkinWidget* label = page.AddLabel(nullptr, nullptr, 1, {10, 10, 50, 30}, "on top of the button");
    CSkinWidget* button = page.AddButton(nullptr, nullptr, 2, {0, 0, 100, 40}, 0);
    CSkinWidget* later = page.AddButton(nullptr, nullptr, 3, {90, 0, 120, 40}, 0);
    struct Case {
        int x, y;
        CSkinWidget* hit;
    };
    // Left and top edges belong to a rectangle, right and bottom edges do not. So (49, 29) hits
    // the label, while (50, 29) and (49, 30) fall through to the button. At (95, 20) both buttons
    // match and the earlier one wins; at (100, 20) the first has ended and the later one is hit.
    const Case cases[] = {
        {10, 10, label},  {49, 29, label},  {50, 29, button}, {49, 30, button},   {0, 0, button},    {99, 39, button},
        {95, 20, button}, {100, 20, later}, {119, 39, later}, {120, 20, nullptr}, {50, 40, nullptr}, {-1, 5, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(page.HitTest(c.x, c.y), c.hit) << c.x << ", " << c.y;
}

TEST_F(SkinPage, PaintsTheSkinThenEachWidgetOverTheOneBefore)
{
    CSkinPage page(skinbmp::kPickerPanel, &m_view);
    // A lit picture, then a label over part of it.
    auto* button = page.AddButton(nullptr, nullptr, 1, {11, 58, 47, 94}, skinbmp::kLitF);
    // Same rectangle as the button, so the paint order shows in the pixels: the green letter
    // survives only if the label comes second.
    auto* label = page.AddLabel(nullptr, nullptr, 2, {11, 58, 47, 94}, "W");
    label->color = RGB(0, 255, 0);
    button->SetLit(true);
    Canvas out(480, 536, RGB(0, 0, 255));
    page.Paint(out.dc);

    const Surface& skin = *page.Skin().GetSurface();
    CBitmap lit;
    ASSERT_TRUE(lit.LoadBitmap(skinbmp::kLitF));
    // This point and the next lie outside the button, so the bare skin must show there instead of
    // the blue fill.
    EXPECT_EQ(out.At(5, 5), skin.At(5, 5));
    EXPECT_EQ(out.At(150, 230), skin.At(150, 230));
    int green = 0, picture = 0;
    // Covers 35 columns by 34 rows, slightly inside the 36 by 36 widget. Each comparison adds 0 or
    // 1 to its count.
    for (int y = 58; y < 92; ++y) {
        for (int x = 11; x < 46; ++x) {
            green += out.At(x, y) == 0x00FF00;
            picture += out.At(x, y) == lit.GetSurface()->At(x - 11, y - 58);
        }
    }
    EXPECT_GT(green, 20) << "the label is painted after the button";
    // More than half of the 1190 pixels, 595, must match the picture. Not all can, since the
    // letter covers some of them.
    EXPECT_GT(picture, 35 * 34 / 2) << "the lit picture covers the face";
}

TEST_F(SkinPage, AClientLargerThanTheSkinGetsOnlyTheSkinsPixels)
{
    CWnd wide;
    // A pop-up without a border or caption, so its client area is the full 600 by 700.
    ASSERT_TRUE(wide.CreateEx(0, nullptr, "wide", WS_POPUP, {0, 0, 600, 700}, nullptr, 0));
    CSkinPage page(skinbmp::kMainSkin, &wide);
    Canvas out(600, 700, RGB(0, 0, 255));
    page.Paint(out.dc);
    const Surface& skin = *page.Skin().GetSurface();
    ASSERT_EQ(skin.Width(), 481);
    ASSERT_EQ(skin.Height(), 536);
    // The steps still land close to the skin's edges: x takes 480, the last skin column, and then
    // 485, while y goes from 532 to 539 across the last row, 535. They end at (595, 693), so the
    // corner is checked separately below.
    for (int y = 0; y < 700; y += 7) {
        for (int x = 0; x < 600; x += 5) {
            // Outside the skin the page must paint black; the canvas began blue, so an untouched
            // pixel would fail.
            const Pixel expected = x < 481 && y < 536 ? skin.At(x, y) : Pixel(0);
            ASSERT_EQ(out.At(x, y), expected) << x << ", " << y;
        }
    }
    // The whole client is copied out, so nothing of the old picture stays.
    EXPECT_EQ(out.At(599, 699), Pixel(0));
}

TEST_F(SkinPage, ChartHoldersMakeChildWindowsThatFollowThePage)
{
    // Held by pointer so that the page can be destroyed in the middle of the test.
    auto page = std::make_unique<CSkinPage>(skinbmp::kMainSkin, &m_view);
    CSkinStripChart* strip = page->AddStripChart(page.get(), nullptr, 0, {24, 64, 450, 254}, &m_view);
    CSkinBarChart* bars = page->AddBarChart(page.get(), nullptr, 9, {23, 61, 451, 255}, &m_view);
    ASSERT_TRUE(strip && bars);
    // The handles are copied out because the chart objects are gone once the page is destroyed,
    // and IsWindow is asked about them after that.
    const HWND stripWnd = strip->chart.GetSafeHwnd(), barWnd = bars->chart.GetSafeHwnd();
    EXPECT_EQ(::GetParent(stripWnd), m_view.m_hWnd);
    EXPECT_EQ(::GetDlgCtrlID(stripWnd), 0);
    EXPECT_EQ(::GetDlgCtrlID(barWnd), 9);
    EXPECT_EQ(::GetWindowText(stripWnd), "stripchart");
    EXPECT_EQ(::GetWindowText(barWnd), "barchart");
    EXPECT_EQ(::GetWindowStyle(stripWnd) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
    CRect r;
    strip->chart.GetWindowRect(&r);
    // The chart was placed at top 64 and bottom 254 in the view; on the screen both are 52 lower,
    // 116 and 306, while left and right are unchanged.
    EXPECT_EQ(r, CRect(24, 116, 450, 306));

    page->ShowWindows(false);
    EXPECT_FALSE(strip->chart.IsWindowVisible());
    EXPECT_FALSE(bars->chart.IsWindowVisible());
    page->ShowWindows(true);
    EXPECT_TRUE(strip->chart.IsWindowVisible());
    EXPECT_TRUE(bars->chart.IsWindowVisible());

    // Destroying the page must destroy the chart windows too, although their parent, the view,
    // lives on.
    page.reset();
    EXPECT_FALSE(::IsWindow(stripWnd));
    EXPECT_FALSE(::IsWindow(barWnd));
}

TEST_F(SkinPage, PaintingThePageRepaintsTheStripChartAtOnce)
{
    CSkinPage page(skinbmp::kMainSkin, &m_view);
    CSkinStripChart* strip = page.AddStripChart(&page, nullptr, 0, {24, 64, 450, 254}, &m_view);
    CSkinBarChart* bars = page.AddBarChart(&page, nullptr, 1, {23, 61, 451, 255}, &m_view);
    // Hidden before the paint, so this chart should draw nothing; the last check confirms that it
    // has no background.
    bars->chart.ShowWindow(SW_HIDE);
    // Shows that creating the chart drew no trace, so the one found later must come from the
    // page's paint.
    ASSERT_FALSE(strip->chart.HasTrace());
    Canvas out(480, 536, 0);
    page.Paint(out.dc);
    // Painted within the page's own paint, without the message loop.
    EXPECT_TRUE(strip->chart.HasTrace());
    EXPECT_TRUE(strip->chart.HasBackground());
    EXPECT_FALSE(bars->chart.HasBackground());
}

}  // namespace
