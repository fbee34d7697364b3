#pragma once

#include "analysis/Chunk.h"
#include "analysis/DoseRule.h"
#include "analysis/Dosimeter.h"
#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"
#include "analysis/LevelHistogram.h"

#include <cstdint>
#include <vector>

// The meter's recording path over 100 ms chunks: ten blocks into the
// analyzer, one record per chunk with its range flags, the interval's
// A-weighted Leq into a histogram that covers the calibration, and the
// extremes of the time-weighted levels over every 10 ms block.
class AnalysisRun {
public:
    struct DoseSettings {
        float criterion = 85.0f;
        float threshold = 80.0f;
        int exchangeRate = 5;
    };

    // The dose settings hold for the whole run; each dosimeter hears every
    // interval.
    AnalysisRun(float calibration, const DoseSettings& dose, const std::vector<DosimeterRule>& dosimeters = {});

    // Analyses one chunk of kChunkSamples samples; the returned record is the
    // interval's and stays valid until the next call.
    const IntervalRecord& AddChunk(const std::int16_t* samples);

    int Intervals() const { return m_intervals; }
    // Intervals with the over or the under flag.
    int OverIntervals() const { return m_overIntervals; }
    int UnderIntervals() const { return m_underIntervals; }
    const IntervalRecord& Last() const { return m_last; }
    // The extremes within the interval last analysed.
    const IntervalMaxima& LastMaxima() const { return m_analyzer.Maxima(); }
    const CLevelHistogram& Histogram() const { return m_histogram; }
    float MaxLAF() const { return m_maxLAF; }
    float MinLAF() const { return m_minLAF; }
    float MaxLAS() const { return m_maxLAS; }
    const std::vector<CDosimeter>& Dosimeters() const { return m_dosimeters; }
    // The run's dose-weighted average level (the record's avgLevel) as an
    // 8-hour time-weighted average, dB.
    float EightHourAverage() const;

private:
    void TrackBlock(const CLevelAnalyzer& analyzer);

    CLevelAnalyzer m_analyzer;
    CLevelHistogram m_histogram;
    std::vector<CDosimeter> m_dosimeters;
    IntervalRecord m_last{};
    int m_intervals = 0;
    int m_overIntervals = 0, m_underIntervals = 0;
    bool m_tracking = false;
    float m_maxLAF = 0, m_minLAF = 0, m_maxLAS = 0;
};
