#pragma once

#include "analysis/Simd.h"

#include <cstdint>

// The per-sample integer part of the analyzer: the Z path (a DC block: one
// high-pass stage far below the audio band), the C path (two one-pole
// high-pass stages, 16 fractional bits, and an 11-tap FIR roll-off) and the
// A path (two more high-pass stages on the C signal), each with its sum of
// squares and its peak tracker. Everything is exact integer arithmetic;
// states and sums are 64-bit so no input can overflow them.
class CWeightingPaths {
public:
    enum Path { A = 0, C = 1, Z = 2 };
    static constexpr int kRing = 32;
    static constexpr int kFirTaps = 6;  // centre, then distances 1..5
    static constexpr std::int32_t kFir[kFirTaps] = {38667, 11649, 1268, 517, -37, 38};
    static constexpr int kCStage = 192;
    static constexpr int kAStage1 = 998;
    static constexpr int kAStage2 = 6540;
    // The Z path's DC block, as a microphone and its input coupling block
    // DC: corner 0.43 Hz, so the path is flat within 0.01 dB down to 10 Hz.
    static constexpr int kZStage = 4;
    // Samples after a clear over which the DC block takes off the mean of
    // the run so far instead of adapting: its time constant, 65536 / kZStage
    // (0.37 s).
    static constexpr std::int64_t kZWarmUp = 65536 / kZStage;

    struct Sums {
        std::int64_t a, c, z;  // Σ of squared outputs, squared sample units
    };

    explicit CWeightingPaths(simd::Level level = simd::Best());

    // Zeroes the stages, the ring, the histories and the peak trackers. The
    // next Run first settles the C stages on the mean of its samples, as if
    // that had been the input for ever: a DC offset then makes no step. The
    // DC block starts on that mean too; through each later Run it glides to
    // the mean of everything since the clear, until kZWarmUp samples have
    // passed; from then on it adapts sample by sample.
    void Clear();
    // Runs n samples through the three paths; returns the block's sums.
    // zOut, when given, receives the n Z samples, saturated to 16 bits.
    Sums Run(const std::int16_t* x, int n, std::int16_t* zOut = nullptr);
    // Interval peak trackers, squared sample units.
    std::int64_t Peak(Path p) const { return p == A ? peakA : p == C ? peakC : peakZ; }
    void ClearPeaks() { peakA = peakC = peakZ = 0; }

    // x[n-1]² + floor((x[n] - x[n-2])² / 4).
    static std::int64_t PeakTerm(std::int64_t prev, std::int64_t prev2, std::int64_t x)
    {
        std::int64_t d = x - prev2;
        return prev * prev + d * d / 4;
    }
    // Moves the tracker halfway towards a larger term.
    static std::int64_t Track(std::int64_t peak, std::int64_t term) { return term > peak ? (term + peak) / 2 : peak; }

private:
    static constexpr int kMaxRun = 512;
    static constexpr std::int64_t kZHalf = 1 << 15;

    // zFrom + zStep·(i + 1) is the held DC block's state at sample i.
    template <bool kZAdapts>
    void RunChunk(const std::int16_t* x, int n, Sums& sums, std::int16_t* zOut, std::int64_t zFrom, std::int64_t zStep);
    void Settle(const std::int16_t* x, int n);
    // sum / count in 16.16, to nearest.
    static std::int64_t Mean16(std::int64_t sum, std::int64_t count);

    std::int64_t aStage1 = 0, aStage2 = 0;
    std::int64_t cStage1 = 0, cStage2 = 0;
    // The DC block's state, 16.16 with half a count added, so that its
    // shift rounds the estimate to the nearest count.
    std::int64_t zStage = 0;
    std::int64_t zRunSum = 0, zRunCount = 0;  // samples since the clear, while held
    std::int32_t cRing[kRing] = {};
    std::int32_t cRingIndex = 0;
    std::int32_t cFir[kFirTaps] = {};
    std::int64_t aPrev = 0, aPrev2 = 0, cPrev = 0, cPrev2 = 0, zPrev = 0, zPrev2 = 0;
    std::int64_t xPrev = 0, xPrev2 = 0;  // the input's, for the Z peak while the DC block holds
    std::int64_t peakA = 0, peakC = 0, peakZ = 0;
    bool settled = false;
    simd::Level level;
};
