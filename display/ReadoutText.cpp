/*
 * Formats numbers as readout text and works out the filled share of the level bar.
 */
#include "display/ReadoutText.h"

#include <cstdio>

namespace readout {

std::string Format(const char* format, double value)
{
    // Longer results are cut to 63 characters by snprintf.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Elapsed(std::int32_t n)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", n / 600, n % 600 / 10, n % 10);
    return text;
}

std::string Scale(float low, float span, double share) { return Format("%.1f", double(low) + double(span) * share); }

double LevelBarFraction(float level, float low, float span)
{
    // With low 30 and span 60, a level of 60 gives 0.5, and 95 gives about 1.08, which is cut to
    // 1.0.
    const float fraction = (level - low) / span;
    return fraction > 1.0f ? 1.0 : double(fraction);
}

std::string LiveLevel(float level) { return Format("%.1lf dBAF", double(level)); }

std::string TestNumber(std::int32_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, "Test: %d", number);
    return text;
}

}  // namespace readout
