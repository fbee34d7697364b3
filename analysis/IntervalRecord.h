#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

class CArchive;

// Number of octave bands; index 0 is 8 kHz, index 8 is 31.5 Hz.
inline constexpr int kBandCount = 9;

// Nominal label of band index k ("8000" ... "31.5"); "" outside 0..8.
const char* BandLabel(int k);

// The seven levels of one frequency weighting, dB.
struct LevelGroup {
    float pk;   // peak since the reset
    float I;    // Impulse
    float F;    // Fast
    float S;    // Slow
    float eq;   // Leq over the run
    float eqs;  // Leq over the interval
    float pks;  // peak within the interval
};

// The extremes of one interval (those of IntervalMaxima), plain so that
// the record they are kept in stays a plain block.
struct RecordMaxima {
    float LAFmax;
    float LASmax;
    float LAFmin;
    float LCpeak;
    float LZpeak;
};

// The result of one 100 ms interval. Everything before the links is the
// fixed 248-byte block the analyzer copies; the links are native pointers
// here, so the whole struct is larger than the handheld's 256 bytes.
struct IntervalRecord {
    static constexpr int kStoredSize = 344;
    static constexpr std::uint8_t kVersion = 1;
    static constexpr std::uint8_t kGroupVersion = 1;

    std::uint8_t under;
    std::uint8_t over;
    std::uint8_t reserved[2];
    LevelGroup levelA;
    LevelGroup levelC;
    LevelGroup levelZ;
    float avgLevel;       // dB, exchange rate and threshold applied
    float dose;           // percent, accumulated over the run
    float projectedDose;  // percent of an 8-hour exposure at avgLevel
    float exposure;       // Pa²h over the run
    float bandFast[kBandCount];
    float bandSlow[kBandCount];
    float bandEq[kBandCount];
    float bandEqs[kBandCount];
    IntervalRecord* next;  // next older record in the interval list
    IntervalRecord* prev;  // next newer record
    // The interval's extremes, beside the stored block: not stored.
    RecordMaxima maxima;

    // Appends the 344-byte stored form (no flags, no links).
    void Store(CArchive& ar) const;
    // Reads a stored form back. False, with out untouched, when the archive
    // ends early or a record or group version is not 1; error (if given)
    // then says what and where. Flags and links of out become 0.
    static bool Load(CArchive& ar, IntervalRecord& out, std::string* error = nullptr);
};

inline constexpr int kStoredSize = IntervalRecord::kStoredSize;
// Size of the copied block that precedes the links.
inline constexpr std::size_t kRecordBlockSize = 248;

static_assert(std::is_standard_layout_v<IntervalRecord> && std::is_trivially_copyable_v<IntervalRecord>);
static_assert(std::is_trivial_v<IntervalRecord>);
static_assert(sizeof(LevelGroup) == 28);
static_assert(offsetof(IntervalRecord, under) == 0);
static_assert(offsetof(IntervalRecord, over) == 1);
static_assert(offsetof(IntervalRecord, reserved) == 2);
static_assert(offsetof(IntervalRecord, levelA) == 4);
static_assert(offsetof(IntervalRecord, levelC) == 32);
static_assert(offsetof(IntervalRecord, levelZ) == 60);
static_assert(offsetof(IntervalRecord, avgLevel) == 88);
static_assert(offsetof(IntervalRecord, dose) == 92);
static_assert(offsetof(IntervalRecord, projectedDose) == 96);
static_assert(offsetof(IntervalRecord, exposure) == 100);
static_assert(offsetof(IntervalRecord, bandFast) == 104);
static_assert(offsetof(IntervalRecord, bandSlow) == 140);
static_assert(offsetof(IntervalRecord, bandEq) == 176);
static_assert(offsetof(IntervalRecord, bandEqs) == 212);
static_assert(offsetof(IntervalRecord, next) == kRecordBlockSize);
// The links sit right after the stored block, one pointer each.
static_assert(offsetof(IntervalRecord, prev) == kRecordBlockSize + sizeof(void*));
