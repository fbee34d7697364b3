#pragma once

#include <cmath>

// A chart position in pixels: the double truncated toward zero. Positions
// far outside any window (a level axis of zero span, a wild value) are held
// at the window system's coordinate range instead of overflowing an int.
inline int PixelCoord(double v)
{
    constexpr double kLimit = 32767.0;
    if (std::isnan(v))
        return 0;
    if (v > kLimit)
        return int(kLimit);
    if (v < -kLimit)
        return -int(kLimit);
    return int(v);
}

// How many labels or ticks an axis loop draws at most: a step too small for
// the window would otherwise run for a very long time.
inline constexpr int kMaxAxisLines = 4096;
