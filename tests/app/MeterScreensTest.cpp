// The five screens after a recorded run, as the real view draws them: a
// fixed run of made-up intervals (a 1 kHz tone that swells and fades, with
// 125 Hz below it, one clipped interval and two markers), taken by the
// view's own ticks, then each page shown by its tab. Pixel for pixel.

#include "display/COctaveLeqPage.h"
#include "tests/app/MeterAppFixture.h"

#include <cmath>
#include <vector>

namespace {

class MeterScreens : public MeterApp {
protected:
    // Interval k of the run: 1 kHz at an amplitude that rises for 60
    // intervals and falls after, over a steady 125 Hz; interval 90 clips.
    static std::vector<std::int16_t> Interval(int k)
    {
        const double swell = 150.0 + 900.0 * std::sin(M_PI * std::min(k, 119) / 120.0);
        std::vector<std::int16_t> s(kChunkSamples);
        for (int i = 0; i < kChunkSamples; ++i) {
            const double t = (k * kChunkSamples + i) / 44100.0;
            double v = swell * std::sin(2.0 * M_PI * 1000.0 * t) + 250.0 * std::sin(2.0 * M_PI * 125.0 * t);
            if (k == 90)
                v *= 40.0;
            s[std::size_t(i)] = std::int16_t(std::clamp(std::lround(v), -32768L, 32767L));
        }
        return s;
    }
    void RecordRun(int from, int to)
    {
        for (int k = from; k < to; ++k)
            ASSERT_TRUE(Record(Interval(k).data()));
    }
};

TEST_F(MeterScreens, EachPageAfterARecordedRun)
{
    Launch();
    App().m_jobName = "Plant 4";
    App().m_areaName = "Press hall, east wall";
    App().m_running.store(1);
    RecordRun(0, 30);
    Tick();
    TapWidget(View().m_mainPage.get(), 14);  // marker 1
    RecordRun(30, 80);
    Tick();
    TapWidget(View().m_mainPage.get(), 23);  // marker 0
    RecordRun(80, 120);
    Tick();
    // Stopped, so that the ticks below take nothing and the over flag of
    // the last batch stays.
    App().m_running.store(0);

    const struct {
        int tabX;
        const char* golden;
    } pages[] = {
        {29, "screen_main"}, {141, "screen_octave"}, {230, "screen_leq"}, {292, "screen_dose"}, {350, "screen_ln"}};
    for (const auto& p : pages) {
        TapView(p.tabX, 515);
        if (View().m_currentPage == View().m_octavePage.get())
            TapWidget(View().m_octavePage.get(), COctaveLeqPage::kFirstBandId + 5);  // 1 kHz
        Tick();
        EXPECT_TRUE(MatchesGolden(ClientShot(), p.golden));
    }
}

}  // namespace
