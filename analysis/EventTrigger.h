#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// What makes an event of a test: a level above L dB for at least T
// seconds, a C-weighted peak above P dB, a marker tapped; and how much of
// the sound before and after an event its clip keeps.
struct EventTriggers {
    enum Weighting : int { A = 0, C = 1, Z = 2 };
    enum Time : int { F = 0, S = 1, I = 2 };

    bool levelOn = false;
    Weighting weighting = A;
    Time time = F;
    double level = 85.0;   // dB
    double seconds = 1.0;  // at least this long above
    bool peakOn = false;
    double peak = 135.0;  // dB, C-weighted
    bool markerOn = true;
    double pre_s = 5.0;
    double post_s = 5.0;

    // The bounds every setter keeps to.
    static constexpr double kLowestLevel = 0.0, kHighestLevel = 200.0;
    static constexpr double kLongest = 60.0;  // seconds, for T, the pre- and the post-trigger time

    // "" when every value lies within its bounds, else what is wrong.
    std::string Problem() const;
    // "LAF", "LCS", "LZI": the level the level trigger watches.
    std::string LevelName() const;
    bool operator==(const EventTriggers&) const = default;
};

// The levels of one 10 ms block of a run, dB with the calibration.
struct BlockLevels {
    float F[3] = {}, S[3] = {}, I[3] = {};  // A, C, Z
    float LAeq = 0.0f;                      // the block's own A-weighted Leq
    // The C-weighted peak the block reached, when it raised its interval's
    // peak so far; kNoPeak when it did not, as the analyzer keeps only the
    // interval's peak.
    float LCpeak = kNoPeak;
    static constexpr float kNoPeak = -std::numeric_limits<float>::infinity();
};

// An event as the detection tells it. Blocks count from the run's start:
// block b spans b·10 ms to (b + 1)·10 ms.
struct DetectedEvent {
    std::string trigger;  // "level", "peak", "marker"
    std::string detail;
    std::int64_t startBlock = 0;
    std::int64_t endBlock = 0;  // the first block after it; startBlock for a marker
    double maximum = 0.0;       // dB: the watched level's (LCpeak, LAF for a marker)
    double LAeq = 0.0;          // dB, over its blocks (the block before a marker)
};

// The energy of an event's blocks, and an event while it is open.
struct EventEnergy {
    double sum = 0.0;
    std::int64_t blocks = 0;
    void Add(float laeq);
    double Leq() const;
};
struct OpenEvent {
    int id = 0;
    DetectedEvent event;
    EventEnergy energy;
    bool told = false;  // its start has been told
};

// The detection over a run's blocks, pure: blocks in, events out. An event
// is told when it starts (so that its sound can be kept from then on) and
// again when it has ended; the two share an id.
class CEventTrigger {
public:
    static constexpr double kBlockSeconds = 0.01;

    struct Change {
        enum class Kind { started, ended } kind = Kind::started;
        int id = 0;
        DetectedEvent event;  // as known so far when started; whole when ended
    };

    explicit CEventTrigger(const EventTriggers& triggers = {});

    // New triggers end the events open under the old ones at the last block.
    void Set(const EventTriggers& triggers);
    const EventTriggers& Triggers() const { return m_triggers; }
    // The next block of the run; blocks come in order without gaps.
    void Add(std::int64_t block, const BlockLevels& levels);
    // A marker tapped now: after the last block added. Before the first
    // block there is no sound to tell of and the tap makes nothing.
    void Marker(int number);
    // Ends every open event at the last block added (the test stopped).
    void Finish();
    // The changes since the last call, in order.
    std::vector<Change> Take();

    // Blocks of T, the pre- and the post-trigger times: whole blocks, the
    // nearest to the seconds given.
    static std::int64_t Blocks(double seconds);

private:
    void EndLevel(std::int64_t endBlock);
    void EndPeak();
    void Tell(Change::Kind kind, const OpenEvent& open);

    EventTriggers m_triggers;
    std::int64_t m_needed = 1;  // blocks the level must stay above
    std::int64_t m_post = 0;
    std::optional<OpenEvent> m_level;  // the level's run above L, an event once long enough
    std::optional<OpenEvent> m_peak;
    EventEnergy m_peakEnergyAtLast;  // the peak event's energy up to its last peak's block
    std::int64_t m_lastPeakBlock = 0;
    std::int64_t m_lastBlock = -1;
    BlockLevels m_lastLevels;
    int m_nextId = 1;
    std::vector<Change> m_changes;
};
