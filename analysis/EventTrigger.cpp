/*
 * Turns a run of 10 ms blocks into a queue of started and ended changes. Each Add feeds one block
 * to two independent trackers, one for the level and one for the peak, each holding at most one
 * open event. Both, and Marker, write to the queue through Tell and draw ids from one counter, so
 * ids rise in the order starts are told. Take empties the queue; the last block and its levels are
 * kept for Marker and Finish.
 */
#include "analysis/EventTrigger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Both bounds count as inside; NaN and the infinities do not.
bool Within(double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; }

std::string Decimal(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

}  // namespace

std::string EventTriggers::Problem() const
{
    // The weighting and the time are array indices in LevelName, so a number outside the
    // enumerators has to be caught here.
    if (weighting != A && weighting != C && weighting != Z)
        return "the weighting must be A, C or Z";
    if (time != F && time != S && time != I)
        return "the time weighting must be F, S or I";
    const std::string levels = " must lie from " + Decimal(kLowestLevel) + " to " + Decimal(kHighestLevel) + " dB";
    if (!Within(level, kLowestLevel, kHighestLevel))
        return "the level" + levels;
    if (!Within(peak, kLowestLevel, kHighestLevel))
        return "the peak level" + levels;
    const std::string times = " must lie from 0 to " + Decimal(kLongest) + " s";
    if (!Within(seconds, 0.0, kLongest))
        return "the level's duration" + times;
    if (!Within(pre_s, 0.0, kLongest))
        return "the pre-trigger time" + times;
    if (!Within(post_s, 0.0, kLongest))
        return "the post-trigger time" + times;
    return "";
}

std::string EventTriggers::LevelName() const
{
    static constexpr char kWeighting[] = {'A', 'C', 'Z'};
    static constexpr char kTime[] = {'F', 'S', 'I'};
    return std::string("L") + kWeighting[weighting] + kTime[time];
}

void EventEnergy::Add(float laeq)
{
    // Levels are averaged as energies, not as decibels: blocks of 80 and 90 dB give (10^8 + 10^9)
    // / 2, which is 87.4 dB and not 85.
    sum += std::pow(10.0, static_cast<double>(laeq) / 10.0);
    ++blocks;
}

double EventEnergy::Leq() const
{
    return blocks > 0 ? 10.0 * std::log10(sum / static_cast<double>(blocks)) : -HUGE_VAL;
}

// Rounds to the nearest block: 0.014 s gives 1 block, 0.016 s gives 2.
std::int64_t CEventTrigger::Blocks(double seconds) { return std::llround(seconds / kBlockSeconds); }

CEventTrigger::CEventTrigger(const EventTriggers& triggers) { Set(triggers); }

void CEventTrigger::Set(const EventTriggers& triggers)
{
    // Closes what is open before the limits change, so no event spans two settings. The block
    // position, the id counter and changes not yet taken carry over.
    Finish();
    m_triggers = triggers;
    // With 0 s, a single block above the level already makes an event.
    m_needed = std::max<std::int64_t>(1, Blocks(triggers.seconds));
    m_post = Blocks(triggers.post_s);
}

void CEventTrigger::Tell(Change::Kind kind, const OpenEvent& open)
{
    Change change;
    change.kind = kind;
    change.id = open.id;
    change.event = open.event;
    m_changes.push_back(std::move(change));
}

void CEventTrigger::EndLevel(std::int64_t endBlock)
{
    // A run above the level that never lasted long enough is dropped here silently; it has used no
    // id.
    if (m_level && m_level->told) {
        m_level->event.endBlock = endBlock;
        m_level->event.LAeq = m_level->energy.Leq();
        Tell(Change::Kind::ended, *m_level);
    }
    m_level.reset();
}

void CEventTrigger::EndPeak()
{
    // The event ends right after its last peak, not where the waiting stopped, so its energy is
    // the copy made at that peak. An event must be open when this is called.
    m_peak->event.endBlock = m_lastPeakBlock + 1;
    m_peak->event.LAeq = m_peakEnergyAtLast.Leq();
    Tell(Change::Kind::ended, *m_peak);
    m_peak.reset();
}

void CEventTrigger::Add(std::int64_t block, const BlockLevels& levels)
{
    m_lastBlock = block;
    m_lastLevels = levels;
    if (m_triggers.levelOn) {
        const float* watched = m_triggers.time == EventTriggers::F ? levels.F
            : m_triggers.time == EventTriggers::S                  ? levels.S
                                                                   : levels.I;
        const float value = watched[m_triggers.weighting];
        // Strictly above: a block exactly at the limit ends the run, as does NaN.
        if (static_cast<double>(value) > m_triggers.level) {
            if (!m_level) {
                m_level.emplace();
                m_level->event.trigger = "level";
                m_level->event.detail = m_triggers.LevelName() + " above " + Decimal(m_triggers.level) + " dB for " +
                    Decimal(m_triggers.seconds) + " s";
                m_level->event.startBlock = block;
                m_level->event.maximum = value;
            }
            m_level->event.maximum = std::max(m_level->event.maximum, static_cast<double>(value));
            m_level->energy.Add(levels.LAeq);
            // With 1 s, a run that starts at block 0 is told in block 99, with endBlock 100 and
            // the energy of all 100 blocks. Later blocks update it without telling until it ends.
            if (!m_level->told && m_level->energy.blocks >= m_needed) {
                m_level->id = m_nextId++;
                m_level->told = true;
                m_level->event.endBlock = block + 1;
                m_level->event.LAeq = m_level->energy.Leq();
                Tell(Change::Kind::started, *m_level);
            }
        } else {
            EndLevel(block);
        }
    }
    if (m_triggers.peakOn) {
        const bool above = static_cast<double>(levels.LCpeak) > m_triggers.peak;
        // A peak is told in its first block, as it has no minimum duration.
        if (above && !m_peak) {
            m_peak.emplace();
            m_peak->id = m_nextId++;
            m_peak->event.trigger = "peak";
            m_peak->event.detail = "LCpeak above " + Decimal(m_triggers.peak) + " dB";
            m_peak->event.startBlock = block;
            m_peak->event.endBlock = block + 1;
            m_peak->event.maximum = levels.LCpeak;
            m_peak->told = true;
            m_peakEnergyAtLast = {};
            Tell(Change::Kind::started, *m_peak);
        }
        // Every block while waiting adds to the running energy, but only a new peak copies it.
        // With 5 s (500 blocks) and the last peak in block 1000, the end is told in block 1500
        // with endBlock 1001; a peak in block 1400 moves that to 1900 and 1401. With 0 s the event
        // ends in the block that started it.
        if (m_peak) {
            m_peak->energy.Add(levels.LAeq);
            if (above) {
                m_lastPeakBlock = block;
                m_peakEnergyAtLast = m_peak->energy;
                m_peak->event.maximum = std::max(m_peak->event.maximum, static_cast<double>(levels.LCpeak));
            }
            // Ended once the post-trigger time has passed without another.
            if (block - m_lastPeakBlock >= m_post)
                EndPeak();
        }
    }
}

void CEventTrigger::Marker(int number)
{
    if (!m_triggers.markerOn || m_lastBlock < 0)
        return;
    // A marker has no length, so its start and end are queued together and the open level and peak
    // events stay untouched.
    OpenEvent open;
    open.id = m_nextId++;
    open.event.trigger = "marker";
    open.event.detail = "marker " + std::to_string(number);
    open.event.startBlock = open.event.endBlock = m_lastBlock + 1;
    open.event.maximum = m_lastLevels.F[EventTriggers::A];
    open.event.LAeq = m_lastLevels.LAeq;
    Tell(Change::Kind::started, open);
    Tell(Change::Kind::ended, open);
}

void CEventTrigger::Finish()
{
    // End blocks are exclusive, hence the + 1. A peak event still ends after its last peak.
    // Calling this again tells nothing, as both events are reset.
    EndLevel(m_lastBlock + 1);
    if (m_peak)
        EndPeak();
}

std::vector<CEventTrigger::Change> CEventTrigger::Take()
{
    std::vector<Change> changes;
    changes.swap(m_changes);
    return changes;
}
