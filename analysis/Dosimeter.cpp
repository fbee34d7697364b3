/*
 * Gathers 100 ms intervals into running sums and turns them into exposure figures on request. Add
 * lets the threshold decide only what enters the dose and energy sums; sound exposure, time above
 * the upper level and peaks look at every interval. Read changes nothing, so it may be called at
 * any point of a run.
 */
#include "analysis/Dosimeter.h"

#include "analysis/IntervalRecord.h"

#include <cmath>
#include <limits>

namespace {

// The reference sound pressure, 20 µPa, squared, Pa².
constexpr double kReferencePa2 = 20e-6 * 20e-6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

CDosimeter::CDosimeter(const DosimeterRule& rule) : m_rule(rule) {}

double CDosimeter::LevelOf(const IntervalRecord& r) const
{
    switch (m_rule.weighting) {
    case DosimeterRule::Weighting::fast:
        return r.levelA.F;
    case DosimeterRule::Weighting::leq:
        return r.levelA.eqs;
    case DosimeterRule::Weighting::slow:
        break;
    }
    return r.levelA.S;
}

void CDosimeter::Add(const IntervalRecord& r)
{
    ++m_intervals;
    const double level = LevelOf(r);
    if (!m_rule.threshold || level >= *m_rule.threshold) {
        // With criterion 90 and exchange rate 5, an interval at 95 dB adds 2. Four hours of them,
        // 144 000 intervals, sum to 288 000, which is a 100 % dose for 8 hours.
        m_doseSum += std::exp2((level - m_rule.criterion) / m_rule.exchangeRate);
        m_energySum += std::pow(10.0, level / 10.0);
    }
    m_exposureSum += std::pow(10.0, static_cast<double>(r.levelA.eqs) / 10.0);
    if (level > m_rule.upperLevel)
        ++m_upperIntervals;
    for (int k = 0; k < 3; ++k)
        if (r.levelC.pks > kPeakLevels[k])
            ++m_peaks[k];
}

void CDosimeter::Clear() { *this = CDosimeter(m_rule); }

CDosimeter::Figures CDosimeter::Read() const
{
    Figures f;
    const double n = static_cast<double>(m_intervals);
    f.hours = n * kIntervalHours;
    // The criterion time in intervals: 8 hours is 288 000 of them exactly.
    const double criterionIntervals = m_rule.hours * 36000.0;
    f.dose = 100.0 * m_doseSum / criterionIntervals;
    f.projectedDose = m_intervals > 0 ? 100.0 * m_doseSum / n : 0.0;
    const double q = m_rule.exchangeRate;
    // Guards the logarithms below against a sum of zero, and the division by n against an empty
    // run.
    const bool counted = m_doseSum > 0;
    f.Lavg = counted ? m_rule.criterion + q * std::log2(m_doseSum / n) : kNaN;
    f.TWA = counted ? m_rule.criterion + q * std::log2(m_doseSum / 288000.0) : kNaN;
    if (m_rule.exchangeRate != 3)
        f.LEX8h = kNaN;
    else
        f.LEX8h = m_energySum > 0 ? 10.0 * std::log10(m_energySum / 288000.0) : kNaN;
    f.exposurePa2h = kReferencePa2 * m_exposureSum * kIntervalHours;
    f.ULTSeconds = static_cast<double>(m_upperIntervals) * 0.1;
    for (int k = 0; k < 3; ++k)
        f.peaks[k] = m_peaks[k];
    return f;
}
