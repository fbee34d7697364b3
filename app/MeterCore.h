#pragma once

#include "analysis/Chunk.h"
#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"
#include "analysis/LevelHistogram.h"
#include "platform/kernel/CriticalSection.h"

#include <atomic>
#include <cstdint>

// What the acquisition thread shares with the user interface: the two
// analyzers, the histogram, the interval list and the flags between them.
struct CMeterCore {
    // Written by the acquisition thread only.
    std::int16_t m_samples[kChunkSamples] = {};
    // The shut-down handshake: the interface sets 1, the loop answers 0 as
    // its last act, after which it touches nothing shared.
    std::atomic<std::uint32_t> m_stopRequest{0};
    CLevelAnalyzer m_runAnalyzer;
    CLevelAnalyzer m_monitorAnalyzer;
    std::atomic<float> m_currentLevel{0.0f};
    CLevelHistogram m_histogram;
    IntervalRecord* m_intervalList = nullptr;  // newest first, under m_listLock
    CriticalSection m_listLock;
    std::atomic<std::uint8_t> m_running{0};

    // Serialises the interface's changes of the analyzers and the histogram
    // with the processing of one chunk, so that no record is made from a
    // half-reset analyzer. Held for one chunk's analysis (tens of µs).
    CriticalSection m_analysisLock;

    // The interface's side of m_analysisLock.
    void ResetRun();                      // run analyzer and histogram
    void SetCalibration(float offsetDb);  // both analyzers
    // Detaches the whole interval list (newest first); the caller owns it.
    IntervalRecord* TakeIntervals();
    static void FreeIntervals(IntervalRecord* newest);

    ~CMeterCore() { FreeIntervals(TakeIntervals()); }
};
