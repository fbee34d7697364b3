#pragma once

#include "analysis/IntervalRecord.h"
#include "analysis/LevelHistogram.h"

#include <cstdint>

// The figures of a run, a period or a span, made from the stored form of
// its 100 ms intervals alone, so that a measurement file and the run that
// wrote it give the same numbers: LAeq the energy mean of the intervals'
// A-weighted Leq, LAFmax and LAFmin the extremes of their Fast level at
// the interval's end, LCpeak the largest C-weighted peak within one, Ln
// from the distribution of the intervals' A-weighted Leq (as the meter's
// own Ln), the band Leq the energy mean of the intervals' band Leq.
struct IntervalFigureValues {
    std::int64_t intervals = 0;
    double covered_s = 0;  // intervals · 0.1
    // NaN while no interval was added.
    double LAeq, LCeq, LZeq;
    float LAFmax, LAFmin, LCpeak;
    float L10, L50, L90;
    double bandEq[kBandCount];
};

class CIntervalFigures {
public:
    CIntervalFigures();
    void Add(const IntervalRecord& r);
    void Clear();
    std::int64_t Intervals() const { return m_intervals; }
    // The level exceeded during n % of the added intervals; NaN with none.
    float Percentile(float n) const;
    IntervalFigureValues Read() const;

private:
    std::int64_t m_intervals = 0;
    double m_energyA = 0, m_energyC = 0, m_energyZ = 0;
    double m_bandEnergy[kBandCount] = {};
    float m_LAFmax, m_LAFmin, m_LCpeak;
    CLevelHistogram m_histogram;
};
