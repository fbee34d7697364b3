/*
 * Copies taps into zero-padded chunks, checks their 32-bit lane bounds and provides a plain 64-bit
 * dot product.
 */
#include "analysis/TapVector.h"

#include <cstdlib>

namespace {

constexpr int kLanes = CTapVector::kChunk / 2;
// 65535 · 32768 < 2^31: a lane whose taps sum to at most this in magnitude
// cannot overflow, whatever the input.
constexpr long kLaneLimit = 65535;

}  // namespace

CTapVector::CTapVector(const std::int16_t* values, int count, int from) : first(from)
{
    if (count < 0)
        count = 0;
    if (count > kMaxTaps)
        count = kMaxTaps;
    for (int i = 0; i < count; ++i)
        taps[i] = values[i];
    // Rounds up to whole chunks: 34 taps give 48. kMaxTaps is itself a multiple of 16, so the span
    // stays inside the array.
    span = (count + kChunk - 1) / kChunk * kChunk;
    exact32 = FitsLanes(kLanes);
}

bool CTapVector::FitsLanes(int lanes) const
{
    if (lanes < 1 || lanes > kLanes)
        return false;
    long lane[kLanes] = {};
    // Taps spread over the lanes in pairs: with 4 lanes, taps 0, 1, 8 and 9 all add to lane 0.
    for (int i = 0; i < span; ++i)
        lane[(i % (2 * lanes)) / 2] += std::labs(taps[i]);
    for (int l = 0; l < lanes; ++l)
        if (lane[l] > kLaneLimit)
            return false;
    return true;
}

std::int64_t CTapVector::Dot(const std::int16_t* x) const
{
    const std::int16_t* p = x + first;
    std::int64_t acc = 0;
    for (int i = 0; i < span; ++i)
        acc += static_cast<std::int64_t>(taps[i]) * p[i];
    return acc;
}
