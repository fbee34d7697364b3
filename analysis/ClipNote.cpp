#include "analysis/ClipNote.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kHead = "tvk7 clip; calibration ";
constexpr const char* kTail = " dB; level dB = 20*log10(rms(sample*32768)) + calibration";

}  // namespace

std::string ClipNote(double calibrationDb)
{
    // Two decimals as a reader expects them, more when the meter's
    // single-precision constant needs them to read back the same.
    char value[64];
    std::snprintf(value, sizeof value, "%.2f", calibrationDb);
    if (static_cast<float>(std::strtod(value, nullptr)) != static_cast<float>(calibrationDb))
        std::snprintf(value, sizeof value, "%.9g", calibrationDb);
    return std::string(kHead) + value + kTail;
}

std::optional<double> ClipCalibration(const std::string& comment)
{
    const std::size_t head = std::strlen(kHead);
    if (comment.compare(0, head, kHead) != 0)
        return std::nullopt;
    const char* start = comment.c_str() + head;
    char* end = nullptr;
    const double value = std::strtod(start, &end);
    // The number as ClipNote writes it: digits, a sign and a point only.
    if (end == start || !std::isfinite(value) || std::strncmp(end, " dB", 3) != 0)
        return std::nullopt;
    for (const char* c = start; c < end; ++c)
        if (!(*c == '-' || *c == '+' || *c == '.' || (*c >= '0' && *c <= '9')))
            return std::nullopt;
    return value;
}
