#include "analysis/RangeFlags.h"

#include "analysis/IntervalRecord.h"

int LargestMagnitude(const std::int16_t* samples, std::size_t count)
{
    int largest = 0;
    for (std::size_t i = 0; i < count; ++i) {
        int v = samples[i];
        int m = v < 0 ? -v : v;
        largest = m > largest ? m : largest;
    }
    return largest;
}

void SetRangeFlags(IntervalRecord& record, const std::int16_t* samples, std::size_t count)
{
    int m = LargestMagnitude(samples, count);
    if (m > kOverloadAbove)
        record.over = 1;
    if (m <= kUnderloadAtMost)
        record.under = 1;
}
