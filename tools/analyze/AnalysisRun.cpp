#include "tools/analyze/AnalysisRun.h"

#include <algorithm>

AnalysisRun::AnalysisRun(float calibration, const DoseSettings& dose)
{
    m_analyzer.SetCalibration(calibration);
    m_analyzer.SetDoseParameters(dose.criterion, dose.threshold, dose.exchangeRate);
    m_histogram.ResetBase(kHistogramBase);
}

const IntervalRecord& AnalysisRun::AddChunk(const std::int16_t* samples)
{
    AnalyseChunk(m_analyzer, samples, m_last);
    SetRangeFlags(m_last, samples, kChunkSamples);
    m_histogram.Add(m_last.levelA.eqs);

    float laf = m_last.levelA.F, las = m_last.levelA.S;
    if (m_intervals == 0) {
        m_maxLAF = m_minLAF = laf;
        m_maxLAS = las;
    } else {
        m_maxLAF = std::max(m_maxLAF, laf);
        m_minLAF = std::min(m_minLAF, laf);
        m_maxLAS = std::max(m_maxLAS, las);
    }
    ++m_intervals;
    return m_last;
}
