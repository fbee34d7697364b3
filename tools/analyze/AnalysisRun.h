#pragma once

#include "analysis/Chunk.h"
#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"
#include "analysis/LevelHistogram.h"

#include <cstdint>

// The meter's recording path over 100 ms chunks: ten blocks into the
// analyzer, one record per chunk with its range flags, the interval's
// A-weighted Leq into the histogram, and the extremes over the intervals.
class AnalysisRun {
public:
    struct DoseSettings {
        float criterion = 85.0f;
        float threshold = 80.0f;
        int exchangeRate = 5;
    };

    AnalysisRun(float calibration, const DoseSettings& dose);

    // Analyses one chunk of kChunkSamples samples; the returned record is the
    // interval's and stays valid until the next call.
    const IntervalRecord& AddChunk(const std::int16_t* samples);

    int Intervals() const { return m_intervals; }
    const IntervalRecord& Last() const { return m_last; }
    const CLevelHistogram& Histogram() const { return m_histogram; }
    float MaxLAF() const { return m_maxLAF; }
    float MinLAF() const { return m_minLAF; }
    float MaxLAS() const { return m_maxLAS; }

private:
    CLevelAnalyzer m_analyzer;
    CLevelHistogram m_histogram;
    IntervalRecord m_last{};
    int m_intervals = 0;
    float m_maxLAF = 0, m_minLAF = 0, m_maxLAS = 0;
};
