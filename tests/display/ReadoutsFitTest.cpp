// Every readout of the five screens at the largest value it can hold: its
// text stays inside its own rectangle and inside the skin's box under it,
// and a centred readout sits on the middle of its box.

#include "display/CDosePage.h"
#include "display/CLeqPage.h"
#include "display/CLnPage.h"
#include "display/CMainPage.h"
#include "display/COctaveLeqPage.h"
#include "meter/MeterState.h"
#include "platform/gdi/DC.h"
#include "skin/CSkinLabel.h"
#include "tests/skin/SkinFixture.h"
#include "tools/skingen/SkinArt.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kTop = 155.0f;                     // the top of the highest display range
constexpr std::int32_t kWeek = 7 * 24 * 60 * 600;  // intervals of 100 ms
constexpr COLORREF kBackground = art::kScreen;

struct Extent {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom exclusive
    bool Empty() const { return right < 0; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
};

class ReadoutsFit : public SkinFixture {
protected:
    ReadoutsFit()
    {
        m_bitmap.CreateBitmap(480, 536);
        m_dc.CreateCompatibleDC(nullptr);
        m_dc.SelectObject(&m_bitmap);
    }
    // The meter at its largest: levels at the top of the highest range, a
    // week of run, the widest dose figures.
    void Largest()
    {
        m_meter.m_currentLevel.store(kTop);
        m_meter.m_rangeLow = 65.0f;
        m_meter.m_rangeSpan = 90.0f;
        m_meter.m_chartBase = kWeek;
        m_meter.m_chartCount = 0;
        m_meter.m_testNumber = 9999;
        m_meter.m_overSeen = m_meter.m_underSeen = 1;
        auto* r = new IntervalRecord{};
        for (LevelGroup* g : {&r->levelA, &r->levelC, &r->levelZ})
            *g = LevelGroup{kTop, kTop, kTop, kTop, kTop, kTop, kTop};
        for (int k = 0; k < kBandCount; ++k)
            r->bandEqs[k] = r->bandEq[k] = kTop;
        // A week at the top of the range: far past any criterion.
        r->dose = 9.99e9f;
        r->projectedDose = 9.99e8f;
        r->avgLevel = kTop;
        r->exposure = 8.88e8f;
        m_meter.KeepNewest(r);
    }
    template <class Page> std::unique_ptr<Page> Make()
    {
        auto page = std::make_unique<Page>(&m_view);
        page->Build(CViewCallbacks{}, 65.0, 155.0);
        return page;
    }
    const Surface& Paint(CSkinPage& page)
    {
        page.Paint(m_dc);
        return *m_bitmap.GetSurface();
    }
    // Where label's text lands: what changes when it is taken away.
    Extent Ink(CSkinPage& page, CSkinLabel& label)
    {
        const std::vector<Pixel> with = Paint(page).Pixels();
        const std::string text = label.Text();
        label.SetText("");
        const Surface& without = Paint(page);
        label.SetText(text);
        Extent e;
        for (int y = 0; y < without.Height(); ++y) {
            for (int x = 0; x < without.Width(); ++x) {
                if (with[std::size_t(y * without.Width() + x)] != without.At(x, y))
                    e.Add(x, y);
            }
        }
        return e;
    }
    // The skin's box under a point: as far as the screen background does
    // not show, sideways and up and down. Empty on the background itself.
    static Extent BoxAt(const CSkinPage& page, CPoint p)
    {
        const Surface& skin = *page.Skin().GetSurface();
        auto bare = [&](int x, int y) { return PixelToColor(skin.At(x, y)) == kBackground; };
        Extent box;
        if (bare(p.x, p.y))
            return box;
        int l = p.x, r = p.x, t = p.y, b = p.y;
        while (l > 0 && !bare(l - 1, p.y))
            --l;
        while (r + 1 < skin.Width() && !bare(r + 1, p.y))
            ++r;
        while (t > 0 && !bare(p.x, t - 1))
            --t;
        while (b + 1 < skin.Height() && !bare(p.x, b + 1))
            ++b;
        box.Add(l, t);
        box.Add(r, b);
        return box;
    }
    // Every label of the page against its rectangle and its box.
    void Check(CSkinPage& page, const char* name)
    {
        for (const auto& w : page.Widgets()) {
            auto* label = dynamic_cast<CSkinLabel*>(w.get());
            if (!label || label->Text().empty())
                continue;
            const std::string what =
                std::string(name) + " label " + std::to_string(label->id) + " \"" + label->Text() + "\"";
            const Extent ink = Ink(page, *label);
            ASSERT_FALSE(ink.Empty()) << what;
            const CRect& r = label->rect;
            EXPECT_TRUE(ink.left >= r.left && ink.right <= r.right)
                << what << ": ink " << ink.left << ".." << ink.right << " in " << r.left << ".." << r.right;
            const Extent box = BoxAt(page, r.CenterPoint());
            if (box.Empty())
                continue;  // on the screen itself
            EXPECT_TRUE(ink.left > box.left && ink.right < box.right && ink.top > box.top && ink.bottom < box.bottom)
                << what << ": ink " << ink.left << ".." << ink.right << " x " << ink.top << ".." << ink.bottom
                << " in the box " << box.left << ".." << box.right << " x " << box.top << ".." << box.bottom;
            if (label->alignLeft == 1)
                continue;
            const int inkMiddle = ink.left + ink.right, boxMiddle = box.left + box.right;  // doubled
            EXPECT_LE(std::abs(inkMiddle - boxMiddle), 2 * kCentring)
                << what << ": centred at " << inkMiddle / 2.0 << ", its box at " << boxMiddle / 2.0;
        }
    }

    // How far off the middle of its box a centred text may sit, pixels.
    static constexpr int kCentring = 2;
    CMeterState m_meter;
    CBitmap m_bitmap;
    CDC m_dc;
};

// The widest names of each kind: interval peaks and interval Leqs.
constexpr std::int32_t kWidestCodes[] = {4, 11, 13, 19, 20};

TEST_F(ReadoutsFit, MainAtItsLargest)
{
    Largest();
    auto page = Make<CMainPage>();
    for (std::int32_t code : kWidestCodes) {
        for (std::int32_t& line : m_meter.m_lineMetric)
            line = code;
        for (std::int32_t choice = 0; choice < 6; ++choice) {
            m_meter.m_bigBoxChoice = choice;
            page->Update();
            Check(*page, "main");
        }
    }
}

TEST_F(ReadoutsFit, OctaveLeqAtItsLargest)
{
    Largest();
    auto page = Make<COctaveLeqPage>();
    for (int bar = 0; bar < 9; ++bar) {
        page->SelectBand(bar);
        page->Update();
        Check(*page, "octave");
    }
}

TEST_F(ReadoutsFit, LeqAtItsLargest)
{
    Largest();
    auto page = Make<CLeqPage>();
    for (std::int32_t code : kWidestCodes) {
        for (std::int32_t& box : m_meter.m_boxMetric)
            box = code;
        page->Update();
        Check(*page, "leq");
    }
}

TEST_F(ReadoutsFit, DoseAtItsLargest)
{
    Largest();
    auto page = Make<CDosePage>();
    page->Update();
    Check(*page, "dose");
}

TEST_F(ReadoutsFit, LnAtItsLargest)
{
    Largest();
    for (std::int32_t& n : m_meter.m_lnPercent)
        n = 99;
    auto page = Make<CLnPage>();
    page->Update();
    // The histogram of a run at the top of the range.
    for (int row = 0; row < 5; ++row)
        page->Level(row)->SetText("155.00");
    Check(*page, "ln");
}

}  // namespace
