#pragma once

#include "analysis/IntervalRecord.h"

#include <cstdint>
#include <string>

namespace mqtt {

// What every message says of where it stands: the meter, its sequence
// number (one count over all its messages, across restarts), the test and
// the latest interval published, and the time (UTC, ms since 1970).
struct Stamp {
    std::string meter;
    std::uint64_t seq = 0;
    std::int64_t test = 0;
    std::int64_t interval = 0;
    std::int64_t timeMs = 0;
};

// The intervals one message covers: one 100 ms interval, or all of a
// longer period. Levels at the period's end are the last interval's; the
// Leqs of the period, its peaks and its maxima are over all of them.
class PeriodFigures {
public:
    void Add(const IntervalRecord& r);
    bool Empty() const { return m_count == 0; }
    int Count() const { return m_count; }
    void Clear() { *this = PeriodFigures(); }
    // The message of the period, on PREFIX/METER/interval.
    std::string Json(const Stamp& stamp) const;

private:
    IntervalRecord m_last{};
    RecordMaxima m_maxima{};
    int m_count = 0;
    bool m_over = false, m_under = false;
    double m_energyA = 0, m_energyC = 0, m_energyZ = 0;
    double m_bandEnergy[kBandCount] = {};
};

// PREFIX/METER/event: kind is one word (docs list them), detail free text.
std::string EventJson(const Stamp& stamp, const std::string& kind, const std::string& detail);
// PREFIX/METER/calibration: the constant in dB of the selected input.
std::string CalibrationJson(const Stamp& stamp, int input, double constantDb);
// PREFIX/METER/state, retained.
std::string StateJson(const Stamp& stamp, const std::string& status, bool running, bool jacket);
// The last will the broker publishes on PREFIX/METER/state when the meter
// is lost: no sequence number or time, as no meter sends it.
std::string OfflineWillJson(const std::string& meter, std::int64_t test, std::int64_t interval);

}  // namespace mqtt
