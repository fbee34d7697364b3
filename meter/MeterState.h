#pragma once

#include "analysis/IntervalRecord.h"
#include "meter/MeterCore.h"
#include "storage/PersistedSettings.h"

#include <cstdint>
#include <functional>

// Everything the screens show and the view keeps between ticks: the
// measurement the acquisition thread shares, the persisted settings, and
// the display state (strip-chart history, display range, newest record,
// range flags, test number). The application is one; the screens reach it
// through TheMeter().
struct CMeterState : PersistedSettings, CMeterCore {
    static constexpr int kChartCapacity = 1000;

    CMeterState();
    ~CMeterState();

    // One level per recorded interval since the run was cleared; at most
    // 951 before the view shifts the oldest 300 out.
    float m_chartValues[kChartCapacity] = {};
    std::int32_t m_chartCount = 0;
    // Intervals shifted out of m_chartValues since the run was cleared.
    std::int32_t m_chartBase = 0;
    // The level axis of the level bars and their scale labels, dB.
    float m_rangeLow = 35.0f;
    float m_rangeSpan = 90.0f;
    // The newest record the view took; null before the first. Owned here.
    IntervalRecord* m_newestRecord = nullptr;
    std::uint8_t m_overSeen = 0;
    std::uint8_t m_underSeen = 0;
    std::int32_t m_testNumber = 1;
    // The dose rule chosen on the Dose screen, in effect from the next
    // cleared run on; the run analyzer's own until the user chooses.
    float m_doseCriterion;
    float m_doseThreshold;
    std::int32_t m_doseExchangeRate;
    // Told of every interval the view takes, oldest first, after the data
    // file: the record and how many newer ones the same tick took. Null:
    // no one listens.
    std::function<void(const IntervalRecord&, int newer)> m_intervalTaken;

    // Intervals recorded since the run was cleared.
    std::int32_t ElapsedIntervals() const { return m_chartBase + m_chartCount; }
    // Keeps record as the newest, releasing the one before.
    void KeepNewest(IntervalRecord* record);
};

// The one meter state of the program (the application).
CMeterState& TheMeter();
