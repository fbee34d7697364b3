/*
 * Gathers one test's figures from a stream of intervals and writes them as JSON or as text lines.
 * Add feeds each interval to the totals over everything, to the kept totals if no excluded span
 * covers it, and to the periodic table when there is one. Finish has to follow the last Add,
 * because only it fills the table that PeriodsText reads. The other outputs read the running
 * totals directly.
 */
#include "formats/SurveyFigures.h"

#include "formats/JsonWriter.h"
#include "formats/SurveyFormats.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// A level or a figure with a fixed number of decimals; "-" for none, and
// never -0.
std::string Fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);
    return s;
}

// Up to ten significant digits without trailing zeros, so 60 stays "60" and 25.5 stays "25.5".
std::string Seconds(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A line of a table without the blanks its empty last cells leave.
std::string TrimmedLine(std::string line)
{
    // On a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased and just the line end is left.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

// "17:45:00": the time of day of a clock reading in seconds.
std::string TimeOfDay(double clock_s)
{
    auto s = static_cast<std::int64_t>(std::llround(clock_s));
    // The second modulo is for readings before midnight: % keeps the sign, so -1 stays -1, then
    // becomes 86399 and reads "23:59:59".
    s = ((s % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return buf;
}

void DosimeterFigures(formats::JsonWriter& j, const CDosimeter& d)
{
    // Read once, so every member written below comes from the same set of figures.
    const CDosimeter::Figures f = d.Read();
    j.BeginObject().Member("duration_h", f.hours).Member("dose", f.dose).Member("projectedDose", f.projectedDose);
    j.Member("Lavg", f.Lavg).Member("TWA", f.TWA).Member("LEX8h", f.LEX8h);
    j.Member("exposure_Pa2h", f.exposurePa2h).Member("ULT_s", f.ULTSeconds);
    j.Member("peaks135", f.peaks[0]).Member("peaks137", f.peaks[1]).Member("peaks140", f.peaks[2]);
    j.EndObject();
}

}  // namespace

// Both dosimeter lists are built from the same rules in the same order. The writers below rely on
// this: index i is the same rule in either list, and only the intervals fed to it differ.
SurveyFigures::SurveyFigures(ExcludedSpans excluded, const std::vector<DosimeterRule>& dosimeters,
                             std::optional<Periods> periods)
    : m_excluded(std::move(excluded)),
      m_periods(periods),
      m_allDosimeters(dosimeters.begin(), dosimeters.end()),
      m_keptDosimeters(dosimeters.begin(), dosimeters.end())
{
    // Takes the spans from m_excluded, since the parameter has been moved from by now.
    if (m_periods)
        m_periodic.emplace(m_periods->seconds, m_periods->startClock_s, m_excluded);
}

void SurveyFigures::Add(const IntervalRecord& r)
{
    // m_next is the index of the interval within the test, and the spans are asked by that index.
    // It has to advance on every call, excluded or not; an interval left out by the caller would
    // shift the spans against all that follow.
    const bool kept = !m_excluded.Excludes(m_next++);
    m_all.Add(r);
    for (CDosimeter& d : m_allDosimeters)
        d.Add(r);
    if (kept) {
        m_kept.Add(r);
        for (CDosimeter& d : m_keptDosimeters)
            d.Add(r);
    }
    // Excluded intervals are passed on as well, because the periodic table was given the spans
    // itself at construction.
    if (m_periodic)
        m_periodic->Add(r);
}

void SurveyFigures::Finish()
{
    // The flag keeps a second call from closing the periods again and overwriting the table with
    // that result.
    if (m_periodic && !m_finished)
        m_table = m_periodic->Finish();
    m_finished = true;
}

void SurveyFigures::WriteFigures(formats::JsonWriter& j) const
{
    j.BeginObject().Key("all");
    // The qualification is needed: inside this class the plain name finds the member function,
    // which hides the one in the namespace.
    formats::WriteFigures(j, All());
    j.Key("kept");
    formats::WriteFigures(j, Kept());
    j.Key("dosimeters").BeginArray();
    // Pairs the two lists by index, under the name of the rule they share.
    for (std::size_t i = 0; i < m_allDosimeters.size(); ++i) {
        j.BeginObject().Member("name", m_allDosimeters[i].Rule().name).Key("all");
        DosimeterFigures(j, m_allDosimeters[i]);
        j.Key("kept");
        DosimeterFigures(j, m_keptDosimeters[i]);
        j.EndObject();
    }
    j.EndArray().Key("excluded").BeginArray();
    for (const ExcludedSpan& s : m_excluded.Spans())
        j.BeginObject().Member("from_s", s.from_s).Member("to_s", s.to_s).Member("reason", s.reason).EndObject();
    j.EndArray().EndObject();
}

std::string SurveyFigures::FiguresText() const
{
    std::string t;
    auto row = [&t](const std::string& name, const std::string& all, const std::string& kept, const char* unit) {
        char buf[160];
        // The column widths are shared by the heading row and the figures, so a change here moves
        // them all together. An empty unit leaves a blank at the end, which TrimmedLine takes off.
        std::snprintf(buf, sizeof buf, "  %-16s %12s %12s %s", name.c_str(), all.c_str(), kept.c_str(), unit);
        t += TrimmedLine(buf);
    };
    const IntervalFigureValues all = All(), kept = Kept();
    if (m_excluded.Empty())
        t += "  Excluded       none\n";
    // Only the first span carries the label; later ones are indented to the same column. A span
    // from 10 to 25.5 with the reason "rain" gives "10-25.5 s (rain)".
    for (std::size_t i = 0; i < m_excluded.Spans().size(); ++i) {
        const ExcludedSpan& s = m_excluded.Spans()[i];
        t += std::string(i == 0 ? "  Excluded       " : "                 ") + Seconds(s.from_s) + "-" +
            Seconds(s.to_s) + " s" + (s.reason.empty() ? "" : " (" + s.reason + ")") + "\n";
    }
    t += "  Kept           " + Fixed(kept.covered_s, 1) + " of " + Fixed(all.covered_s, 1) + " s (" +
        std::to_string(kept.intervals) + " of " + std::to_string(all.intervals) + " intervals)\n";
    row("", "all", "kept", "");
    // Lambdas without captures convert to plain function pointers, and the casts give them one
    // return type, so a single loop can print every level. The rows appear in the order of this
    // table.
    const std::pair<const char*, double (*)(const IntervalFigureValues&)> levels[] = {
        {"LAeq", [](const IntervalFigureValues& f) { return f.LAeq; }},
        {"LAFmax", [](const IntervalFigureValues& f) { return static_cast<double>(f.LAFmax); }},
        {"LAFmin", [](const IntervalFigureValues& f) { return static_cast<double>(f.LAFmin); }},
        {"LCpeak", [](const IntervalFigureValues& f) { return static_cast<double>(f.LCpeak); }},
        {"L10", [](const IntervalFigureValues& f) { return static_cast<double>(f.L10); }},
        {"L50", [](const IntervalFigureValues& f) { return static_cast<double>(f.L50); }},
        {"L90", [](const IntervalFigureValues& f) { return static_cast<double>(f.L90); }},
    };
    for (const auto& [name, of] : levels)
        row(name, Fixed(of(all), 1), Fixed(of(kept), 1), "dB");
    for (std::size_t i = 0; i < m_allDosimeters.size(); ++i) {
        const CDosimeter::Figures a = m_allDosimeters[i].Read(), k = m_keptDosimeters[i].Read();
        t += "  Dosimeter " + std::to_string(i + 1) + "    " + m_allDosimeters[i].Rule().name + "\n";
        row("  dose", Fixed(a.dose, 4), Fixed(k.dose, 4), "%");
        row("  projected dose", Fixed(a.projectedDose, 2), Fixed(k.projectedDose, 2), "%");
        row("  Lavg", Fixed(a.Lavg, 2), Fixed(k.Lavg, 2), "dB");
        row("  TWA", Fixed(a.TWA, 2), Fixed(k.TWA, 2), "dB (8 h)");
        // LEX,8h is an equal-energy level, which matches an exchange rate of 3 dB, so other rules
        // get no such row here. WriteFigures gives the member for every rule.
        if (m_allDosimeters[i].Rule().exchangeRate == 3)
            row("  LEX,8h", Fixed(a.LEX8h, 2), Fixed(k.LEX8h, 2), "dB");
    }
    return t;
}

std::string SurveyFigures::PeriodsText() const
{
    if (!m_periods)
        return "";
    // With a clock the first column is 17 wide, the length of "17:45:00-17:46:00". Without one its
    // width is 0 and its text empty, so the lines start with the seconds.
    const bool clock = m_periods->startClock_s.has_value();
    std::string t = "  Periods of " + Seconds(m_periods->seconds) + " s" +
        (clock ? ", aligned to the clock" : ", from the start") + "\n";
    // The clock's column only when there is a clock.
    auto row = [&t, clock](const std::string& when, const std::string* values) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "  %-*s %9s %9s %9s %7s %7s %7s %7s %7s %7s", clock ? 17 : 0, when.c_str(),
                      values[0].c_str(), values[1].c_str(), values[2].c_str(), values[3].c_str(), values[4].c_str(),
                      values[5].c_str(), values[6].c_str(), values[7].c_str(), values[8].c_str());
        t += TrimmedLine(buf);
    };
    // These headings and the values in the loop must keep the same order and count, since row
    // takes nine cells by position and cannot check them.
    const std::string head[] = {"start_s", "end_s", "covered_s", "LAeq", "LAFmax", "LAFmin", "L10", "L50", "L90"};
    row(clock ? "clock" : "", head);
    for (const PeriodFigures& p : m_table) {
        const IntervalFigureValues& f = p.figures;
        const std::string values[] = {Fixed(p.start_s, 1), Fixed(p.end_s, 1),  Fixed(f.covered_s, 1),
                                      Fixed(f.LAeq, 1),    Fixed(f.LAFmax, 1), Fixed(f.LAFmin, 1),
                                      Fixed(f.L10, 1),     Fixed(f.L50, 1),    Fixed(f.L90, 1)};
        // Periods are kept in seconds from the start, so the clock reading at the start is added.
        // With a start at 63900 s, a period from 0 to 60 reads "17:45:00-17:46:00"; one that
        // crosses midnight wraps in TimeOfDay.
        const std::string when = clock
            ? TimeOfDay(*m_periods->startClock_s + p.start_s) + "-" + TimeOfDay(*m_periods->startClock_s + p.end_s)
            : "";
        row(when, values);
    }
    // Reached before Finish too, as the table is still empty then.
    if (m_table.empty())
        t += "  (no intervals)\n";
    return t;
}
