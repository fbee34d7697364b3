/*
 * Counts levels in 0.1 dB bins and finds percentiles by summing the counts from the highest bin
 * down.
 */
#include "analysis/LevelHistogram.h"

#include <algorithm>
#include <iterator>

void CLevelHistogram::Clear()
{
    total = 0;
    std::fill(std::begin(bins), std::end(bins), 0);
}

void CLevelHistogram::ResetBase(float newBase)
{
    Clear();
    base = newBase;
}

void CLevelHistogram::Add(float level)
{
    float position = ((level - base) + 0.05f) * 10.0f;
    // Truncation toward zero puts (-1, 0) into bin 0; NaN fails both tests.
    if (!(position > -1.0f))
        return;
    // The limit is tested before the cast, because converting an infinite or oversized float to
    // int is undefined.
    int k = position >= static_cast<float>(kBins - 1) ? kBins - 1 : static_cast<int>(position);
    ++total;
    ++bins[k];
}

float CLevelHistogram::Percentile(float n) const
{
    float rank = (static_cast<float>(total) * n) * 0.01f;
    // c is a zero-based rank from the top: 200 values and n = 10 give c = 20.
    int c = 0;
    if (rank >= static_cast<float>(total))
        c = total - 1;
    else if (rank > 0.0f)
        c = static_cast<int>(rank);
    if (total < 2)
        return base;
    std::int32_t running = 0;
    for (int k = kBins - 1; k >= 0; --k) {
        running += bins[k];
        if (c < running)
            return base + 0.1f * static_cast<float>(k);
    }
    return base;
}
