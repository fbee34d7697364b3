#pragma once

#include "analysis/Simd.h"
#include "analysis/TapVector.h"

#include <cstdint>

// The delay lines' inner loops over runs of outputs. The integer sums are
// exact, so every implementation (scalar, SSE2, AVX2 when the processor has
// it) returns the same bits.
namespace firkernels {

// The half-band decimator's taps: the centre tap and the taps at odd
// distances 1, 3, ..., 33, plus their layout for the vector loops.
struct HalfbandTaps {
    static constexpr int kOddTaps = 17;
    static constexpr int kPairs = 17;  // 34 even-position taps, two per 32-bit word
    std::int32_t coef[1 + kOddTaps] = {};
    // Relative to an output's read position p the taps sit on the even
    // samples x[p + 4 + 2k] (k = 0..33) and, for the centre, on x[p + 37].
    // pairWord[q] packs the taps of k = 2q and 2q + 1; centreWord packs
    // (0, centre) for the raw sample pair (x[p + 36], x[p + 37]).
    std::int32_t pairWord[kPairs] = {};
    std::int32_t centreWord = 0;
    // Pairs 0..8 (one side and the centre pair) and pairs 9..16 (the other
    // side) sum in separate 32-bit lanes; grouped says that the taps of
    // each group sum to at most 65535 in magnitude, so that no input can
    // overflow them.
    static constexpr int kFirstGroup = 9;
    bool grouped = false;
};
// From the centre tap and the taps at odd distances 1, 3, ..., 37 (only the
// first 17 odd taps are applied).
HalfbandTaps PrepareHalfband(const std::int16_t* coef);

// count outputs of the half-band decimator from the ring samples at pos,
// pos + 2, ... (the ring wraps at capacity; storage samples from base are
// readable, the mirror area included). Each output is the tap sum times
// scale, rounded to nearest (ties away from zero) and saturated to 16 bits.
// Returns the new read position.
int Halfband(const HalfbandTaps& taps, const std::int16_t* base, int pos, int capacity, int storage, int count,
             float scale, std::int16_t* out, simd::Level level = simd::Best());

// count outputs of the complex band filter, stepping step from pos; adds
// each output's (I·scale)² + (Q·scale)² to energy in order. Reads reach
// in.First() + in.Span() past a position below capacity. Returns the new
// read position.
int Band(const CTapVector& in, const CTapVector& quad, const std::int16_t* base, int pos, int capacity, int count,
         int step, float scale, float& energy, simd::Level level = simd::Best());

}  // namespace firkernels
