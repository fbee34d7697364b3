#pragma once

#include "analysis/DosimeterRule.h"

#include <cstdint>

struct IntervalRecord;

// One dosimeter over a run's 100 ms intervals: the dose its rule gives and
// the figures of occupational exposure beside it. It reads only what an
// interval's stored record holds, so that a measurement file gives back
// the figures its run showed.
class CDosimeter {
public:
    static constexpr double kIntervalHours = 0.1 / 3600.0;
    static constexpr double kPeakLevels[3] = {135.0, 137.0, 140.0};

    struct Figures {
        double hours = 0;            // the run's duration
        double dose = 0;             // percent of the criterion time at the criterion
        double projectedDose = 0;    // percent, the run's rate kept up for the criterion time
        double Lavg = 0;             // dB, the average level by the rule over the run; NaN with nothing counted
        double TWA = 0;              // dB, the same energy spread over 8 hours; NaN with nothing counted
        double LEX8h = 0;            // dB, the 3 dB rules' daily exposure level; NaN for other rules
        double exposurePa2h = 0;     // the run's A-weighted sound exposure, re (20 µPa)²
        double ULTSeconds = 0;       // time the rule's level was above its upper level
        std::int64_t peaks[3] = {};  // intervals whose C-weighted peak passed each of kPeakLevels
    };

    explicit CDosimeter(const DosimeterRule& rule);

    const DosimeterRule& Rule() const { return m_rule; }
    // The rule's level of one interval: its A-weighted Slow or Fast level
    // at the interval's end, or its Leq.
    double LevelOf(const IntervalRecord& r) const;
    void Add(const IntervalRecord& r);
    void Clear();
    std::int64_t Intervals() const { return m_intervals; }
    Figures Read() const;

private:
    DosimeterRule m_rule;
    std::int64_t m_intervals = 0;
    // Sum over counted intervals of 2^((L - criterion) / rate): each is the
    // interval's share of a dose, in intervals at the criterion.
    double m_doseSum = 0;
    double m_energySum = 0;    // of 10^(L/10) over counted intervals
    double m_exposureSum = 0;  // of 10^(LAeq/10) over every interval
    std::int64_t m_upperIntervals = 0;
    std::int64_t m_peaks[3] = {};
};
