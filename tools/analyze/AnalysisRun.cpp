#include "tools/analyze/AnalysisRun.h"

#include <algorithm>

AnalysisRun::AnalysisRun(float calibration, const DoseSettings& dose, const std::vector<DosimeterRule>& dosimeters)
    : m_dosimeters(dosimeters.begin(), dosimeters.end())
{
    // Dose parameters take effect at the reset SetCalibration makes.
    m_analyzer.SetDoseParameters(dose.criterion, dose.threshold, dose.exchangeRate);
    m_analyzer.SetCalibration(calibration);
    m_histogram.ResetBase(HistogramBaseFor(calibration));
}

void AnalysisRun::TrackBlock(const CLevelAnalyzer& analyzer)
{
    float laf = analyzer.FastLevel(CLevelAnalyzer::Path::A), las = analyzer.SlowLevel(CLevelAnalyzer::Path::A);
    // The first block seeds the extremes; compared with their initial zeros, a minimum above 0 dB
    // would never show.
    if (!m_tracking) {
        m_maxLAF = m_minLAF = laf;
        m_maxLAS = las;
        m_tracking = true;
    } else {
        m_maxLAF = std::max(m_maxLAF, laf);
        m_minLAF = std::min(m_minLAF, laf);
        m_maxLAS = std::max(m_maxLAS, las);
    }
}

const IntervalRecord& AnalysisRun::AddChunk(const std::int16_t* samples)
{
    AnalyseChunk(m_analyzer, samples, m_last, [this](const CLevelAnalyzer& a) { TrackBlock(a); });
    SetRangeFlags(m_last, m_analyzer, samples, kChunkSamples);
    m_histogram.Add(m_last.levelA.eqs);
    ++m_intervals;
    m_overIntervals += m_last.over ? 1 : 0;
    m_underIntervals += m_last.under ? 1 : 0;
    for (CDosimeter& d : m_dosimeters)
        d.Add(m_last);
    return m_last;
}

float AnalysisRun::EightHourAverage() const
{
    return CDoseRule(m_analyzer.ExchangeRate()).EightHourAverage(m_last.avgLevel, m_analyzer.Blocks());
}
