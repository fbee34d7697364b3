#pragma once

#include "analysis/FilterDesign.h"
#include "analysis/FirKernels.h"
#include "analysis/TapVector.h"

#include <cstdint>
#include <memory>

// Ring buffer of 16-bit samples with one writer and four independent
// readers, the half-band decimator that feeds the next (half-rate) line and
// the octave-band energy filter. Behind the ring, a mirror area repeats its
// first 256 positions, so a filter reads up to 256 samples past the end
// without a wrap test. Positions are sample offsets from bufferStart.
class DelayLine {
public:
    static constexpr int kCapacity = 1024;
    static constexpr int kMirror = 256;
    static constexpr int kReaders = 4;
    static constexpr int kDecimateReader = 0;
    static constexpr int kBandReader = 1;
    // Input samples the decimator keeps ahead of its read position.
    static constexpr int kDecimateHistory = 75;

    // The octave-band coefficient pairs laid out for the MAC loop.
    struct BandTaps {
        CTapVector in;    // Ij at x[c ± j]
        CTapVector quad;  // +Qj at x[c + j], -Qj at x[c - j]
        int half = 0;     // H
        bool valid = false;
    };
    // Pairs (Ij, Qj) for j = 0..H-1; pairs H-2 and H-1 only shape the
    // normaliser. Not valid unless H is 3..66 and every tap fits 16 bits
    // with the sign needed (BandEnergy with raw pairs then loops directly).
    static BandTaps PrepareBandTaps(const std::int16_t* coef, int H);

    DelayLine();
    virtual ~DelayLine();
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Empties the line and every reader, zeroes the storage and designs the
    // half-band coefficients.
    void Clear();
    // The samples, positions and counts of another line: it goes on from
    // where that one stands.
    void CopyFrom(const DelayLine& other);
    // Appends up to 512 samples; readers more than kCapacity behind are
    // moved to the oldest sample held. Returns the count written.
    int Write(const std::int16_t* samples, int n);
    // Half-band low-pass of reader 0 into target at half the rate, from at
    // most n input samples. Returns the count written to target.
    int Decimate(DelayLine& target, int n);
    // Mean of I² + Q² of the complex band filter over reader k (1..3),
    // evaluated every s-th sample of at most m inputs; out is left alone
    // when no output is due. Returns the input samples consumed.
    int BandEnergy(int k, float& out, const std::int16_t* coef, int H, float norm, int m, int s);
    int BandEnergy(int k, float& out, const BandTaps& taps, float norm, int m, int s);

    int Capacity() const { return capacity; }
    int Mirror() const { return mirror; }
    int Available(int reader) const { return available[reader]; }
    int ReadPos(int reader) const { return readPos[reader]; }
    // 0..capacity; equal to capacity right after a write that ended there.
    int WritePos() const { return writePos; }
    // Storage cell 0..capacity + mirror - 1, the mirror included.
    std::int16_t StorageAt(int i) const { return bufferStart[i]; }
    const std::int16_t* HalfbandCoef() const { return halfbandCoef; }
    float HalfbandNorm() const { return halfbandNorm; }

private:
    void Advance(int reader, int step);
    int BandEnergyDirect(int k, float& out, const std::int16_t* coef, int H, float norm, int m, int s);

    int available[kReaders] = {};
    std::unique_ptr<std::int16_t[]> storage;
    std::int16_t* bufferStart = nullptr;
    std::int16_t* bufferEnd = nullptr;
    int writePos = 0;
    int readPos[kReaders] = {};
    int capacity = kCapacity;
    int mirror = kMirror;
    std::int16_t halfbandCoef[filterdesign::kHalfbandTaps] = {};
    float halfbandNorm = 0.0f;
    // Derived from halfbandCoef: the taps split by phase, and 1 / norm.
    firkernels::HalfbandTaps halfbandTaps;
    float halfbandScale = 0.0f;
};
