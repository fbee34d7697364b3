#pragma once

#include "analysis/ExcludedSpans.h"
#include "analysis/IntervalFigures.h"

#include <cstdint>
#include <optional>
#include <vector>

// The figures of each period of a test (1, 5, 15, 60 minutes or any
// length), aligned to the clock: a test started at 10:07:30 with 15-minute
// periods has 10:07:30-10:15 first, then 10:15-10:30 and so on. Without a
// clock the periods start at the test's start. Excluded intervals are left
// out of every figure and out of the period's covered time.
struct PeriodFigures {
    double start_s = 0;  // from the test's start: the first starts at 0 wherever the clock is
    double end_s = 0;
    IntervalFigureValues figures;  // figures.covered_s: the time counted
};

class CPeriodicLeq {
public:
    // startClock_s: the test start's time of day in local seconds (or any
    // clock reading whose multiples of period_s are the boundaries), taken
    // to the nearest interval; nothing to align to the test's start.
    // period_s is taken to whole intervals (at least one).
    CPeriodicLeq(double period_s, std::optional<double> startClock_s, ExcludedSpans excluded);
    // The test's intervals in order, from interval 0.
    void Add(const IntervalRecord& r);
    // Every period the test reached, the last one cut at the test's end;
    // a period without a counted interval is listed with covered_s 0.
    std::vector<PeriodFigures> Finish();

    // "15m", "1h", "90s", "2.5m", "900" (seconds); nothing with the reason
    // for a length that is not a positive whole number of intervals.
    static std::optional<double> ParseLength(const std::string& text, std::string& error);

private:
    std::int64_t m_period;  // intervals
    std::int64_t m_offset;  // intervals from the first boundary at or before the start to the start
    ExcludedSpans m_excluded;
    std::int64_t m_next = 0;  // index of the next interval
    std::vector<PeriodFigures> m_done;
    CIntervalFigures m_current;
    std::int64_t m_currentPeriod = -1;

    void Close(std::int64_t endInterval);
};
