/*
 * Cuts a stream of intervals, ten to the second, into clock-aligned periods with one set of
 * figures each. The constructor turns the length and the start clock into whole interval counts;
 * Add then finds an interval's period by integer division and closes the open one when that number
 * changes. Finish closes the last period and hands the list over, so it belongs after the last
 * Add. ParseLength stands apart and turns a typed length into seconds.
 */
#include "analysis/PeriodicLeq.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kIntervalsPerSecond = 10.0;
// About three years: longer than any test, short of overflowing the count.
constexpr double kLongestIntervals = 1e9;

double Seconds(std::int64_t intervals) { return static_cast<double>(intervals) / kIntervalsPerSecond; }

}  // namespace

// The length is held to at least one interval because Add divides by it; one that is not finite
// becomes a single interval, as llround has no defined result for it.
CPeriodicLeq::CPeriodicLeq(double period_s, std::optional<double> startClock_s, ExcludedSpans excluded)
    : m_period(std::llround(std::isfinite(period_s) ? std::clamp(period_s * kIntervalsPerSecond, 1.0, kLongestIntervals)
                                                    : 1.0)),
      m_offset(0),
      m_excluded(std::move(excluded))
{
    if (startClock_s && std::isfinite(*startClock_s)) {
        const std::int64_t clock = std::llround(*startClock_s * kIntervalsPerSecond);
        // The second remainder keeps the offset in 0 to m_period - 1 for a negative clock too. A
        // start at 10:07:30 is interval 364500 of the day; with 15-minute periods of 9000 the
        // offset is 4500, so the first period ends after 4500 intervals, at 10:15.
        m_offset = ((clock % m_period) + m_period) % m_period;
    }
}

void CPeriodicLeq::Add(const IntervalRecord& r)
{
    const std::int64_t i = m_next++;
    const std::int64_t period = (m_offset + i) / m_period;
    if (period != m_currentPeriod) {
        // -1 means that no period is open yet, so the first interval closes nothing.
        if (m_currentPeriod >= 0)
            Close(i);
        m_currentPeriod = period;
    }
    // Asked after the period change, so excluded intervals still open and close periods and a
    // fully excluded one is listed.
    if (!m_excluded.Excludes(i))
        m_current.Add(r);
}

void CPeriodicLeq::Close(std::int64_t endInterval)
{
    PeriodFigures p;
    // The first boundary may lie before the start: 0 · 9000 - 4500 is held at 0, while the next
    // period starts at 4500 intervals, 450 s.
    p.start_s = Seconds(std::max<std::int64_t>(0, m_currentPeriod * m_period - m_offset));
    p.end_s = Seconds(endInterval);
    p.figures = m_current.Read();
    m_done.push_back(p);
    m_current.Clear();
}

std::vector<PeriodFigures> CPeriodicLeq::Finish()
{
    if (m_currentPeriod >= 0)
        Close(m_next);
    m_currentPeriod = -1;
    std::vector<PeriodFigures> done;
    done.swap(m_done);
    return done;
}

std::optional<double> CPeriodicLeq::ParseLength(const std::string& text, std::string& error)
{
    double unit = 1;
    std::string number = text;
    if (!number.empty()) {
        switch (number.back()) {
        case 's':
            unit = 1;
            number.pop_back();
            break;
        case 'm':
            unit = 60;
            number.pop_back();
            break;
        case 'h':
            unit = 3600;
            number.pop_back();
            break;
        default:
            break;
        }
    }
    // Only digits and one inner point pass, since from_chars alone would also take "1e3", "-1" or
    // "inf".
    bool plain = !number.empty() && number.front() != '.' && number.back() != '.' &&
        std::count(number.begin(), number.end(), '.') <= 1 &&
        std::all_of(number.begin(), number.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    double value = 0;
    if (plain) {
        const char* end = number.data() + number.size();
        auto [ptr, ec] = std::from_chars(number.data(), end, value);
        plain = ec == std::errc() && ptr == end && std::isfinite(value);
    }
    if (!plain) {
        error = "\"" + text + "\" is not a length such as 15m, 1h, 90s or 900";
        return std::nullopt;
    }
    const double intervals = value * unit * kIntervalsPerSecond;
    const double whole = std::round(intervals);
    // The slack absorbs binary rounding of decimal input and grows with the length. "2.5m" is 1500
    // intervals and passes; "0.25s" is 2.5 and is refused.
    if (whole < 1 || std::fabs(intervals - whole) > 1e-6 * std::max(1.0, whole)) {
        error = "the length \"" + text + "\" is not a whole number of 0.1 s intervals";
        return std::nullopt;
    }
    if (whole > kLongestIntervals) {
        error = "the length \"" + text + "\" is longer than any test";
        return std::nullopt;
    }
    return whole / kIntervalsPerSecond;
}
