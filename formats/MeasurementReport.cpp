/*
 * Builds one HTML page, with its style and charts inside it, from a measurement, its sidecar and a
 * set of options. Items arrive one at a time through MeasurementReport::Add, which opens a Test at
 * each start item and passes each interval to the counters of the latest test. Page reads those
 * counters and writes the sections, so it belongs after the last Add. MeasurementReportHtml sends
 * a file already in memory through the same two steps. The helpers Table, Note, Definitions and
 * Open pass their text through Html, so the section functions hand them plain text.
 */
#include "formats/MeasurementReport.h"

#include "analysis/Dosimeter.h"
#include "analysis/HistoryIndex.h"
#include "analysis/IntervalFigures.h"
#include "analysis/PeriodicLeq.h"
#include "formats/CalibrationRecordJson.h"
#include "formats/ReportSvg.h"
#include "formats/ReportText.h"
#include "storage/DosimeterSettingsFile.h"
#include "storage/MeasurementReader.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>

namespace formats {
namespace {

using reporttext::Elapsed;
using reporttext::Fixed;
using reporttext::Html;
using reporttext::Level;

// Goes into the style element as it stands, without Html. The class names text, note and test are
// written by Table, Note and TestSection, so a name changed here must be changed there too. The
// break-before rule starts each test on a new sheet when the page is printed.
constexpr const char* kStyle = R"(
:root{color-scheme:light}
body{font:14px/1.4 "DejaVu Sans","Liberation Sans",Arial,sans-serif;color:#1b1f24;margin:24px auto;max-width:980px;padding:0 12px}
h1{font-size:22px;margin:0 0 4px}h2{font-size:18px;margin:28px 0 8px;border-bottom:2px solid #1b1f24}
h3{font-size:15px;margin:18px 0 6px}
section.test{break-before:page}
table{border-collapse:collapse;margin:6px 0 10px;font-variant-numeric:tabular-nums}
th,td{border:1px solid #b8bec6;padding:2px 8px;text-align:right;vertical-align:top}
th{background:#eef1f4;font-weight:600}th[scope=row],td.text{text-align:left}
dl{display:grid;grid-template-columns:max-content auto;gap:2px 16px;margin:8px 0}dt{font-weight:600}dd{margin:0}
p.note{color:#4a525c;margin:4px 0}
svg{width:100%;height:auto;display:block;max-width:900px}svg.spectrum{max-width:560px}
svg .plot{fill:#fafbfc;stroke:#8a939d}svg .grid{stroke:#dfe3e8}svg .tick{stroke:#5c6570}
svg text{font:11px "DejaVu Sans",Arial,sans-serif;fill:#3a424c}
svg .laf{fill:none;stroke:#8fb4de}svg .laf-key{fill:#8fb4de}
svg .laeq,svg .laeq-key{fill:none;stroke:#0b3f7a;stroke-width:1.4}
svg .excluded{fill:#b0b0b0;fill-opacity:.45}
svg .event rect{fill:#d9822b}svg .event text{fill:#8a4a0b}
svg .marker line{stroke:#2e7d32;stroke-dasharray:4 3}svg .marker text{fill:#2e7d32}
svg .bar{fill:#5b8fc9}svg .value{font-size:10px}
footer{margin-top:32px;color:#4a525c;font-size:12px}
@page{size:A4;margin:14mm}
@media print{body{margin:0;max-width:none}}
)";

// A table whose every cell is escaped here: the caller hands plain text.
class Table {
public:
    explicit Table(std::initializer_list<std::string> heads)
    {
        m_html = "<table><thead><tr>";
        for (const std::string& h : heads)
            m_html += "<th scope=\"col\">" + Html(h) + "</th>";
        m_html += "</tr></thead><tbody>";
    }
    // For headings whose number is known only at run time, as in the dosimeter table with its one
    // column per rule.
    explicit Table(const std::vector<std::string>& heads)
    {
        m_html = "<table><thead><tr>";
        for (const std::string& h : heads)
            m_html += "<th scope=\"col\">" + Html(h) + "</th>";
        m_html += "</tr></thead><tbody>";
    }
    // A row of data cells; those at `textColumns` are text, left aligned.
    Table& Row(const std::vector<std::string>& cells, std::initializer_list<std::size_t> textColumns = {})
    {
        // The caller must give as many cells as there are headings, in the same order; the table
        // does not count them. The positions in textColumns start at 0.
        m_html += "<tr>";
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool text = std::find(textColumns.begin(), textColumns.end(), i) != textColumns.end();
            m_html += (text ? "<td class=\"text\">" : "<td>") + Html(cells[i]) + "</td>";
        }
        m_html += "</tr>";
        return *this;
    }
    // A row headed by a header cell.
    Table& Headed(const std::string& head, const std::vector<std::string>& cells)
    {
        // The header cell fills the first column, so cells holds one text fewer than there are
        // headings.
        m_html += "<tr><th scope=\"row\">" + Html(head) + "</th>";
        for (const std::string& c : cells)
            m_html += "<td>" + Html(c) + "</td>";
        m_html += "</tr>";
        return *this;
    }
    // Returns a closed copy and leaves m_html as it was, without the closing tags.
    std::string Done() { return m_html + "</tbody></table>"; }

private:
    std::string m_html;
};

std::string Note(const std::string& text) { return "<p class=\"note\">" + Html(text) + "</p>"; }

// Leaves the section open: the caller must add the closing tag on each way out, early returns
// included. The id and the heading are escaped here, but cls goes in as given and so has to be a
// plain class name.
std::string Open(const std::string& id, const std::string& heading, int level, const char* cls = nullptr)
{
    const std::string h = "h" + std::to_string(level);
    return "<section id=\"" + Html(id) + "\"" + (cls ? std::string(" class=\"") + cls + "\"" : "") + "><" + h + ">" +
        Html(heading) + "</" + h + ">";
}

std::string Definitions(const std::vector<std::pair<std::string, std::string>>& items)
{
    std::string t = "<dl>";
    for (const auto& [term, value] : items)
        t += "<dt>" + Html(term) + "</dt><dd>" + Html(value) + "</dd>";
    return t + "</dl>";
}

// Chooses the largest unit in which the length comes out even: 7200 gives 2 h, 5400 gives 90 min,
// 90 gives 1.5 min and 100 gives 100.0 s.
std::string PeriodName(double seconds)
{
    // The tolerance takes up the rounding of a division, which can leave the quotient a hair off a
    // whole number.
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-9; };
    if (seconds >= 3600 && whole(seconds / 3600))
        return Fixed(seconds / 3600, 0) + " h";
    if (seconds >= 60 && whole(seconds / 60))
        return Fixed(seconds / 60, 0) + " min";
    // A tenth of a minute is 6 s, so one decimal is enough exactly when the seconds are a multiple
    // of 6: 90 / 6 is 15 and passes, 100 / 6 does not.
    if (seconds >= 60 && whole(seconds / 6))
        return Fixed(seconds / 60, 1) + " min";
    return Fixed(seconds, 1) + " s";
}

// The unit follows only a finite level; for an infinity or NaN the text from Level stands alone.
std::string Db(double v) { return std::isfinite(v) ? Level(v) + " dB" : Level(v); }

// A test's clock, when its start was recorded.
struct Clock {
    std::int64_t startUnixMs = 0;
    // Seconds added to UTC to get the local time, 3600 for a zone one hour ahead.
    std::int32_t utcOffset_s = 0;

    // Rounded to the nearest millisecond, because tenths of a second are mostly not exact in a
    // double and cutting off could lose a millisecond.
    std::int64_t At(double t_s) const { return startUnixMs + std::llround(t_s * 1000.0); }
    std::string Full(double t_s) const { return reporttext::LocalDateTime(At(t_s), utcOffset_s); }
    std::string Short(double t_s) const { return reporttext::LocalDateTimeShort(At(t_s), utcOffset_s); }
    // Local seconds since midnight at the start.
    double StartOfDay() const
    {
        const std::int64_t local = startUnixMs + std::int64_t{utcOffset_s} * 1000;
        const std::int64_t day = 86'400'000;
        // In C++ the remainder of a negative number is not positive, so a day is added and the
        // remainder taken again: a local time of -1000 ms gives 86,399,000 ms, which is 86399 s
        // after midnight.
        return static_cast<double>(((local % day) + day) % day) / 1000.0;
    }
};

std::string ClockText(const std::optional<Clock>& clock, double t_s)
{
    return clock ? clock->Short(t_s) : std::string("start not recorded");
}

// Empty when the sidecar has no start for this test; the sections then show times counted from the
// test's start, or say that the start was not recorded.
std::optional<Clock> ClockOf(const MeasurementSidecarData& sidecar, std::int32_t test)
{
    const std::optional<TestClock> c = sidecar.ClockOf(test);
    return c ? std::optional<Clock>(Clock{c->startUnixMs, c->utcOffset_s}) : std::nullopt;
}

}  // namespace

// Everything the report shows of one test, counted as its intervals come.
struct MeasurementReport::Test {
    std::int32_t number = 0;
    std::string job, area;
    // This and spans must stay declared before periods: members are built in the order of their
    // declaration, and periods is built from both.
    std::optional<Clock> clock;
    std::vector<ExcludedSpan> ownSpans;  // in the sidecar's order
    // Each entry holds one span alone, so that Add can tell what that span leaves out. The index
    // is shared with ownSpans and leftOut.
    std::vector<ExcludedSpans> eachSpan;
    std::vector<std::int64_t> leftOut;  // intervals each span leaves out
    ExcludedSpans spans;
    std::vector<MeasurementFile::Marker> markers;
    std::int64_t intervals = 0;
    // The first counts every interval, the second those outside the excluded spans; the levels
    // table sets them side by side.
    CIntervalFigures all, kept;
    CHistoryIndex history;
    CPeriodicLeq periods;
    std::vector<CDosimeter> dosimeters;

    Test(std::int32_t n, std::string j, std::string a, const MeasurementSidecarData& sidecar,
         const ReportOptions& options)
        : number(n),
          job(std::move(j)),
          area(std::move(a)),
          clock(ClockOf(sidecar, n)),
          spans(sidecar.SpansOf(n)),
          periods(options.period_s, clock ? std::optional<double>(clock->StartOfDay()) : std::nullopt, spans)
    {
        // Spans are matched by test number alone, so two tests with the same number both get them.
        for (const ExcludedTestSpan& e : sidecar.excluded)
            if (e.test == n) {
                ownSpans.push_back(e.span);
                eachSpan.emplace_back(std::vector<ExcludedSpan>{e.span});
            }
        // One zero per span, needed before the first Add, which counts into leftOut by index.
        leftOut.assign(ownSpans.size(), 0);
        for (const DosimeterRule& rule : options.dosimeters)
            dosimeters.emplace_back(rule);
    }

    void Add(const IntervalRecord& r)
    {
        // The index of this interval, from 0, taken before the count goes up. The spans are asked
        // about this index, not about a time.
        const std::int64_t i = intervals++;
        all.Add(r);
        history.Add(r);
        periods.Add(r);
        // An interval under two overlapping spans counts for both, so the sum of leftOut can be
        // larger than the number of intervals missing from kept.
        for (std::size_t k = 0; k < eachSpan.size(); ++k)
            leftOut[k] += eachSpan[k].Excludes(i) ? 1 : 0;
        // The counters above this return get excluded intervals too: all is meant to hold
        // everything, the history chart draws the levels under its shaded spans, and periods was
        // given the spans when it was built. Only kept and the dosimeters depend on this test.
        if (spans.Excludes(i))
            return;
        kept.Add(r);
        for (CDosimeter& d : dosimeters)
            d.Add(r);
    }
    double Seconds() const { return static_cast<double>(intervals) * 0.1; }
};

namespace {

using Tests = std::vector<std::unique_ptr<MeasurementReport::Test>>;

std::string Overview(const Tests& all, bool ended, std::size_t fileMarkers, const MeasurementSidecarData& sidecar,
                     const ReportOptions& options)
{
    std::string t = Open("overview", "Measurement", 2);
    std::vector<std::pair<std::string, std::string>> items = {{"File", options.name}};
    double seconds = 0;
    // The sum of the tests' own lengths, so pauses between tests are not part of the measured
    // time.
    for (const auto& test : all)
        seconds += test->Seconds();
    if (!all.empty()) {
        // The list gives the job and area of the first test; the table below has those of each
        // one.
        items.emplace_back("Job", all.front()->job);
        items.emplace_back("Area", all.front()->area);
    }
    items.emplace_back("Tests", std::to_string(all.size()));
    items.emplace_back("Measured", Elapsed(seconds));
    if (!options.madeAt.empty())
        items.emplace_back("Report made", options.madeAt);
    t += Definitions(items);
    if (!ended)
        t += Note("The file has no end item: a data file still being written, or a file cut short. "
                  "The report holds what it held when it was read.");
    if (fileMarkers > 0)
        t += Note(std::to_string(fileMarkers) + " marker(s) were set before the first test; they have no time.");
    Table tests(
        {"Test", "Job", "Area", "Start", "End", "Duration", "Intervals", "Markers", "Events", "Excluded spans"});
    for (const auto& test : all) {
        const double duration = test->Seconds();
        const auto events = std::count_if(sidecar.events.begin(), sidecar.events.end(),
                                          [&](const MeasurementEvent& e) { return e.test == test->number; });
        const std::optional<Clock>& clock = test->clock;
        // The second list marks cells 1 to 4, the job, area, start and end, as text. A column put
        // in before them shifts these numbers.
        tests.Row({std::to_string(test->number), test->job, test->area,
                   clock ? clock->Full(0) : std::string("start not recorded"),
                   clock ? clock->Full(duration) : std::string("\u2013"), Elapsed(duration),
                   std::to_string(test->intervals), std::to_string(test->markers.size()), std::to_string(events),
                   std::to_string(test->ownSpans.size())},
                  {1, 2, 3, 4});
    }
    t += tests.Done();
    if (all.empty())
        t += Note("The file holds no intervals.");
    return t + "</section>";
}

std::string Checks(const MeasurementChecks& checks)
{
    std::string t = Open("checks", "Calibrator checks", 2);
    if (checks.Empty())
        return t + Note("No calibrator checks are kept with this measurement.") + "</section>";
    Table table({"Check", "Time (UTC)", "Input", "Calibrator", "Reading", "Difference", "Constant"});
    // The list holds pointers, so the optional entries are not copied: *check is the optional and
    // **check the entry in it. A check that was not made is passed over and leaves no row.
    for (auto [name, check] : {std::pair{"before", &checks.before}, std::pair{"after", &checks.after}}) {
        if (!*check)
            continue;
        const CalibrationEntry& e = **check;
        // An entry may exist without a reading; the reading and the difference are tested
        // separately and show a dash when absent.
        table.Row({name, UtcTimeText(e.time), e.inputName, Db(e.calibratorDb),
                   e.readingDb ? Db(*e.readingDb) : "\u2013",
                   e.Difference() ? Fixed(*e.Difference(), 2) + " dB" : "\u2013", Fixed(e.constantBefore, 2) + " dB"},
                  {0, 1, 2});
    }
    t += table.Done();
    if (const std::optional<double> drift = checks.Drift()) {
        // A rise gets its plus sign here, so that it cannot be taken for a plain level; a drift of
        // 0.3 reads +0.30 dB.
        std::string sign = *drift > 0 ? "+" : "";
        // The 0.5 dB here is only text. The decision is made in Drifted, so a change of the limit
        // must be made in both places.
        t += Definitions({{"Drift", sign + Fixed(*drift, 2) + " dB (after less before)"},
                          {"Verdict", checks.Drifted() ? "drifted: more than 0.5 dB" : "within 0.5 dB"}});
    } else {
        t += Note("No drift: it needs a reading before and after the tests.");
    }
    return t + "</section>";
}

std::string Settings(const ReportOptions& options)
{
    std::string t = Open("settings", "Instrument settings", 2);
    // Without settings the section gives the reason from settingsUnknown and ends here, so the
    // code below can rely on the optional being filled.
    if (!options.settings)
        return t + Note("Not known: " + options.settingsUnknown) + "</section>";
    const InstrumentSettings& is = *options.settings;
    const PersistedSettings& s = is.settings;
    t += Note("As " + is.source +
              " holds them now. The meter saves its settings when it ends, so these are those of its latest run, "
              "which need not be those of this measurement; the calibrator checks above give the constant of theirs.");
    // A damaged file still gets its table; this note tells the reader from which point the values
    // are defaults.
    if (!is.read.complete)
        t += Note("The settings file is damaged at offset " + std::to_string(is.read.offset) + ": " + is.read.error +
                  ". The settings after it are the defaults, not the file's.");
    std::string constants, percents;
    for (int i = 0; i < PersistedSettings::kInputs; ++i)
        constants += (i ? "  " : "") + std::to_string(i) + ": " + Fixed(s.m_calibration[i], 2);
    for (int i = 0; i < 5; ++i)
        percents += (i ? ", " : "") + std::to_string(s.m_lnPercent[i]);
    // The stored number is used as an index, so it is first brought into the range of the array: a
    // stored -1 takes the constant of input 0. The row for the selected input still shows the
    // number as stored.
    const int input = std::clamp(s.m_input, 0, PersistedSettings::kInputs - 1);
    Table table({"Setting", "Value"});
    table.Headed("Settings version", {std::to_string(is.read.version)})
        .Headed("Selected input", {std::to_string(s.m_input)})
        .Headed("Calibration constant of the selected input", {Fixed(s.m_calibration[input], 2) + " dB"})
        .Headed("Calibration constants, inputs 0 to 7 (dB)", {constants})
        .Headed("Ln percentages", {percents})
        .Headed("Job name", {s.m_jobName})
        .Headed("Area name", {s.m_areaName})
        .Headed("Data file", {s.m_dataPath.empty() ? std::string("the default") : s.m_dataPath});
    return t + table.Done() + "</section>";
}

std::string FiguresTable(const IntervalFigureValues& all, const IntervalFigureValues& kept)
{
    Table table({"Figure", "All intervals", "Excluded spans left out"});
    table.Headed("Time counted", {Elapsed(all.covered_s), Elapsed(kept.covered_s)})
        .Headed("Intervals", {std::to_string(all.intervals), std::to_string(kept.intervals)});
    // Pointers to members let one loop read the same figure from both sets. The doubles and the
    // floats need a list each, since a pointer to member is bound to one type.
    const std::pair<const char*, double IntervalFigureValues::*> doubles[] = {{"LAeq", &IntervalFigureValues::LAeq},
                                                                              {"LCeq", &IntervalFigureValues::LCeq},
                                                                              {"LZeq", &IntervalFigureValues::LZeq}};
    for (const auto& [name, member] : doubles)
        table.Headed(name, {Db(all.*member), Db(kept.*member)});
    const std::pair<const char*, float IntervalFigureValues::*> floats[] = {
        {"LAFmax", &IntervalFigureValues::LAFmax}, {"LAFmin", &IntervalFigureValues::LAFmin},
        {"LCpeak", &IntervalFigureValues::LCpeak}, {"L10", &IntervalFigureValues::L10},
        {"L50", &IntervalFigureValues::L50},       {"L90", &IntervalFigureValues::L90}};
    for (const auto& [name, member] : floats)
        table.Headed(name, {Db(all.*member), Db(kept.*member)});
    return table.Done();
}

std::string Number(std::int32_t n) { return std::to_string(n); }

std::string TestSection(MeasurementReport::Test& test, const std::string& id, const MeasurementSidecarData& sidecar,
                        const ReportOptions& options)
{
    const std::optional<Clock>& clock = test.clock;
    const std::vector<ExcludedSpan>& ownSpans = test.ownSpans;
    std::vector<MeasurementEvent> events;
    // Taken in the sidecar's order and by test number; the chart and the events table below both
    // use this list.
    for (const MeasurementEvent& e : sidecar.events)
        if (e.test == test.number)
            events.push_back(e);
    const IntervalFigureValues all = test.all.Read(), kept = test.kept.Read();
    const std::vector<PeriodFigures> periodFigures = test.periods.Finish();
    const double seconds = test.Seconds();

    // This section stays open to the end of the function and the parts below are nested in it.
    // Their ids are built from id, which therefore must be unique on the page.
    std::string t = Open(id, "Test " + Number(test.number) + ": " + test.job + ", " + test.area, 2, "test");
    t += Definitions({{"Job", test.job},
                      {"Area", test.area},
                      {"Start", clock ? clock->Full(0) : std::string("start not recorded")},
                      {"End", clock ? clock->Full(seconds) : std::string("\u2013")},
                      {"Duration", Elapsed(seconds)}});

    t += Open(id + "-figures", "Levels", 3) + FiguresTable(all, kept);
    if (ownSpans.empty())
        t += Note("No span is excluded: both columns count every interval.");
    t += "</section>";

    t += Open(id + "-history", "Time history", 3);
    // With no intervals the number of columns would be 0, and the column width in the note below
    // is a division by it.
    if (test.intervals == 0) {
        t += Note("No intervals.") + "</section>";
    } else {
        // At least one column and no more than there are intervals. If 600 are asked for, 36,000
        // intervals give 600 columns of 6.0 s, while 250 intervals give 250 columns of 0.1 s.
        const int columns =
            static_cast<int>(std::min<std::int64_t>(std::max(options.historyColumns, 1), test.intervals));
        HistoryChart chart;
        chart.from_s = 0;
        chart.to_s = seconds;
        chart.columns = test.history.Columns(0, seconds, columns);
        // Left unset without a clock, in step with the note below, which then says that times run
        // from the start.
        if (clock)
            chart.startClock_s = clock->StartOfDay();
        for (const MeasurementFile::Marker& m : test.markers) {
            // A marker is an instant, so its two ends are equal: one set after 25 intervals has
            // both at 2.5 s. Events and excluded spans have a length.
            const double at = m.afterIntervals * 0.1;
            chart.markers.push_back({at, at, std::to_string(m.number), "marker " + std::to_string(m.number)});
        }
        for (const MeasurementEvent& e : events)
            chart.events.push_back({e.start_s, e.start_s + e.duration_s, std::to_string(e.number),
                                    "event " + std::to_string(e.number) + ": " + e.detail});
        for (const ExcludedSpan& s : ownSpans)
            chart.excluded.push_back({s.from_s, s.to_s, "", "excluded: " + s.reason});
        t += HistorySvg(chart);
        t += Note(std::to_string(chart.columns.size()) + " columns of " + Fixed(seconds / columns, 1) +
                  " s: the band is the least to the largest Fast level of each column, the line its LAeq; " +
                  (clock ? "times of the meter's clock." : "times from the start (its clock is not recorded)."));
        t += "</section>";
    }

    t += Open(id + "-spectrum", "Octave spectrum", 3);
    t += SpectrumSvg(kept.bandEq);
    Table bands({"Band (Hz)", "Leq"});
    for (int k = kBandCount - 1; k >= 0; --k)
        bands.Headed(BandLabel(k), {Db(kept.bandEq[k])});
    t += bands.Done() + Note("Band Leq over the intervals kept (excluded spans left out).") + "</section>";

    t += Open(id + "-periods", "Periods of " + PeriodName(options.period_s), 3);
    t += Note(clock ? "Aligned to the meter's clock; levels over the intervals kept."
                    : "Aligned to the test's start (its clock is not recorded); levels over the intervals kept.");
    Table periods({"Start", "End", "Counted", "LAeq", "LAFmax", "LAFmin", "L10", "L50", "L90"});
    for (const PeriodFigures& p : periodFigures) {
        // A period aligned to the clock can begin before the test or end after it, so the times
        // shown are held to the test's own span: a period from -420 s to 480 s is listed from 0 s.
        // The counted time comes from the figures and not from these ends.
        const double from = std::max(p.start_s, 0.0), to = std::min(p.end_s, seconds);
        const IntervalFigureValues& v = p.figures;
        periods.Row({clock ? clock->Short(from) : Elapsed(from), clock ? clock->Short(to) : Elapsed(to),
                     Elapsed(v.covered_s), Level(v.LAeq), Level(v.LAFmax), Level(v.LAFmin), Level(v.L10), Level(v.L50),
                     Level(v.L90)});
    }
    t += periods.Done() + "</section>";

    t += Open(id + "-dosimeters", "Dosimeters", 3);
    // The sentence on dosimeter 1 holds when options.dosimeters was made by ReportDosimeters,
    // which puts the meter's rule first. A list built in another way would need other words here.
    t += Note("Over the intervals kept: " + Elapsed(kept.covered_s) + " of " + Elapsed(seconds) +
              ". Dosimeter 1 is the meter's own rule at its defaults; the others are " +
              (options.dosimetersSource.empty() ? std::string("the defaults (no dosimeters file was given)")
                                                : "those of " + options.dosimetersSource) +
              ".");
    std::vector<std::string> heads = {"Figure"};
    for (std::size_t i = 0; i < test.dosimeters.size(); ++i)
        heads.push_back(std::to_string(i + 1) + ": " + test.dosimeters[i].Rule().name);
    Table dose(heads);
    // The figures come one dosimeter at a time, but the table is written one figure per row, so
    // the cells are gathered by row name first. Each dosimeter adds one cell to each row, which
    // keeps the cells in line with the headings.
    std::map<std::string, std::vector<std::string>> rows;
    // Sets the order of the rows, which the map would give by the alphabet. Each name must equal a
    // key filled below to the letter: an unknown name gives a row without cells, and a key missing
    // from this list is not shown.
    const char* const order[] = {"Criterion",
                                 "Threshold",
                                 "Exchange rate",
                                 "Level",
                                 "Criterion time",
                                 "Upper level",
                                 "Dose",
                                 "Projected dose",
                                 "Lavg",
                                 "TWA",
                                 "LEX,8h",
                                 "Exposure",
                                 "Time above the upper level",
                                 "Peaks above 135 dB",
                                 "Peaks above 137 dB",
                                 "Peaks above 140 dB"};
    for (const CDosimeter& d : test.dosimeters) {
        const DosimeterRule& r = d.Rule();
        const CDosimeter::Figures g = d.Read();
        rows["Criterion"].push_back(Db(r.criterion));
        rows["Threshold"].push_back(r.threshold ? Db(*r.threshold) : std::string("none"));
        rows["Exchange rate"].push_back(std::to_string(r.exchangeRate) + " dB");
        rows["Level"].push_back(r.weighting == DosimeterRule::Weighting::leq        ? "LAeq of each interval"
                                    : r.weighting == DosimeterRule::Weighting::fast ? "LAF"
                                                                                    : "LAS");
        rows["Criterion time"].push_back(Fixed(r.hours, 1) + " h");
        rows["Upper level"].push_back(Db(r.upperLevel));
        rows["Dose"].push_back(Fixed(g.dose, 2) + " %");
        rows["Projected dose"].push_back(Fixed(g.projectedDose, 2) + " %");
        rows["Lavg"].push_back(Db(g.Lavg));
        rows["TWA"].push_back(Db(g.TWA));
        rows["LEX,8h"].push_back(Db(g.LEX8h));
        rows["Exposure"].push_back(Fixed(g.exposurePa2h, 4) + " Pa\u00B2h");
        rows["Time above the upper level"].push_back(Elapsed(g.ULTSeconds));
        // These keys are made from kPeakLevels and must come out the same as the last three names
        // in order. If a level changes, its name there must change as well.
        for (int k = 0; k < 3; ++k)
            rows[std::string("Peaks above ") + Fixed(CDosimeter::kPeakLevels[k], 0) + " dB"].push_back(
                std::to_string(g.peaks[k]));
    }
    for (const char* name : order)
        dose.Headed(name, rows[name]);
    t += dose.Done() + "</section>";

    t += Open(id + "-events", "Events", 3);
    if (events.empty()) {
        t += Note("No events.");
    } else {
        Table table({"Event", "Trigger", "Detail", "Start", "Clock", "Duration", "Maximum", "LAeq", "Clip"});
        for (const MeasurementEvent& e : events)
            table.Row({std::to_string(e.number), e.trigger, e.detail, Elapsed(e.start_s), ClockText(clock, e.start_s),
                       Elapsed(e.duration_s), Db(e.maximum), Db(e.LAeq),
                       e.clip.empty() ? std::string("none kept") : e.clip},
                      {1, 2, 4, 8});
        t += table.Done();
    }
    t += "</section>";

    t += Open(id + "-markers", "Markers", 3);
    if (test.markers.empty()) {
        t += Note("No markers.");
    } else {
        Table table({"Marker", "Time", "Clock"});
        for (const MeasurementFile::Marker& m : test.markers)
            table.Row(
                {std::to_string(m.number), Elapsed(m.afterIntervals * 0.1), ClockText(clock, m.afterIntervals * 0.1)},
                {2});
        t += table.Done();
    }
    t += "</section>";

    t += Open(id + "-excluded", "Excluded spans", 3);
    if (ownSpans.empty()) {
        t += Note("No spans are excluded.");
    } else {
        Table table({"From", "To", "Duration", "Intervals left out", "Reason"});
        // The index joins each span to its count in leftOut, which has the same length and order.
        for (std::size_t k = 0; k < ownSpans.size(); ++k) {
            const ExcludedSpan& s = ownSpans[k];
            // The duration is that of the span as it was set, while the count covers intervals
            // that came in: a span that reaches past the end of the test leaves out fewer than its
            // length suggests.
            table.Row({Elapsed(s.from_s), Elapsed(s.to_s), Elapsed(s.to_s - s.from_s), std::to_string(test.leftOut[k]),
                       s.reason},
                      {4});
        }
        t += table.Done();
    }
    t += "</section>";
    return t + "</section>";
}

}  // namespace

// Puts the meter's own rule first and then the chosen rules, or the defaults if none were chosen.
// Two chosen rules so give three dosimeters, which the report numbers 1 to 3.
std::vector<DosimeterRule> ReportOptions::ReportDosimeters(const std::vector<DosimeterRule>& chosen)
{
    // The fields not set here, such as the criterion and the threshold, keep the values a new
    // DosimeterRule has.
    DosimeterRule own;
    own.name = "meter";
    own.exchangeRate = 5;
    own.weighting = DosimeterRule::Weighting::leq;
    std::vector<DosimeterRule> rules = {own};
    const std::vector<DosimeterRule> others = chosen.empty() ? dosimeterfile::Defaults() : chosen;
    rules.insert(rules.end(), others.begin(), others.end());
    return rules;
}

MeasurementReport::MeasurementReport(MeasurementSidecarData sidecar, ReportOptions options)
    : m_sidecar(std::move(sidecar)), m_options(std::move(options))
{
}

// Defined here, where Test is a complete type: the tests are held by unique_ptr, which cannot
// delete a type that is only declared.
MeasurementReport::~MeasurementReport() = default;

// Items must come in the order of the file, since an interval or a marker is given to the test
// opened last. The sidecar's spans are applied as each interval comes, so they have to be complete
// from the start.
void MeasurementReport::Add(const MeasurementItemReader::Item& item)
{
    switch (item.kind) {
    case MeasurementItemReader::Kind::StartOfTest:
        m_tests.push_back(std::make_unique<Test>(item.number, item.job, item.area, m_sidecar, m_options));
        break;
    case MeasurementItemReader::Kind::Interval:
        // Intervals taken after a Save As may precede any test item.
        if (m_tests.empty())
            m_tests.push_back(std::make_unique<Test>(0, "", "", m_sidecar, m_options));
        m_tests.back()->Add(item.record);
        break;
    case MeasurementItemReader::Kind::Marker:
        // Before the first test a marker has no time and is only counted. Later its place is the
        // number of intervals added so far: after 40 intervals it gets 40 and is shown at 4.0 s.
        if (m_tests.empty())
            ++m_fileMarkers;
        else
            m_tests.back()->markers.push_back({item.marker, static_cast<int>(m_tests.back()->intervals), item.offset});
        break;
    case MeasurementItemReader::Kind::EndItem:
        // Without this item the page carries a note that the file may be cut short or still being
        // written.
        m_ended = true;
        break;
    }
}

std::string MeasurementReport::Page()
{
    const std::string title = "Report of " + (m_options.name.empty() ? std::string("a measurement") : m_options.name);
    std::string t = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                    "<meta name=\"generator\" content=\"TVK-7 for Linux\"><title>" +
        Html(title) + "</title><style>" + kStyle + "</style></head><body><header><h1>" + Html(title) +
        "</h1></header><main>";
    t += Overview(m_tests, m_ended, m_fileMarkers, m_sidecar, m_options);
    t += Checks(m_sidecar.checks);
    t += Settings(m_options);
    std::map<std::int32_t, int> seen;
    for (const auto& test : m_tests) {
        // A number written twice in one file still gives each its own id.
        const int repeat = seen[test->number]++;
        // The first test 3 gets the id test-3, a second one test-3-2 and a third test-3-3.
        const std::string id =
            "test-" + std::to_string(test->number) + (repeat ? "-" + std::to_string(repeat + 1) : std::string());
        t += TestSection(*test, id, m_sidecar, m_options);
    }
    t += "</main><footer>";
    t += Html("Levels in dB re 20 \u00B5Pa, from the file's stored 100 ms intervals. Made by TVK-7 for Linux.");
    return t + "</footer></body></html>\n";
}

std::string MeasurementReportHtml(const MeasurementFile& file, const MeasurementSidecarData& sidecar,
                                  const ReportOptions& options)
{
    MeasurementReport report(sidecar, options);
    MeasurementItemReader::Item item;
    item.kind = MeasurementItemReader::Kind::Marker;
    // These go in before any test is opened, so that Add counts them as markers of the file. Sent
    // after a start item they would be taken for markers of that test.
    for (const MeasurementFile::Marker& m : file.markers) {
        item.marker = static_cast<std::uint8_t>(m.number);
        report.Add(item);
    }
    for (const MeasurementFile::Test& test : file.tests) {
        item.kind = MeasurementItemReader::Kind::StartOfTest;
        item.number = test.number;
        item.job = test.job;
        item.area = test.area;
        report.Add(item);
        std::size_t marker = 0;
        for (std::size_t i = 0; i <= test.intervals.size(); ++i) {
            // Set again at each step, because the same item was turned into an interval at the end
            // of the step before.
            item.kind = MeasurementItemReader::Kind::Marker;
            // Markers go in ahead of interval i, when Add has counted i intervals, so a marker
            // stored with 2 gets 2 again. The outer loop runs one step past the last interval to
            // let through the markers set after it.
            for (; marker < test.markers.size() && test.markers[marker].afterIntervals <= static_cast<int>(i);
                 ++marker) {
                item.marker = static_cast<std::uint8_t>(test.markers[marker].number);
                report.Add(item);
            }
            if (i == test.intervals.size())
                break;
            item.kind = MeasurementItemReader::Kind::Interval;
            item.record = test.intervals[i];
            report.Add(item);
        }
    }
    if (file.ended) {
        item.kind = MeasurementItemReader::Kind::EndItem;
        report.Add(item);
    }
    return report.Page();
}

}  // namespace formats
