/*
 * Accumulates running energy sums, extremes and a level histogram from interval records, without
 * keeping the records themselves. Add updates all of them together, and Read derives the figures
 * from that state without changing it, so it can be called at any point between additions.
 */
#include "analysis/IntervalFigures.h"

#include "analysis/Chunk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

double Energy(float level) { return std::pow(10.0, static_cast<double>(level) / 10.0); }

// Averages energy, not decibels: 60 and 70 dB give 5,500,000, or about 67.4 dB rather than 65. The
// zero count is caught first because there is nothing to divide by.
double EnergyMean(double energy, std::int64_t count)
{
    if (count == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return 10.0 * std::log10(energy / static_cast<double>(count));
}

}  // namespace

CIntervalFigures::CIntervalFigures() { Clear(); }

void CIntervalFigures::Clear()
{
    m_intervals = 0;
    m_energyA = m_energyC = m_energyZ = 0;
    std::fill(std::begin(m_bandEnergy), std::end(m_bandEnergy), 0.0);
    // Starting from the opposite infinities lets the first interval replace each extreme without a
    // special case.
    m_LAFmax = -std::numeric_limits<float>::infinity();
    m_LAFmin = std::numeric_limits<float>::infinity();
    m_LCpeak = -std::numeric_limits<float>::infinity();
    // The meter's own floor, so that Ln reads as the meter's Ln page.
    m_histogram.ResetBase(kHistogramBase);
}

void CIntervalFigures::Add(const IntervalRecord& r)
{
    ++m_intervals;
    m_energyA += Energy(r.levelA.eqs);
    m_energyC += Energy(r.levelC.eqs);
    m_energyZ += Energy(r.levelZ.eqs);
    for (int k = 0; k < kBandCount; ++k)
        m_bandEnergy[k] += Energy(r.bandEqs[k]);
    m_LAFmax = std::max(m_LAFmax, r.levelA.F);
    m_LAFmin = std::min(m_LAFmin, r.levelA.F);
    m_LCpeak = std::max(m_LCpeak, r.levelC.pks);
    // The histogram takes the same interval Leq that feeds m_energyA, not the Fast level used for
    // the extremes.
    m_histogram.Add(r.levelA.eqs);
}

float CIntervalFigures::Percentile(float n) const { return m_intervals == 0 ? kNaN : m_histogram.Percentile(n); }

IntervalFigureValues CIntervalFigures::Read() const
{
    IntervalFigureValues v;
    v.intervals = m_intervals;
    v.covered_s = static_cast<double>(m_intervals) / 10.0;
    v.LAeq = EnergyMean(m_energyA, m_intervals);
    v.LCeq = EnergyMean(m_energyC, m_intervals);
    v.LZeq = EnergyMean(m_energyZ, m_intervals);
    for (int k = 0; k < kBandCount; ++k)
        v.bandEq[k] = EnergyMean(m_bandEnergy[k], m_intervals);
    // Keeps the starting infinities from being returned as levels.
    const bool none = m_intervals == 0;
    v.LAFmax = none ? kNaN : m_LAFmax;
    v.LAFmin = none ? kNaN : m_LAFmin;
    v.LCpeak = none ? kNaN : m_LCpeak;
    v.L10 = Percentile(10.0f);
    v.L50 = Percentile(50.0f);
    v.L90 = Percentile(90.0f);
    return v;
}
