/*
 * Turns measured intervals and meter events into the JSON texts that are published. PeriodFigures
 * gathers records through Add, keeping the last one whole beside running extremes, flags and
 * energy sums, and Json combines these into one message without resetting them; Clear does that.
 * The free functions build their message in one go and keep no state. All but the last will start
 * with the same stamp members, written by Begin.
 */
#include "host/mqtt/FleetMessages.h"

#include "formats/JsonWriter.h"

#include <algorithm>
#include <cmath>

namespace mqtt {

namespace {

// Decibels cannot be averaged directly, so levels are summed as energies: 80 dB becomes 1e8 and 90
// dB 1e9.
double Energy(float db) { return std::pow(10.0, double(db) / 10.0); }

// Takes the mean energy back to decibels: 80 dB and 90 dB give 5.5e8 on average, so about 87.4 dB
// and not 85. count must not be zero, so a period needs at least one record before Json is called.
float Level(double energySum, int count, float single)
{
    // One interval's own Leq as it is, not through a round trip.
    if (count == 1)
        return single;
    return float(10.0 * std::log10(energySum / count));
}

// Leaves the object open so that the caller can chain its own members; the caller must close it
// with EndObject.
formats::JsonWriter& Begin(formats::JsonWriter& w, const Stamp& s)
{
    return w.BeginObject()
        .Member("meter", s.meter)
        .Member("seq", std::uint64_t(s.seq))
        .Member("test", std::int64_t(s.test))
        .Member("interval", std::int64_t(s.interval))
        .Member("time", std::int64_t(s.timeMs));
}

void Bands(formats::JsonWriter& w, const char* name, const float (&values)[kBandCount])
{
    w.Key(name).BeginArray();
    for (float v : values)
        w.Float(v);
    w.EndArray();
}

}  // namespace

void PeriodFigures::Add(const IntervalRecord& r)
{
    // The first record is copied whole, so that default values take no part in the comparisons; a
    // default LAFmin could otherwise stay below every measured one.
    if (m_count == 0) {
        m_maxima = r.maxima;
    } else {
        m_maxima.LAFmax = std::max(m_maxima.LAFmax, r.maxima.LAFmax);
        m_maxima.LASmax = std::max(m_maxima.LASmax, r.maxima.LASmax);
        m_maxima.LAFmin = std::min(m_maxima.LAFmin, r.maxima.LAFmin);
        m_maxima.LCpeak = std::max(m_maxima.LCpeak, r.maxima.LCpeak);
        m_maxima.LZpeak = std::max(m_maxima.LZpeak, r.maxima.LZpeak);
    }
    m_last = r;
    ++m_count;
    // One flagged record marks the whole period, until Clear. Only the value 1 counts as flagged.
    m_over = m_over || r.over == 1;
    m_under = m_under || r.under == 1;
    m_energyA += Energy(r.levelA.eqs);
    m_energyC += Energy(r.levelC.eqs);
    m_energyZ += Energy(r.levelZ.eqs);
    for (int k = 0; k < kBandCount; ++k)
        m_bandEnergy[k] += Energy(r.bandEqs[k]);
}

std::string PeriodFigures::Json(const Stamp& stamp) const
{
    formats::JsonWriter w;
    float bandEqs[kBandCount];
    for (int k = 0; k < kBandCount; ++k)
        bandEqs[k] = Level(m_bandEnergy[k], m_count, m_last.bandEqs[k]);
    // LAeq, LCeq, LZeq, Lavg and the dose figures come from the last record as they are; the
    // members ending in "eqs" are averaged over the period's records.
    Begin(w, stamp)
        .Member("intervals", m_count)
        .Member("under", m_under)
        .Member("over", m_over)
        .Member("LAF", m_last.levelA.F)
        .Member("LAS", m_last.levelA.S)
        .Member("LAI", m_last.levelA.I)
        .Member("LAeq", m_last.levelA.eq)
        .Member("LAeqs", Level(m_energyA, m_count, m_last.levelA.eqs))
        .Member("LCeq", m_last.levelC.eq)
        .Member("LCeqs", Level(m_energyC, m_count, m_last.levelC.eqs))
        .Member("LZeq", m_last.levelZ.eq)
        .Member("LZeqs", Level(m_energyZ, m_count, m_last.levelZ.eqs))
        .Member("LCpeak", m_maxima.LCpeak)
        .Member("LZpeak", m_maxima.LZpeak)
        .Member("LAFmax", m_maxima.LAFmax)
        .Member("LASmax", m_maxima.LASmax)
        .Member("LAFmin", m_maxima.LAFmin)
        .Member("Lavg", m_last.avgLevel)
        .Member("dose", m_last.dose)
        .Member("projectedDose", m_last.projectedDose)
        .Member("exposure", m_last.exposure);
    Bands(w, "bandFast", m_last.bandFast);
    Bands(w, "bandSlow", m_last.bandSlow);
    Bands(w, "bandEq", m_last.bandEq);
    Bands(w, "bandEqs", bandEqs);
    return w.EndObject().Take();
}

std::string EventJson(const Stamp& stamp, const std::string& kind, const std::string& detail)
{
    formats::JsonWriter w;
    return Begin(w, stamp).Member("kind", kind).Member("detail", detail).EndObject().Take();
}

std::string CalibrationJson(const Stamp& stamp, int input, double constantDb)
{
    formats::JsonWriter w;
    return Begin(w, stamp).Member("input", input).Member("constant", constantDb).EndObject().Take();
}

std::string StateJson(const Stamp& stamp, const std::string& status, bool running, bool jacket)
{
    formats::JsonWriter w;
    return Begin(w, stamp)
        .Member("status", status)
        .Member("running", running)
        .Member("jacket", jacket)
        .EndObject()
        .Take();
}

// Uses the same "status" member as StateJson, so a reader of the state topic can treat both alike,
// but must not expect "running" or "jacket" here.
std::string OfflineWillJson(const std::string& meter, std::int64_t test, std::int64_t interval)
{
    formats::JsonWriter w;
    return w.BeginObject()
        .Member("meter", meter)
        .Member("test", test)
        .Member("interval", interval)
        .Member("status", "offline")
        .EndObject()
        .Take();
}

}  // namespace mqtt
