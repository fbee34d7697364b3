// The five screens on their own: built from their layouts over a window in
// the view's place, refreshed from a meter state the test sets.

#include "display/CDosePage.h"
#include "display/CLeqPage.h"
#include "display/CLnPage.h"
#include "display/CMainPage.h"
#include "display/COctaveLeqPage.h"
#include "display/ReadoutText.h"
#include "meter/MeterState.h"
#include "skin/CSkinBarChart.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinLabel.h"
#include "skin/CSkinLevelBar.h"
#include "tests/skin/SkinFixture.h"

#include <memory>
#include <set>
#include <vector>

namespace {

TEST(ReadoutText, ElapsedTimeIsMinutesSecondsAndTenthsOfTheIntervalCount)
{
    // An interval is a tenth of a second and 600 make a minute: 7263 is 12 x 600 + 63, so 12:06.3.
    // Minutes run on past 59, as 60000 shows; there is no hours field.
    const struct {
        int intervals;
        const char* text;
    } cases[] = {{0, "0:00.0"},     {1, "0:00.1"},       {599, "0:59.9"}, {600, "1:00.0"},
                 {7263, "12:06.3"}, {60000, "100:00.0"}, {951, "1:35.1"}};
    for (const auto& c : cases)
        EXPECT_EQ(readout::Elapsed(c.intervals), c.text) << c.intervals;
}

TEST(ReadoutText, TheScaleLabelsFollowEachRowOfTheDisplayRange)
{
    const struct {
        float low, span;
        const char* labels[4];
    } rows[] = {
        {5.0f, 90.0f, {"81.5", "64.4", "50.0", "34.7"}},
        {20.0f, 90.0f, {"96.5", "79.4", "65.0", "49.7"}},
        {35.0f, 90.0f, {"111.5", "94.4", "80.0", "64.7"}},
        {65.0f, 90.0f, {"141.5", "124.4", "110.0", "94.7"}},
    };
    // Each label is low + span x share with one decimal: 35 + 90 x 0.66 = 94.4. The shares run
    // from the top label down.
    const double shares[] = {0.85, 0.66, 0.5, 0.33};
    for (const auto& r : rows) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(readout::Scale(r.low, r.span, shares[i]), r.labels[i]) << r.low << " " << i;
    }
}

TEST(ReadoutText, TheLevelBarIsFullAtTheTopOfTheRangeAndNotLimitedBelow)
{
    const struct {
        float level;
        double fraction;
    } cases[] = {{125.0f, 1.0}, {135.0f, 1.0}, {80.0f, 0.5}, {35.0f, 0.0}, {26.0f, -0.1}};
    // The fraction is (level - low) / span, capped at 1 only: 135 would give 1.11 and reads 1,
    // while 26 gives -9 / 90 = -0.1.
    for (const auto& c : cases)
        EXPECT_NEAR(readout::LevelBarFraction(c.level, 35.0f, 90.0f), c.fraction, 1e-6) << c.level;
    // Compared exactly, since the tolerance above would also accept a bar a hair short of full.
    EXPECT_EQ(readout::LevelBarFraction(125.0f, 35.0f, 90.0f), 1.0);
    EXPECT_EQ(readout::LiveLevel(72.4f), "72.4 dBAF");
    EXPECT_EQ(readout::Format("%.1lf", double(-0.04f)), "-0.0");
    EXPECT_EQ(readout::TestNumber(12), "Test: 12");
}

// Builds single pages over the fixture's view with empty callbacks and a 35 to 125 dB chart axis.
// Changes a test makes to m_meter reach most readouts only at the page's next Update, so tests set
// the state, update, then read the labels.
class Pages : public SkinFixture {
protected:
    template <class Page> std::unique_ptr<Page> Make()
    {
        auto page = std::make_unique<Page>(&m_view);
        page->Build(CViewCallbacks{}, 35.0, 125.0);
        return page;
    }
    static std::string Text(CSkinPage& page, int id)
    {
        auto* label = dynamic_cast<CSkinLabel*>(page.Find(id));
        EXPECT_NE(label, nullptr) << id;
        return label ? label->Text() : std::string();
    }
    // A record whose fields tell one another apart.
    void KeepRecord()
    {
        auto* r = new IntervalRecord{};
        const LevelGroup a{101.0f, 102.0f, 103.0f, 104.0f, 105.0f, 106.0f, 107.0f};
        const LevelGroup c{111.0f, 112.0f, 113.0f, 114.0f, 115.0f, 116.0f, 117.0f};
        const LevelGroup z{121.0f, 122.0f, 123.0f, 124.0f, 125.0f, 126.0f, 127.0f};
        r->levelA = a;
        r->levelC = c;
        r->levelZ = z;
        for (int k = 0; k < kBandCount; ++k) {
            r->bandEqs[k] = 40.0f + float(k);
            r->bandEq[k] = 60.0f + float(k);
        }
        r->dose = 12.34f;
        r->projectedDose = 250.06f;
        r->avgLevel = 88.44f;
        r->exposure = 0.0025f;
        m_meter.KeepNewest(r);
    }

    CMeterState m_meter;
};

TEST_F(Pages, EachPageHasTheIdsOfItsLayoutOnceEach)
{
    // The set drops repeated ids, so equal sizes mean no id occurs twice. With 42 different ids
    // counted from 0, a highest id of 41 leaves no gap. A page without widgets would give -1.
    auto count = [](CSkinPage& p) {
        std::set<int> ids;
        for (const auto& w : p.Widgets())
            ids.insert(w->id);
        EXPECT_EQ(ids.size(), p.Widgets().size());
        return std::make_pair(int(p.Widgets().size()), ids.empty() ? -1 : *ids.rbegin());
    };
    // Every id from 0 up is taken, and none twice.
    EXPECT_EQ(count(*Make<CMainPage>()), std::make_pair(42, 41));
    EXPECT_EQ(count(*Make<CLeqPage>()), std::make_pair(31, 30));
    EXPECT_EQ(count(*Make<COctaveLeqPage>()), std::make_pair(38, 37));
    EXPECT_EQ(count(*Make<CLnPage>()), std::make_pair(36, 35));
    EXPECT_EQ(count(*Make<CDosePage>()), std::make_pair(28, 27));
}

TEST_F(Pages, TheCommonReadoutsFollowTheMeterState)
{
    auto page = Make<CDosePage>();
    m_meter.m_jobName = "J1";
    m_meter.m_areaName = "Hall";
    m_meter.m_testNumber = 7;
    // The elapsed time is the sum of both counts: 7200 + 63 = 7263 intervals, or 12:06.3.
    m_meter.m_chartBase = 7200;
    m_meter.m_chartCount = 63;
    m_meter.m_currentLevel.store(72.4f);
    m_meter.m_overSeen = 1;
    page->Update();
    EXPECT_EQ(page->JobLabel()->Text(), "Job: J1");
    EXPECT_EQ(page->AreaLabel()->Text(), "Hall");
    EXPECT_EQ(page->ElapsedLabel()->Text(), "12:06.3");
    EXPECT_EQ(page->LiveLevelLabel()->Text(), "72.4 dBAF");
    EXPECT_EQ(page->OverLabel()->Text(), "Over");
    EXPECT_EQ(page->UnderLabel()->Text(), "");
    EXPECT_EQ(page->StartStopLabel()->Text(), "Start");
    EXPECT_EQ(page->TestNumberLabel()->Text(), "Test: 7");
    EXPECT_EQ(page->TestNumberLabel()->color, RGB(0, 0, 0));
    EXPECT_NEAR(page->LevelBar()->fraction, (72.4 - 35.0) / 90.0, 1e-6);
    EXPECT_EQ(page->ScaleLabel(0)->Text(), "111.5");

    // A running test turns the button text to Stop and greys the test number. The level of 20.0
    // lies 15 dB under the range, a fraction of -15 / 90.
    m_meter.m_running.store(1);
    m_meter.m_currentLevel.store(20.0f);
    page->Update();
    EXPECT_EQ(page->StartStopLabel()->Text(), "Stop");
    EXPECT_EQ(page->TestNumberLabel()->color, RGB(100, 100, 100));
    EXPECT_LT(page->LevelBar()->fraction, 0.0) << "below the range: empty, while the label shows the level";
    EXPECT_EQ(page->LiveLevelLabel()->Text(), "20.0 dBAF");
}

TEST_F(Pages, WithoutARecordTheMetricsReadZeroAndTheRecordReadoutsKeepTheirLayoutTexts)
{
    auto main = Make<CMainPage>();
    auto leq = Make<CLeqPage>();
    auto octave = Make<COctaveLeqPage>();
    auto dose = Make<CDosePage>();
    auto ln = Make<CLnPage>();
    // These texts come from the layout and must be read before Update, which replaces them with
    // the names of the stored metric codes.
    EXPECT_EQ(leq->Name(0)->Text(), "dBAL") << "before the first update";
    EXPECT_EQ(leq->Name(1)->Text(), "dBZS");
    EXPECT_EQ(leq->Name(2)->Text(), "dBCI");
    // The list type is spelled out because the pointers have five different types, from which no
    // common element type can be deduced.
    for (CSkinPage* p : std::initializer_list<CSkinPage*>{main.get(), leq.get(), octave.get(), dose.get(), ln.get()})
        p->Update();
    EXPECT_EQ(main->Line(0)->Text(), "0.0 LAF");
    EXPECT_EQ(main->Line(1)->Text(), "0.0 LCS");
    EXPECT_EQ(main->Line(2)->Text(), "0.0 LZI");
    // Metrics chosen by a code show a zero value without a record, while readouts filled straight
    // from the record stay empty.
    EXPECT_EQ(main->LargeValue()->Text(), "");
    EXPECT_EQ(main->LargeName()->Text(), "");
    EXPECT_EQ(leq->Value(0)->Text(), "0.0");
    EXPECT_EQ(leq->Name(0)->Text(), "LAF");
    EXPECT_EQ(leq->Name(2)->Text(), "LZI");
    EXPECT_EQ(octave->RunLeq()->Text(), "");
    EXPECT_EQ(octave->BandLevel()->Text(), "");
    EXPECT_EQ(octave->BandNameLabel()->Text(), "4 kHz");
    EXPECT_EQ(octave->ModeLabel()->Text(), "Short");
    EXPECT_EQ(octave->BarChart()->chart.Count(), 0.0) << "no bars before the first record";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dose->Figure(i)->Text(), "");
    const char* percents[] = {"99", "80", "60", "40", "10"};
    for (int i = 0; i < CLnPage::kRows; ++i) {
        EXPECT_EQ(ln->Percent(i)->Text(), percents[i]);
        EXPECT_EQ(ln->Level(i)->Text(), "5.00") << "the histogram's floor";
    }
    EXPECT_EQ(ln->ElapsedLabel()->Text(), "0:00.0");

    // A stored code that names nothing.
    m_meter.m_boxMetric[1] = 0;
    // Code 0 has no field and no label, so the value falls back to zero and the name from the
    // earlier update is cleared.
    leq->Update();
    EXPECT_EQ(leq->Value(1)->Text(), "0.0");
    EXPECT_EQ(leq->Name(1)->Text(), "");
}

TEST_F(Pages, TheLargeReadoutCyclesThroughSixLeqsAndWrapsWhatLiesAbove)
{
    auto main = Make<CMainPage>();
    KeepRecord();
    CSkinWidget* cycle = main->Find(CMainPage::kCycleId);
    const struct {
        const char* name;
        const char* value;
    } expected[] = {{"LAeqs", "106.0"}, {"LCeq", "115.0"},  {"LCeqs", "116.0"},
                    {"LZeq", "125.0"},  {"LZeqs", "126.0"}, {"LAeq", "105.0"}};
    main->Update();
    EXPECT_EQ(main->LargeName()->Text(), "LAeq");
    // Six taps starting at LAeq end at LAeq again, so the loop also covers the step from the last
    // choice back to the first.
    for (const auto& e : expected) {
        cycle->Click();
        main->Update();
        EXPECT_EQ(main->LargeName()->Text(), e.name);
        EXPECT_EQ(main->LargeValue()->Text(), e.value);
    }
    // From an edited settings file.
    for (int stored : {9, -3, 2147483647}) {
        // Update shows the last of the six for a stored choice on either side of 0 to 5, negative
        // ones included.
        m_meter.m_bigBoxChoice = stored;
        main->Update();
        EXPECT_EQ(main->LargeName()->Text(), "LZeqs") << stored;
    }
    // Tapping treats such values differently from showing them: above the range the next choice is
    // 0, even for the largest int, where adding one would overflow. Below the range a tap just
    // adds one, so -3 becomes -2.
    m_meter.m_bigBoxChoice = 9;
    cycle->Click();
    EXPECT_EQ(m_meter.m_bigBoxChoice, 0);
    m_meter.m_bigBoxChoice = 2147483647;
    cycle->Click();
    EXPECT_EQ(m_meter.m_bigBoxChoice, 0);
    EXPECT_EQ(CMainPage::NextBigBoxChoice(-3), -2);
}

TEST_F(Pages, MarkerButtonsGiveTheirCodesAndThePictured10GivesZero)
{
    // Ids 14 to 22 give id - 13. Id 23 breaks that rule with 0 instead of 10, and since 0 is a
    // real code, ids outside the row are told apart by -1.
    EXPECT_EQ(CMainPage::MarkerCode(14), 1);
    EXPECT_EQ(CMainPage::MarkerCode(22), 9);
    EXPECT_EQ(CMainPage::MarkerCode(23), 0);
    EXPECT_EQ(CMainPage::MarkerCode(13), -1);
    EXPECT_EQ(CMainPage::MarkerCode(24), -1);
}

TEST_F(Pages, TheOctavePageShowsTheChosenBandAndShortOrCumulativeBars)
{
    auto octave = Make<COctaveLeqPage>();
    KeepRecord();
    octave->Update();
    EXPECT_EQ(octave->RunLeq()->Text(), "105.0");
    EXPECT_EQ(octave->BandLevel()->Text(), "41.0 dB") << "4 kHz is index 1";
    // Bars run from low to high frequency but the record from high to low, so bar i shows index 8
    // - i: bar 0 is index 8, 48 dB.
    const std::vector<float> shortBars = {48, 47, 46, 45, 44, 43, 42, 41, 40};
    EXPECT_EQ(octave->BarChart()->chart.Values(), shortBars);

    const struct {
        int bar;
        const char* name;
        const char* level;
    } bands[] = {{0, "31 Hz", "48.0 dB"}, {5, "1 kHz", "43.0 dB"}, {8, "8 kHz", "40.0 dB"}};
    for (const auto& b : bands) {
        // A tap changes the band name and the cursor immediately; the level is read from the
        // record and follows at the next Update. Bar 5 is index 3, hence 43.0.
        octave->Find(COctaveLeqPage::kFirstBandId + b.bar)->Click();
        EXPECT_EQ(octave->BandNameLabel()->Text(), b.name) << "at once";
        EXPECT_EQ(octave->BarChart()->chart.selectedBand, b.bar);
        octave->Update();
        EXPECT_EQ(octave->BandLevel()->Text(), b.level);
    }

    octave->Find(COctaveLeqPage::kShortCumId)->Click();
    EXPECT_EQ(m_meter.m_octaveCumulative, 1);
    EXPECT_EQ(octave->ModeLabel()->Text(), "Cum.");
    octave->Update();
    const std::vector<float> cumBars = {68, 67, 66, 65, 64, 63, 62, 61, 60};
    EXPECT_EQ(octave->BarChart()->chart.Values(), cumBars);
    // Bar 8 is still selected, so a cumulative level would read 60.0 here.
    EXPECT_EQ(octave->BandLevel()->Text(), "40.0 dB") << "always the interval level";

    // A stored mode of 2 is cumulative from the start; the first tap gives 0.
    m_meter.m_octaveCumulative = 2;
    // A new page is needed because the mode label is set from the stored value while the page is
    // built. Any tap on a nonzero mode leads to 0, not to the next number.
    auto stored = Make<COctaveLeqPage>();
    EXPECT_EQ(stored->ModeLabel()->Text(), "Cum.");
    stored->Update();
    EXPECT_EQ(stored->BarChart()->chart.Values(), cumBars);
    stored->Find(COctaveLeqPage::kShortCumId)->Click();
    EXPECT_EQ(m_meter.m_octaveCumulative, 0);
    EXPECT_EQ(stored->ModeLabel()->Text(), "Short");
}

TEST_F(Pages, TheDosePageFormatsItsFiveFigures)
{
    auto dose = Make<CDosePage>();
    KeepRecord();
    dose->Update();
    const char* expected[] = {"12.3", "250.1", "88.4", "2.5e-03", "111.0"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dose->Figure(i)->Text(), expected[i]) << i;
    // The kept record is changed in place. A peak figure taken from the interval field would now
    // read 130.0, and a zero exposure must still print in exponent form.
    m_meter.m_newestRecord->exposure = 0.0f;
    m_meter.m_newestRecord->levelC.pks = 130.0f;
    dose->Update();
    EXPECT_EQ(dose->Figure(3)->Text(), "0.0e+00");
    EXPECT_EQ(dose->Figure(4)->Text(), "111.0") << "the run peak, not the interval's";
}

TEST_F(Pages, TheLnRowsReadTheHistogramWithTwoDecimals)
{
    auto ln = Make<CLnPage>();
    m_meter.m_histogram.Add(60.0f);
    ln->Update();
    EXPECT_EQ(ln->Level(0)->Text(), "5.00") << "one interval is not yet a distribution";
    // With the first 60.0 this makes 100 intervals between 60.0 and 64.9. The highest value occurs
    // once, at i = 49.
    for (int i = 0; i < 99; ++i)
        m_meter.m_histogram.Add(60.0f + 0.1f * float(i % 50));
    // Row 2 now asks for the level exceeded 0 percent of the time, which is why the ordering
    // checks below pass over it.
    m_meter.m_lnPercent[2] = 0;
    ln->Update();
    std::vector<double> levels;
    for (int i = 0; i < CLnPage::kRows; ++i) {
        const std::string t = ln->Level(i)->Text();
        // The point and two digits make three characters: in 64.90 the size is 5 and the point is
        // at 2.
        EXPECT_EQ(t.size() - t.find('.'), 3u) << t;
        levels.push_back(std::stod(t));
    }
    EXPECT_EQ(ln->Percent(2)->Text(), "0");
    // A larger percentage means a level exceeded more of the time, hence a lower one. Equal levels
    // are allowed, as neighbouring rows may meet.
    EXPECT_LE(levels[0], levels[1]);  // L99 <= L80
    EXPECT_LE(levels[1], levels[3]);  // L80 <= L40
    EXPECT_LE(levels[3], levels[4]);  // L40 <= L10
    EXPECT_EQ(ln->Level(2)->Text(), "64.90") << "L0: the highest level";
}

}  // namespace
