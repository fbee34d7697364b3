#pragma once

#include <cstdint>

// An FIR tap set laid out for the integer MAC kernels: 16-bit taps over a
// contiguous span of input samples, zero-padded to whole 16-tap chunks.
// Exact32() says whether every 32-bit lane of the pairwise multiply-add
// (lane l of a chunk takes taps 2l and 2l + 1) stays below 2^31 for any
// 16-bit input, so that the lanes may accumulate without widening.
class CTapVector {
public:
    static constexpr int kMaxTaps = 128;
    static constexpr int kChunk = 16;

    CTapVector() = default;
    // values[0..count) apply to x[from .. from + count).
    CTapVector(const std::int16_t* values, int count, int from);

    int First() const { return first; }
    // Taps including the zero padding: reads x[First() .. First() + Span()).
    int Span() const { return span; }
    bool Exact32() const { return exact32; }
    // Whether the chunk's lanes may be folded down to this many (tap t in
    // lane (t mod 2·lanes) / 2) and still stay below 2^31 for any input.
    bool FitsLanes(int lanes) const;
    std::int16_t Tap(int i) const { return taps[i]; }
    const std::int16_t* Taps() const { return taps; }

    // Σ taps[i]·x[First() + i], one 64-bit product at a time.
    std::int64_t Dot(const std::int16_t* x) const;

private:
    alignas(32) std::int16_t taps[kMaxTaps] = {};
    int first = 0;
    int span = 0;
    bool exact32 = false;
};
