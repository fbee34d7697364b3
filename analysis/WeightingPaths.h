#pragma once

#include "analysis/Simd.h"

#include <cstdint>

// The per-sample integer part of the analyzer: the Z path (a DC block: one
// high-pass stage far below the audio band), the C path (two one-pole
// high-pass stages, 16 fractional bits, and an 11-tap FIR roll-off) and the
// A path (two more high-pass stages on the C signal), each with its sum of
// squares and its peak tracker. The C and A paths carry kFraction bits
// below the sample's last one, so that their own rounding stays far below
// the quietest signal the 16-bit input holds, even where the weighting
// takes 40 dB off. Everything is exact integer arithmetic; states and sums
// are 64-bit so no input can overflow them.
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
    // Fractional bits of the C and A samples: their sums and peaks are in
    // units of 2^-2·kFraction squared counts.
    static constexpr int kFraction = 8;

    struct Sums {
        std::int64_t a, c, z;  // Σ of squared outputs
    };

    explicit CWeightingPaths(simd::Level level = simd::Best());

    // Every stage, the ring and the histories at rest, as before any
    // signal, and the peak trackers at 0.
    void Clear();
    // Runs n samples through the three paths; returns the block's sums.
    // zOut, when given, receives the n Z samples, saturated to 16 bits.
    Sums Run(const std::int16_t* x, int n, std::int16_t* zOut = nullptr);
    // Interval peak trackers, in the units of the path's sums.
    std::int64_t Peak(Path p) const { return p == A ? peakA : p == C ? peakC : peakZ; }
    void ClearPeaks() { SetPeaks(0, 0, 0); }
    void SetPeaks(std::int64_t a, std::int64_t c, std::int64_t z)
    {
        peakA = a;
        peakC = c;
        peakZ = z;
    }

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

    void RunChunk(const std::int16_t* x, int n, Sums& sums, std::int16_t* zOut);

    std::int64_t aStage1 = 0, aStage2 = 0;
    std::int64_t cStage1 = 0, cStage2 = 0;
    // The DC block's state, 16.16 with half a count added, so that its
    // shift rounds the estimate to the nearest count.
    std::int64_t zStage = kZHalf;
    std::int32_t cRing[kRing] = {};
    std::int32_t cRingIndex = 0;
    std::int32_t cFir[kFirTaps] = {};
    std::int64_t aPrev = 0, aPrev2 = 0, cPrev = 0, cPrev2 = 0, zPrev = 0, zPrev2 = 0;
    std::int64_t peakA = 0, peakC = 0, peakZ = 0;
    simd::Level level;
};
