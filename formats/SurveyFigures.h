#pragma once

#include "analysis/Dosimeter.h"
#include "analysis/ExcludedSpans.h"
#include "analysis/IntervalFigures.h"
#include "analysis/PeriodicLeq.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace formats {
class JsonWriter;
}  // namespace formats

// The figures of one test of a measurement file, or of one recording, made
// from its 100 ms intervals with and without its excluded spans: the
// levels, every dosimeter's figures both ways and, with a period, the
// periodic table. tvkdump and tvk7-analyze both make theirs here, so that
// a recording and the measurement file written from it give the same
// numbers.
class SurveyFigures {
public:
    struct Periods {
        double seconds = 0;
        // The start's local time of day in seconds; nothing aligns the
        // periods to the start.
        std::optional<double> startClock_s;
    };

    SurveyFigures(ExcludedSpans excluded, const std::vector<DosimeterRule>& dosimeters, std::optional<Periods> periods);

    // The intervals in order, from the first.
    void Add(const IntervalRecord& r);
    // After the last interval: closes the last period (again, nothing).
    void Finish();

    const ExcludedSpans& Excluded() const { return m_excluded; }
    IntervalFigureValues All() const { return m_all.Read(); }
    IntervalFigureValues Kept() const { return m_kept.Read(); }
    const std::vector<CDosimeter>& AllDosimeters() const { return m_allDosimeters; }
    const std::vector<CDosimeter>& KeptDosimeters() const { return m_keptDosimeters; }
    bool HasPeriods() const { return m_periods.has_value(); }
    const std::vector<PeriodFigures>& PeriodTable() const { return m_table; }

    // {"all":FIGURES,"kept":FIGURES,"dosimeters":[{"name","all","kept"}...],
    // "excluded":[{"from_s","to_s","reason"}...]} as the value of the
    // current key.
    void WriteFigures(formats::JsonWriter& json) const;
    // The figures' lines of a listing or a summary, two-space indented.
    std::string FiguresText() const;
    // The periodic table's lines, two-space indented; "" without periods.
    std::string PeriodsText() const;

private:
    ExcludedSpans m_excluded;
    std::optional<Periods> m_periods;
    std::optional<CPeriodicLeq> m_periodic;
    std::int64_t m_next = 0;
    CIntervalFigures m_all, m_kept;
    std::vector<CDosimeter> m_allDosimeters, m_keptDosimeters;
    std::vector<PeriodFigures> m_table;
    bool m_finished = false;
};
