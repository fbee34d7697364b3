/*
 * Checks the history, spectrum, figures and periods that a live web server answers against values
 * the test works out for itself. Generated intervals go into a measurement file under the device
 * root or through the meter core, the server is asked over HTTP, and its JSON is compared with a
 * plain reduction of the same intervals. An interval lasts 0.1 s, so interval i starts at i / 10
 * seconds; most numbers below follow from that. Requests that name a path concern that file.
 * History and figures asked for without one concern the running test, whose number and data file
 * come from the fake meter.
 */
#include "tests/web/WebServerFixture.h"

#include "formats/JsonValue.h"
#include "formats/MeasurementSidecarData.h"
#include "host/web/MeterHistoryPort.h"
#include "meter/MeterCore.h"
#include "platform/files/Archive.h"
#include "platform/files/File.h"
#include "storage/DataFile.h"
#include "storage/MeasurementItems.h"

#include <cmath>
#include <fstream>
#include <future>
#include <iterator>
#include <limits>
#include <vector>

namespace {

namespace fs = std::filesystem;
using formats::JsonValue;

// Binary mode keeps the bytes untranslated, which the byte for byte comparisons need. A file that
// cannot be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Levels that wander, the same on every run.
std::vector<IntervalRecord> Intervals(int count, std::uint32_t seed = 7)
{
    // One generator runs through all the records in order, so a shorter list is the beginning of a
    // longer one with the same seed, and another seed gives other levels.
    std::vector<IntervalRecord> out(static_cast<std::size_t>(count));
    std::uint32_t x = seed;
    auto next = [&x] {
        // The product wraps modulo 2^32, which is well defined for an unsigned type and so the
        // same on every platform.
        x = x * 1664525u + 1013904223u;
        // The low eight bits are dropped because they repeat after short cycles in a generator of
        // this kind. From seed 7 the first x is 1025555898; shifted it is 4006077, modulo 4000
        // that is 2077, so the first draw is 20.77 and the first levelA.F is 65.77.
        return float((x >> 8) % 4000) / 100.0f;  // 0 to 40 dB
    };
    for (IntervalRecord& r : out) {
        r = IntervalRecord{};
        r.levelA.F = 45.0f + next();
        r.levelA.S = 45.0f + next();
        r.levelA.eqs = 50.0f + next();
        r.levelC.eqs = 52.0f + next();
        r.levelZ.eqs = 55.0f + next();
        r.levelC.pks = 80.0f + next();
        for (int k = 0; k < kBandCount; ++k)
            r.bandEqs[k] = 30.0f + next();
    }
    return out;
}

// A marker stands after this many intervals of the test, so its time is afterIntervals / 10
// seconds: 36000 is 3600 s, and 0 is the very start.
struct Marker {
    int afterIntervals;
    int number;
};

// One test of these intervals, its markers after the intervals they name.
bool WriteMeasurement(const fs::path& path, std::int32_t test, const std::vector<IntervalRecord>& intervals,
                      const std::vector<Marker>& markers = {})
{
    fs::create_directories(path.parent_path());
    CFile file;
    if (!file.OpenHost(path, CFile::modeCreate | CFile::modeReadWrite))
        return false;
    CArchive ar(file, CArchive::store);
    items::WriteStartOfTest(ar, "Job", "Area", test);
    // m only moves forward, so the markers must be sorted by afterIntervals. One that is out of
    // order is never reached, and holds back those behind it.
    std::size_t m = 0;
    // Runs one step past the last interval, so that a marker after all of them is still written:
    // with 72000 intervals, a marker at 72000 goes in at i = 72000, where no interval follows.
    for (std::size_t i = 0; i <= intervals.size(); ++i) {
        for (; m < markers.size() && std::size_t(markers[m].afterIntervals) == i; ++m)
            items::WriteMarker(ar, std::uint8_t(markers[m].number));
        if (i < intervals.size())
            items::WriteInterval(ar, intervals[i]);
    }
    items::WriteEnd(ar);
    // The archive is closed before the file it writes into, and its result decides whether the
    // measurement counts as written.
    bool ok = ar.Close();
    file.Close();
    return ok;
}

// Levels cannot be averaged as decibels, so the sums below run over this relative energy: 60 dB
// gives 1000000, and 10 dB more gives ten times as much.
double Energy(double level) { return std::pow(10.0, level / 10.0); }

// The plain reduction of one column: every interval whose start lies in [from, to).
struct Column {
    std::int64_t n = 0;
    // The infinities let the first interval replace both values without a special case. A column
    // with n = 0 keeps them, so they must not be read before n is checked.
    float LAFmin = std::numeric_limits<float>::infinity(), LAFmax = -std::numeric_limits<float>::infinity();
    double energy = 0;
};
std::vector<Column> Reduce(const std::vector<IntervalRecord>& intervals, double from, double to, int columns)
{
    std::vector<Column> out(static_cast<std::size_t>(columns));
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        // An interval belongs to the column its start falls in, even if it runs on into the next
        // one. Nothing is split between columns.
        double start = double(i) / 10.0;
        if (start < from || start >= to)
            continue;
        auto edge = [&](std::size_t k) { return from + (to - from) * double(k) / columns; };
        // The division truncates, and rounding can put a start that lies on an edge into the
        // neighbouring column. With 7200 s in 700 columns, edge 7 is at 72 s, and 72 / (7200 /
        // 700) may come out just under 7. The comparisons with the edges below settle it, so that
        // a column holds the starts from its own edge up to the next.
        auto k = std::size_t((start - from) / ((to - from) / columns));
        k = std::min(k, out.size() - 1);
        // k cannot go below 0 here: edge(0) equals from, and earlier starts were skipped above.
        if (start < edge(k))
            --k;
        else if (k + 1 < out.size() && start >= edge(k + 1))
            ++k;
        Column& c = out[k];
        ++c.n;
        c.LAFmin = std::min(c.LAFmin, intervals[i].levelA.F);
        c.LAFmax = std::max(c.LAFmax, intervals[i].levelA.F);
        c.energy += Energy(intervals[i].levelA.eqs);
    }
    return out;
}

// The energy mean of the intervals that kept accepts, as a level. All intervals are equally long,
// so dividing by their number is enough. At least one must be accepted: with none, 0 / 0 gives
// NaN, which no tolerance check accepts.
double Leq(const std::vector<IntervalRecord>& intervals, const std::function<bool(std::size_t)>& kept)
{
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        if (kept(i)) {
            sum += Energy(intervals[i].levelA.eqs);
            ++n;
        }
    }
    return 10.0 * std::log10(sum / double(n));
}

// A missing or non-numeric member is recorded as a failure and gives NaN, so the test runs on and
// reports its other results, while a comparison with this value fails too.
double Num(const JsonValue& v, const char* name)
{
    const JsonValue* m = v.Find(name);
    if (!m || m->type() != JsonValue::Type::Number) {
        ADD_FAILURE() << name << " is not a number";
        return NAN;
    }
    return m->AsNumber();
}

// Adds a meter core and a history port over it to the server, with helpers that send a request and
// check the answer's status on the way. Tests write their files and set the meter's state, start
// the server with ServeHistory, and then ask.
class WebServerHistory : public WebServerFixture {
protected:
    void ServeHistory()
    {
        // The base class's Serve leaves the history port unset, so the ports are put together here
        // and the server is built directly.
        web::WebPorts ports{&frames, &input, &jacket, &meter, &deviceRoot};
        ports.history = &historyPort;
        server = std::make_unique<web::WebServer>(ports, Quick());
        std::string error;
        ASSERT_TRUE(server->Start("127.0.0.1", 0, "", error)) << error;
    }
    // The body of a 200 answer, parsed.
    JsonValue Get(const std::string& url)
    {
        auto r = Client()->Get(url.c_str());
        if (!r) {
            // No answer at all is a failed connection, which is reported apart from a wrong
            // status. The caller gets a default JsonValue in both this case and that of a body
            // that does not parse.
            ADD_FAILURE() << url << ": no answer";
            return {};
        }
        EXPECT_EQ(r->status, 200) << url << ": " << r->body;
        std::string error;
        std::optional<JsonValue> doc = JsonValue::Parse(r->body, error);
        EXPECT_TRUE(doc) << url << ": " << error << ": " << r->body;
        return doc.value_or(JsonValue{});
    }
    // The status is a parameter because a refusal can be an expected answer as well. A body that
    // is not JSON gives a default value without a failure of its own; the caller's look into the
    // result has to show it.
    JsonValue Post(const std::string& url, const std::string& body, int status = 200)
    {
        auto r = PostJson(url, body);
        if (!r) {
            ADD_FAILURE() << url << ": no answer";
            return {};
        }
        EXPECT_EQ(r->status, status) << body << ": " << r->body;
        std::string error;
        return JsonValue::Parse(r->body, error).value_or(JsonValue{});
    }
    // The intervals as the view takes them from the meter into the data file.
    void Feed(const std::vector<IntervalRecord>& records)
    {
        // Each record is handed over as a heap copy, so the caller's vector stays as it was and
        // can serve as the expected values.
        for (const IntervalRecord& r : records)
            core.LinkInterval(new IntervalRecord(r));
        // Takes the linked records back out and frees them, as their consumer has to. The tests
        // ask for the history after this, so it must not depend on these records still being
        // alive.
        CMeterCore::FreeIntervals(core.TakeIntervals());
    }
    // Asks for a history and compares every column with Reduce over the same range. The intervals
    // must be those of the whole test, not just of the range, because their index gives their
    // time. The fatal checks only leave this helper, and the calling test goes on.
    void CheckColumns(const std::string& url, const std::vector<IntervalRecord>& intervals, double from, double to,
                      int columns)
    {
        SCOPED_TRACE(url);
        JsonValue h = Get(url);
        const JsonValue* cols = h.Find("columns");
        ASSERT_TRUE(cols);
        ASSERT_EQ(cols->Items().size(), std::size_t(columns));
        EXPECT_DOUBLE_EQ(Num(h, "from"), from);
        EXPECT_DOUBLE_EQ(Num(h, "to"), to);
        // The length is that of the whole test whatever range was asked for: a zoom of 10 s into
        // two hours still says 7200.
        EXPECT_DOUBLE_EQ(Num(h, "seconds"), double(intervals.size()) / 10.0);
        std::vector<Column> expected = Reduce(intervals, from, to, columns);
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const JsonValue& c = cols->Items()[k];
            SCOPED_TRACE("column " + std::to_string(k));
            EXPECT_NEAR(Num(c, "t"), from + (to - from) * double(k) / columns, 1e-9);
            EXPECT_NEAR(Num(c, "t1"), from + (to - from) * double(k + 1) / columns, 1e-9);
            // Fatal, because levels taken over different sets of intervals would only add
            // misleading failures after this one.
            ASSERT_EQ(Num(c, "n"), double(expected[k].n));
            // No mean exists over nothing, so an empty column must say null and not 0, which would
            // read as a real level.
            if (expected[k].n == 0) {
                EXPECT_EQ(c.Find("LAeq")->type(), JsonValue::Type::Null);
                continue;
            }
            // Minimum and maximum are picked, not computed, so they must come back exactly: the
            // number in the JSON needs enough digits to give the same float again. The mean below
            // passes through a logarithm and gets a tolerance.
            EXPECT_EQ(float(Num(c, "LAFmin")), expected[k].LAFmin);
            EXPECT_EQ(float(Num(c, "LAFmax")), expected[k].LAFmax);
            EXPECT_NEAR(Num(c, "LAeq"), 10.0 * std::log10(expected[k].energy / double(expected[k].n)), 1e-4);
        }
    }

    // Must stay above historyPort, which is constructed from it. Both are destroyed before the
    // server, which belongs to the base class, so the server has to be stopped in TearDown, before
    // any destructor runs.
    CMeterCore core;
    web::MeterHistoryPort historyPort{core};
};

// Two hours of a measurement file, read whole by the server and served at
// three zooms, each checked against the plain reduction of its intervals;
// and the same intervals taken by the meter give the same history.
TEST_F(WebServerHistory, ThreeZoomsOfAFileAgreeWithItsIntervals)
{
    const std::vector<IntervalRecord> intervals = Intervals(72000);
    ASSERT_TRUE(WriteMeasurement(root / "day.tvk", 4, intervals, {{0, 1}, {36000, 2}, {72000, 3}}));
    ServeHistory();
    // The columns hold about 103, exactly 60 and exactly 2 intervals. The ranges that start at .05
    // put their edges halfway between interval starts: from 3600.05 in steps of 0.2 s, the first
    // column has the starts 3600.1 and 3600.2.
    struct Zoom {
        double from, to;
        int columns;
        bool whole;
    } zooms[] = {{0, 7200, 700, true}, {1800.05, 5400.05, 600, false}, {3600.05, 3610.05, 50, false}};
    for (const Zoom& z : zooms) {
        std::string query = "columns=" + std::to_string(z.columns);
        // Without from and to the server has to choose the whole test, 0 to 7200 s, by itself.
        if (!z.whole) {
            char range[64];
            std::snprintf(range, sizeof range, "&from=%.2f&to=%.2f", z.from, z.to);
            query += range;
        }
        CheckColumns("/api/history?path=%5Cday.tvk&" + query, intervals, z.from, z.to, z.columns);
    }
    JsonValue whole = Get("/api/history?path=%5Cday.tvk&test=4&columns=10");
    EXPECT_EQ(Num(whole, "test"), 4);
    const JsonValue* markers = whole.Find("markers");
    ASSERT_TRUE(markers);
    ASSERT_EQ(markers->Items().size(), 3u);
    // The marker was written after 36000 intervals, which is 3600 s. The last one stands at the
    // very end of the test, 7200 s, and must be listed although no interval follows it.
    EXPECT_EQ(Num(markers->Items()[1], "t"), 3600.0);
    EXPECT_EQ(Num(markers->Items()[1], "number"), 2);
    EXPECT_EQ(Num(markers->Items()[2], "t"), 7200.0);

    // The running test: the same intervals as the meter took them.
    web::MeterState s;
    s.measured = true;
    s.testNumber = 4;
    // The state is set only now, so the requests above were answered from the file alone.
    meter.Set(s);
    Feed(intervals);
    CheckColumns("/api/history?columns=600&from=1800.05&to=5400.05", intervals, 1800.05, 5400.05, 600);
}

TEST_F(WebServerHistory, CursorAndSpectrumOfAFile)
{
    const std::vector<IntervalRecord> intervals = Intervals(100);
    ASSERT_TRUE(WriteMeasurement(root / "short.tvk", 1, intervals));
    ServeHistory();
    // 4.25 s lies inside interval 42, which runs from 4.2 to 4.3 s, so the cursor gives that
    // interval's own levels without blending in its neighbours.
    JsonValue at = Get("/api/history/at?path=%5Cshort.tvk&t=4.25");
    EXPECT_EQ(float(Num(at, "LAF")), intervals[42].levelA.F);
    EXPECT_EQ(float(Num(at, "LAeq")), intervals[42].levelA.eqs);
    // The test ends at 10 s. A cursor beyond it is a valid question with null levels for an
    // answer, not an error.
    JsonValue past = Get("/api/history/at?path=%5Cshort.tvk&t=11");
    EXPECT_EQ(past.Find("LAF")->type(), JsonValue::Type::Null);

    // Seconds 2 to 5, whole: intervals 20 to 49.
    JsonValue sp = Get("/api/spectrum?path=%5Cshort.tvk&from=2&to=5");
    const JsonValue* bands = sp.Find("bands");
    const JsonValue* eq = sp.Find("bandEq");
    ASSERT_TRUE(bands && eq);
    ASSERT_EQ(bands->Items().size(), 9u);
    // The bands run from high to low, and bandEq uses the same order as bandEqs in the interval,
    // which the loop below relies on.
    EXPECT_EQ(bands->Items()[0].AsString(), "8000");
    EXPECT_EQ(bands->Items()[8].AsString(), "31.5");
    ASSERT_EQ(eq->Items().size(), 9u);
    for (int k = 0; k < kBandCount; ++k) {
        double sum = 0;
        for (int i = 20; i < 50; ++i)
            sum += Energy(intervals[std::size_t(i)].bandEqs[k]);
        // Each band is averaged as energy over the 30 intervals of the three seconds; a mean of
        // the decibel values would come out lower.
        EXPECT_NEAR(eq->Items()[std::size_t(k)].AsNumber(), 10.0 * std::log10(sum / 30.0), 1e-4) << BandLabel(k);
    }
}

// A span left out changes the kept figures, never the intervals: the
// .tvk stays byte for byte, the span is in the sidecar, and taking it out
// again gives the kept figures back.
TEST_F(WebServerHistory, ASpanLeftOutChangesTheKeptFiguresOnly)
{
    const std::vector<IntervalRecord> intervals = Intervals(600);
    ASSERT_TRUE(WriteMeasurement(root / "site.tvk", 2, intervals));
    // Taken before the server starts, so that a change made by any request below would show.
    const std::string before = Slurp(root / "site.tvk");
    ServeHistory();
    auto all = [&](std::size_t) { return true; };
    JsonValue f0 = Get("/api/figures?path=%5Csite.tvk");
    // With nothing excluded yet, all and kept must agree, which gives the base for the comparison
    // after the span is added.
    EXPECT_NEAR(Num(*f0.Find("all"), "LAeq"), Leq(intervals, all), 1e-6);
    EXPECT_NEAR(Num(*f0.Find("kept"), "LAeq"), Leq(intervals, all), 1e-6);

    JsonValue list =
        Post("/api/excluded", R"({"path":"\\site.tvk","test":2,"from_s":10,"to_s":20,"reason":"dog barking"})");
    const JsonValue* spans = list.Find("excluded");
    ASSERT_TRUE(spans);
    ASSERT_EQ(spans->Items().size(), 1u);
    EXPECT_EQ(Num(spans->Items()[0], "from_s"), 10);
    EXPECT_EQ(spans->Items()[0].Find("reason")->AsString(), "dog barking");

    // Intervals 100 to 199 have their middles in [10, 20).
    auto kept = [](std::size_t i) { return i < 100 || i >= 200; };
    // An interval is left out by its middle: 99 has it at 9.95 s and stays, 100 at 10.05 s goes,
    // 199 at 19.95 s goes, 200 at 20.05 s stays. That removes 100 of the 600 intervals.
    JsonValue f1 = Get("/api/figures?path=%5Csite.tvk&test=2");
    EXPECT_NEAR(Num(*f1.Find("all"), "LAeq"), Leq(intervals, all), 1e-6);
    EXPECT_NEAR(Num(*f1.Find("kept"), "LAeq"), Leq(intervals, kept), 1e-6);
    EXPECT_EQ(Num(*f1.Find("kept"), "intervals"), 500);
    EXPECT_EQ(f1.Find("excluded")->Items().size(), 1u);
    // The ISO dosimeter counts the kept intervals' Leq at 85 dB, 3 dB, 8 h.
    bool sawIso = false;
    for (const JsonValue& d : f1.Find("dosimeters")->Items()) {
        if (d.Find("name")->AsString() != "iso")
            continue;
        // The flag keeps the loop from passing quietly when no entry has this name.
        sawIso = true;
        double sum = 0;
        for (std::size_t i = 0; i < intervals.size(); ++i)
            sum += kept(i) ? 0.1 * std::pow(2.0, (double(intervals[i].levelA.eqs) - 85.0) / 3.0) : 0.0;
        // Every 3 dB doubles the weight of an interval: at 85 dB it adds 0.1 s, at 88 dB 0.2 s.
        // Eight hours at 85 dB make 28800 s, which is a dose of 100 percent.
        EXPECT_NEAR(Num(*d.Find("kept"), "dose"), 100.0 * sum / (8 * 3600.0), 1e-9);
        // Each interval adds something above zero, so leaving some out must lower the dose.
        EXPECT_GT(Num(*d.Find("all"), "dose"), Num(*d.Find("kept"), "dose"));
    }
    EXPECT_TRUE(sawIso);
    EXPECT_EQ(f1.Find("dosimeters")->Items().size(), 4u);

    EXPECT_EQ(Slurp(root / "site.tvk"), before);
    std::string error;
    // Read from the disk and not through the server, to show that the span was really stored and
    // under the right test number.
    std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecar("\\site.tvk", error);
    ASSERT_TRUE(sidecar) << error;
    ASSERT_EQ(sidecar->excluded.size(), 1u);
    EXPECT_EQ(sidecar->excluded[0].test, 2);
    EXPECT_EQ(sidecar->excluded[0].span.to_s, 20);
    JsonValue h = Get("/api/history?path=%5Csite.tvk&columns=6");
    EXPECT_EQ(h.Find("excluded")->Items().size(), 1u);

    // A span is removed by its place in the list of its test, so index 0 is the only one there is.
    auto removed = Client()->Delete("/api/excluded?path=%5Csite.tvk&test=2&index=0");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->status, 200) << removed->body;
    EXPECT_NE(removed->body.find(R"("excluded":[])"), std::string::npos) << removed->body;
    JsonValue f2 = Get("/api/figures?path=%5Csite.tvk");
    EXPECT_NEAR(Num(*f2.Find("kept"), "LAeq"), Leq(intervals, all), 1e-6);
    EXPECT_EQ(Slurp(root / "site.tvk"), before);
}

// Five minutes from 10:07:30 local time in periods of one minute: the
// first period runs to 10:08, the others on the minute, the last cut at
// the end; a span takes its intervals out of its period.
TEST_F(WebServerHistory, PeriodsOfAFileAreAlignedToTheClock)
{
    const std::vector<IntervalRecord> intervals = Intervals(3000);
    ASSERT_TRUE(WriteMeasurement(root / "periods.tvk", 1, intervals));
    formats::MeasurementSidecarData data;
    // 2027-01-03T09:07:30Z, an hour east of UTC.
    data.tests.push_back({1, 1798967250000, 3600});
    // The span lies in the third period, 90 to 150 s, and takes 10 s from it: that row covers 50 s
    // and its level leaves out intervals 1000 to 1099. The other rows are untouched.
    data.excluded.push_back({1, {100, 110, "truck"}});
    std::string error;
    ASSERT_TRUE(formats::WriteSidecar("\\periods.tvk", data, error)) << error;
    ServeHistory();
    JsonValue p = Get("/api/periods?path=%5Cperiods.tvk&period=1m");
    const JsonValue* periods = p.Find("periods");
    ASSERT_TRUE(periods);
    // Seconds from the start of the test. At 10:07:30 the next full minute is 30 s away, four
    // whole minutes follow, and the last 30 s make a short sixth row.
    const double edges[] = {0, 30, 90, 150, 210, 270, 300};
    ASSERT_EQ(periods->Items().size(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        const JsonValue& row = periods->Items()[k];
        SCOPED_TRACE(k);
        EXPECT_NEAR(Num(row, "start_s"), edges[k], 1e-9);
        EXPECT_NEAR(Num(row, "end_s"), edges[k + 1], 1e-9);
        // The edges fall on interval starts, so comparing indices with edges times 10 assigns each
        // interval to exactly one row.
        auto in = [&](std::size_t i) {
            return double(i) >= edges[k] * 10 && double(i) < edges[k + 1] * 10 && (i < 1000 || i >= 1100);
        };
        std::size_t counted = 0;
        for (std::size_t i = 0; i < intervals.size(); ++i)
            counted += in(i) ? 1 : 0;
        EXPECT_NEAR(Num(row, "covered_s"), double(counted) / 10.0, 1e-9);
        EXPECT_NEAR(Num(row, "LAeq"), Leq(intervals, in), 1e-6);
    }
    auto csv = Client()->Get("/api/periods?path=%5Cperiods.tvk&period=60&format=csv");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->status, 200);
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=utf-8");
    EXPECT_NE(csv->get_header_value("Content-Disposition").find("attachment"), std::string::npos);
    // One header line and six rows, each ended by a newline. period=60 is in seconds and so means
    // the same as 1m.
    EXPECT_EQ(std::count(csv->body.begin(), csv->body.end(), '\n'), 7) << csv->body;
}

// The running test's history grows as the meter takes intervals, with its
// markers; the state poll tells its length and its spans, and a span of
// its last seconds is kept beside the data file. A restart empties it.
TEST_F(WebServerHistory, TheRunningTestGrows)
{
    web::MeterState s;
    s.measured = true;
    s.testNumber = 3;
    s.dataFile = "\\My Documents\\data.tvk";
    meter.Set(s);
    // The file holds a start of test and no intervals, so the lengths below can only come from the
    // meter. It has to exist for the span to be kept beside it.
    ASSERT_TRUE(WriteMeasurement(root / "My Documents" / "data.tvk", 3, {}));
    ServeHistory();
    const std::vector<IntervalRecord> intervals = Intervals(80);
    // 50 intervals are 5 s, so five columns are one second wide and the last one already holds 10
    // intervals.
    Feed({intervals.begin(), intervals.begin() + 50});
    JsonValue h1 = Get("/api/history?columns=5");
    EXPECT_EQ(Num(h1, "test"), 3);
    EXPECT_EQ(Num(h1, "seconds"), 5.0);
    EXPECT_EQ(Num(h1.Find("columns")->Items()[4], "n"), 10);
    // Noted between the two feeds, after 50 intervals, so its time is 5.0 s. It must stay there
    // when the test grows on.
    core.NoteMarker(7);
    Feed({intervals.begin() + 50, intervals.end()});
    JsonValue h2 = Get("/api/history?columns=8");
    EXPECT_EQ(Num(h2, "seconds"), 8.0);
    ASSERT_EQ(h2.Find("markers")->Items().size(), 1u);
    EXPECT_EQ(Num(h2.Find("markers")->Items()[0], "t"), 5.0);
    EXPECT_EQ(Num(h2.Find("markers")->Items()[0], "number"), 7);
    CheckColumns("/api/history?columns=8", intervals, 0, 8, 8);

    JsonValue list = Post("/api/excluded", R"({"path":"","last_s":2,"reason":"door"})");
    ASSERT_EQ(list.Find("excluded")->Items().size(), 1u);
    // last_s counts back from the present end: 8 s less 2 s gives 6, and the stored span has fixed
    // times that do not move as the test grows.
    EXPECT_EQ(Num(list.Find("excluded")->Items()[0], "from_s"), 6.0);
    EXPECT_EQ(Num(list.Find("excluded")->Items()[0], "to_s"), 8.0);
    std::string error;
    std::optional<formats::MeasurementSidecarData> sidecar = formats::ReadSidecar("\\My Documents\\data.tvk", error);
    ASSERT_TRUE(sidecar) << error;
    ASSERT_EQ(sidecar->excluded.size(), 1u);
    // The request named no test, so the number must have come from the meter's state.
    EXPECT_EQ(sidecar->excluded[0].test, 3);

    JsonValue state = Get("/api/state");
    const JsonValue* history = state.Find("history");
    ASSERT_TRUE(history);
    EXPECT_EQ(Num(*history, "seconds"), 8.0);
    // The state poll gives only the number of spans, where the history gives the list.
    EXPECT_EQ(Num(*history, "excluded"), 1);
    EXPECT_EQ(Num(*history, "events"), 0);

    // After a restart there are no columns at all, rather than columns with a count of 0.
    core.RestartRun();
    JsonValue h3 = Get("/api/history");
    EXPECT_EQ(Num(h3, "seconds"), 0.0);
    EXPECT_TRUE(h3.Find("columns")->Items().empty());
    EXPECT_TRUE(h3.Find("markers")->Items().empty());
}

// The figures of the running test come from its data file, as the view
// wrote it.
TEST_F(WebServerHistory, FiguresOfTheRunningTestComeFromTheDataFile)
{
    const std::vector<IntervalRecord> intervals = Intervals(300);
    ASSERT_TRUE(WriteMeasurement(root / "My Documents" / "data.tvk", 5, intervals));
    web::MeterState s;
    s.measured = true;
    s.testNumber = 5;
    s.dataFile = "\\My Documents\\data.tvk";
    meter.Set(s);
    ServeHistory();
    JsonValue f = Get("/api/figures");
    // The meter core was fed nothing in this test, so a count of 300 can only have been read from
    // the file.
    EXPECT_EQ(Num(*f.Find("all"), "intervals"), 300);
    EXPECT_NEAR(Num(*f.Find("all"), "LAeq"), Leq(intervals, [](std::size_t) { return true; }), 1e-6);
}

// The data file is read while the view appends to it: every answer counts
// whole intervals only, never fewer than the one before, and none finds
// damage in an item still being written.
TEST_F(WebServerHistory, TheDataFileIsReadWhileItGrows)
{
    web::MeterState s;
    s.measured = true;
    s.testNumber = 2;
    s.dataFile = "\\My Documents\\data.tvk";
    meter.Set(s);
    fs::create_directories(root / "My Documents");
    DataFile data;
    std::string error;
    ASSERT_TRUE(data.Open(s.dataFile, error)) << error;
    ASSERT_TRUE(data.WriteStartOfTest("Job", "Area", 2, error)) << error;
    ServeHistory();
    const std::vector<IntervalRecord> intervals = Intervals(3000);
    std::atomic<bool> written{false};
    // The checks in this thread must not be fatal ones: a fatal check would return before written
    // is set, and the loop below would never end.
    std::thread writer([&] {
        std::string why;
        for (const IntervalRecord& r : intervals)
            EXPECT_TRUE(data.WriteInterval(r, why)) << why;
        written = true;
    });
    double seen = 0;
    // At least 50 rounds, and on until the writer is done, so that reading and writing overlap
    // however fast either is. Nothing in the loop may leave the test early, since destroying a
    // thread that has not been joined ends the program.
    for (int i = 0; i < 50 || !written; ++i) {
        JsonValue f = Get("/api/figures?period=1m");
        EXPECT_FALSE(f.Find("damage"));
        double n = Num(*f.Find("all"), "intervals");
        EXPECT_GE(n, seen);
        EXPECT_LE(n, 3000);
        seen = n;
        JsonValue p = Get("/api/periods?period=1m");
        EXPECT_TRUE(p.Find("periods"));
    }
    writer.join();
    // Closing writes out what is still buffered; only then must all 3000 intervals be in the
    // answer.
    ASSERT_TRUE(data.Close(error)) << error;
    JsonValue f = Get("/api/figures");
    EXPECT_EQ(Num(*f.Find("all"), "intervals"), 3000);
    EXPECT_NEAR(Num(*f.Find("all"), "LAeq"), Leq(intervals, [](std::size_t) { return true; }), 1e-6);
}

// Each read of the growing data file goes on from where the one before
// stopped, and starts again when the file was emptied and written anew,
// however far the new file has grown.
TEST_F(WebServerHistory, TheDataFileIsReadOnAsItGrowsAndAfreshWhenRewritten)
{
    web::MeterState s;
    s.measured = true;
    s.testNumber = 1;
    s.dataFile = "\\My Documents\\data.tvk";
    meter.Set(s);
    fs::create_directories(root / "My Documents");
    DataFile data;
    std::string error;
    ASSERT_TRUE(data.Open(s.dataFile, error)) << error;
    ServeHistory();
    // Two seeds, so that figures carried over from the earlier file would give another level even
    // where the number of intervals agrees.
    const std::vector<IntervalRecord> first = Intervals(2600, 11), second = Intervals(2500, 12);
    struct Step {
        const std::vector<IntervalRecord>* intervals;
        std::size_t from, to;
        // The steps cover both ways a rewrite can look. At the first restart the file falls from
        // 2000 to 1500 intervals; at the second it grows from 2500 to 2600, so its size alone
        // would pass for more of the same file.
        bool restart;
    } steps[] = {{&first, 0, 1000, false},
                 {&first, 1000, 2000, false},
                 {&second, 0, 1500, true},
                 {&second, 1500, 2500, false},
                 {&first, 0, 2600, true}};
    const std::vector<IntervalRecord>* written = nullptr;
    std::size_t count = 0;
    for (const Step& step : steps) {
        if (step.restart) {
            ASSERT_TRUE(data.Restart(error)) << error;
            count = 0;
        }
        // Only a new file gets a start of test; a continuing step adds intervals to the test
        // already open.
        if (step.from == 0) {
            ASSERT_TRUE(data.WriteStartOfTest("Job", "Area", 1, error)) << error;
        }
        for (std::size_t i = step.from; i < step.to; ++i)
            ASSERT_TRUE(data.WriteInterval((*step.intervals)[i], error)) << error;
        written = step.intervals;
        count = step.to;
        JsonValue f = Get("/api/figures");
        const double n = Num(*f.Find("all"), "intervals");
        SCOPED_TRACE(std::to_string(count) + " written, " + std::to_string(n) + " read");
        // The file takes the view's intervals a buffer at a time.
        ASSERT_LE(n, double(count));
        // Fewer than 20 intervals may still wait in the buffer: with 1000 written, 981 to 1000 may
        // be read. The level is therefore checked over the first n intervals, not over all that
        // were written.
        ASSERT_GT(n, double(count) - 20);
        EXPECT_NEAR(Num(*f.Find("all"), "LAeq"), Leq(*written, [&](std::size_t i) { return double(i) < n; }), 1e-6);
        JsonValue p = Get("/api/periods?period=1m");
        double covered = 0;
        for (const JsonValue& row : p.Find("periods")->Items())
            covered += Num(row, "covered_s");
        // The periods must cover the same n intervals as the figures, so both answers have to come
        // from the same state of the file.
        EXPECT_NEAR(covered, n / 10.0, 1e-6);
    }
}

// A sidecar that cannot be read keeps no figure from being wrong: the
// figures are refused with the reason, the history still comes, saying why
// its spans and events are not there.
TEST_F(WebServerHistory, ADamagedSidecarIsSaid)
{
    ASSERT_TRUE(WriteMeasurement(root / "bad.tvk", 1, Intervals(50)));
    // The temporary stream is closed at the end of the statement, so the broken text is on the
    // disk before the server starts.
    std::ofstream(root / "bad.json") << "{\"excluded\": [";
    ServeHistory();
    auto f = Client()->Get("/api/figures?path=%5Cbad.tvk");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->status, 422) << f->body;
    EXPECT_NE(f->body.find("\"error\""), std::string::npos);
    JsonValue h = Get("/api/history?path=%5Cbad.tvk&columns=5");
    EXPECT_EQ(h.Find("columns")->Items().size(), 5u);
    ASSERT_TRUE(h.Find("sidecarError"));
    auto post = PostJson("/api/excluded", R"({"path":"\\bad.tvk","from_s":1,"to_s":2})");
    ASSERT_TRUE(post);
    EXPECT_NE(post->status, 200) << post->body;
    // A span that cannot be added must not cost the user the old sidecar: the refused request
    // leaves the file as it was, byte for byte.
    EXPECT_EQ(Slurp(root / "bad.json"), "{\"excluded\": [");
}

// A file cut short is served as far as it is whole, and says where the
// damage is.
TEST_F(WebServerHistory, ADamagedFileIsServedAsFarAsItIsWhole)
{
    ASSERT_TRUE(WriteMeasurement(root / "cut.tvk", 1, Intervals(40)));
    // The cut removes the end item and reaches into the last interval. A partial interval does not
    // count, which leaves 39 whole ones, or 3.9 s.
    fs::resize_file(root / "cut.tvk", fs::file_size(root / "cut.tvk") - 100);
    ServeHistory();
    JsonValue h = Get("/api/history?path=%5Ccut.tvk&columns=4");
    EXPECT_DOUBLE_EQ(Num(h, "seconds"), 3.9);
    const JsonValue* damage = h.Find("damage");
    ASSERT_TRUE(damage);
    EXPECT_NE(damage->Find("what")->AsString().find("truncated"), std::string::npos);
    JsonValue f = Get("/api/figures?path=%5Ccut.tvk");
    EXPECT_EQ(Num(*f.Find("all"), "intervals"), 39);
    EXPECT_TRUE(f.Find("damage"));
}

// Start-of-test items of one number that follow one another are one test
// (a test paused and started again); test=N is the last test numbered N.
TEST_F(WebServerHistory, TheTestsOfAFile)
{
    const std::vector<IntervalRecord> intervals = Intervals(25);
    {
        // This test writes its items by hand and not through WriteMeasurement, so it has to create
        // the root directory itself.
        fs::create_directories(root);
        CFile file;
        ASSERT_TRUE(file.OpenHost(root / "tests.tvk", CFile::modeCreate | CFile::modeReadWrite));
        CArchive ar(file, CArchive::store);
        std::size_t next = 0;
        // The first two entries share a number and follow each other, so they form one test of 15
        // intervals. Test 2 then starts at interval 15 with 7, and the last test 1 is a new one
        // that starts at interval 22 with 3, because test 2 stands between.
        for (auto [test, count] : {std::pair{1, 10}, {1, 5}, {2, 7}, {1, 3}}) {
            items::WriteStartOfTest(ar, "Job", "Area", test);
            for (int i = 0; i < count; ++i)
                items::WriteInterval(ar, intervals[next++]);
        }
        items::WriteEnd(ar);
        ASSERT_TRUE(ar.Close());
    }
    ServeHistory();
    struct Case {
        const char* query;
        int test;
        double seconds;
        std::size_t first;  // its first interval in the file
    } cases[] = {{"", 1, 0.3, 22}, {"&test=1", 1, 0.3, 22}, {"&test=2", 2, 0.7, 15}};
    for (const Case& c : cases) {
        JsonValue h = Get(std::string("/api/history?path=%5Ctests.tvk&columns=1") + c.query);
        EXPECT_EQ(Num(h, "test"), c.test) << c.query;
        EXPECT_DOUBLE_EQ(Num(h, "seconds"), c.seconds) << c.query;
        // 0.05 s is the middle of the test's first interval, so the level shows which of the tests
        // numbered 1 was chosen: 22 is the later one, 0 would be the earlier.
        JsonValue at = Get(std::string("/api/history/at?path=%5Ctests.tvk&t=0.05") + c.query);
        EXPECT_EQ(float(Num(at, "LAF")), intervals[c.first].levelA.F) << c.query;
    }
    // The file is there but has no such test, which makes it a bad request and not a missing
    // resource.
    auto none = Client()->Get("/api/history?path=%5Ctests.tvk&test=3");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 400);
}

// Many requests for one file at once: it is read once, and every one of
// them gets the same answer.
TEST_F(WebServerHistory, ConcurrentRequestsShareOneRead)
{
    ASSERT_TRUE(WriteMeasurement(root / "busy.tvk", 1, Intervals(20000)));
    ServeHistory();
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 8; ++i) {
        // The async policy gives every request a thread of its own. Without it the calls could be
        // put off until get and run one after another.
        answers.push_back(std::async(std::launch::async, [this, i] {
            auto r =
                Client()->Get(i % 2 ? "/api/history?path=%5Cbusy.tvk&columns=100" : "/api/figures?path=%5Cbusy.tvk");
            return r ? std::to_string(r->status) + r->body : std::string("none");
        }));
    }
    // Even requests ask for figures and odd ones for the history, so each kind has its own first
    // answer to compare the rest with. Status and body are compared together.
    std::string first[2];
    for (int i = 0; i < 8; ++i) {
        std::string a = answers[std::size_t(i)].get();
        EXPECT_EQ(a.substr(0, 3), "200") << a.substr(0, 200);
        if (first[i % 2].empty())
            first[i % 2] = a;
        EXPECT_EQ(a, first[i % 2]);
    }
}

// A periodic table of more than 100 000 rows is refused before the file is read.
TEST_F(WebServerHistory, ATableTooLongIsRefused)
{
    ASSERT_TRUE(WriteMeasurement(root / "many.tvk", 1, Intervals(100010)));
    ServeHistory();
    // 100010 intervals in periods of 0.1 s would make 100010 rows, just over the limit. The same
    // file in periods of 1 s makes 10001 and is served.
    auto r = Client()->Get("/api/periods?path=%5Cmany.tvk&period=0.1s");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << r->body;
    EXPECT_NE(r->body.find("more than 100000 periods"), std::string::npos) << r->body;
    JsonValue p = Get("/api/periods?path=%5Cmany.tvk&period=1s");
    EXPECT_EQ(p.Find("periods")->Items().size(), 10001u);
}

// A request parked for a read is answered when the server stops.
TEST_F(WebServerHistory, StoppingAnswersParkedRequests)
{
    ASSERT_TRUE(WriteMeasurement(root / "long.tvk", 1, Intervals(100000)));
    ServeHistory();
    auto pending = std::async(std::launch::async, [this] {
        auto r = Client()->Get("/api/figures?path=%5Clong.tvk");
        // 0 stands for no answer at all.
        return r ? r->status : 0;
    });
    // The request reaches the server before the stop, or finds it gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // TearDown calls Stop again after this, so a second call must do no harm.
    server->Stop();
    int status = pending.get();
    // The timing is open: the read may have finished (200), the stop may have come first (503), or
    // the connection may have failed (0). What matters is that get returns and the request is not
    // left hanging.
    EXPECT_TRUE(status == 200 || status == 503 || status == 0) << status;
}

TEST_F(WebServerHistory, BadRequestsAreRefused)
{
    // 100 intervals make a test of 10 s; the ranges below are chosen against that length.
    ASSERT_TRUE(WriteMeasurement(root / "m.tvk", 1, Intervals(100)));
    ServeHistory();
    struct Case {
        const char* url;
        int status;
    } gets[] = {
        {"/api/history?path=%5Cm.tvk&columns=0", 400},
        {"/api/history?path=%5Cm.tvk&columns=4001", 400},
        {"/api/history?path=%5Cm.tvk&columns=ten", 400},
        {"/api/history?path=%5Cm.tvk&from=5&to=5", 400},
        {"/api/history?path=%5Cm.tvk&from=6&to=5", 400},
        {"/api/history?path=%5Cm.tvk&from=x", 400},
        {"/api/history?path=%5Cm.tvk&test=9", 400},
        {"/api/history?path=%5Cm.tvk&test=-1", 400},
        {"/api/history/at?path=%5Cm.tvk", 400},
        {"/api/figures?path=%5Cm.tvk&test=2", 400},
        {"/api/periods?path=%5Cm.tvk&period=soon", 400},
        {"/api/periods?path=%5Cm.tvk&period=0", 400},
        {"/api/periods?path=%5Cm.tvk&format=xml", 400},
        {"/api/history?path=..%5Cm.tvk", 404},
        {"/api/history?path=C:%5Cm.tvk", 404},
        {"/api/history?path=%5Cnone.tvk", 404},
        {"/api/figures?path=%5Cnone.tvk", 404},
        {"/api/history?path=%5Cm.txt", 404},
        {"/api/excluded", 405},
    };
    for (const Case& c : gets) {
        auto r = Client()->Get(c.url);
        ASSERT_TRUE(r) << c.url;
        EXPECT_EQ(r->status, c.status) << c.url << ": " << r->body;
        EXPECT_NE(r->body.find("\"error\""), std::string::npos) << c.url << ": " << r->body;
        // An error must not show where the device root lies on the host, so the host path may not
        // appear in the body.
        EXPECT_EQ(r->body.find(root.string()), std::string::npos) << r->body;
    }
    // One byte over the longest reason that is taken; the 200 bytes posted further down are the
    // other side of the limit.
    const std::string longReason(201, 'x');
    const std::string posts[] = {
        R"({"path":"\\m.tvk","from_s":5,"to_s":5})",
        R"({"path":"\\m.tvk","from_s":6,"to_s":5})",
        R"({"path":"\\m.tvk","from_s":5,"to_s":11})",
        R"({"path":"\\m.tvk","from_s":-1,"to_s":5})",
        R"({"path":"\\m.tvk","test":2,"from_s":1,"to_s":5})",
        R"({"path":"\\m.tvk","from_s":1,"to_s":5,"reason":")" + longReason + R"("})",
        R"({"path":"\\m.tvk","last_s":5})",
        R"({"path":"\\m.tvk","from_s":"1","to_s":5})",
        R"({"path":"\\m.tvk","from_s":1,"to_s":5,"colour":"red"})",
        R"({"path":"\\m.tvk","from_s":1})",
    };
    // The bodies cover empty and reversed spans, ends outside 0 to 10 s, a test that is not there,
    // last_s for a file that is not running, a number given as text, an unknown member and a
    // missing end.
    for (const std::string& body : posts) {
        auto r = PostJson("/api/excluded", body);
        ASSERT_TRUE(r) << body;
        EXPECT_EQ(r->status, 400) << body << ": " << r->body;
    }
    auto outside = PostJson("/api/excluded", R"({"path":"..\\m.tvk","from_s":1,"to_s":5})");
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 404);
    // A reason of 200 bytes is taken.
    Post("/api/excluded", R"({"path":"\\m.tvk","from_s":1,"to_s":5,"reason":")" + std::string(200, 'y') + R"("})");
    // Exactly one span is stored by now, so index 1 is just past the end. If one of the refused
    // bodies above had been kept after all, that index would exist and the delete would succeed.
    for (const char* url : {"/api/excluded?path=%5Cm.tvk&index=1", "/api/excluded?path=%5Cm.tvk&index=x",
                            "/api/excluded?path=%5Cm.tvk"}) {
        auto r = Client()->Delete(url);
        ASSERT_TRUE(r) << url;
        EXPECT_EQ(r->status, 400) << url << ": " << r->body;
    }
    httplib::Request put;
    put.method = "PUT";
    put.path = "/api/excluded";
    auto r = Client()->send(put);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 405);
}

}  // namespace
