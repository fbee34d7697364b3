/*
 * Judges whether a calibrator level is usable and whether a run of readings is steady enough to
 * count as one level. Both functions write error only when they refuse.
 */
#include "analysis/CalibratorRule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace calibratorrule {

bool IsCalibratorLevel(double db, std::string& error)
{
    if (std::isfinite(db) && db >= kLowest && db <= kHighest)
        return true;
    char text[128];
    std::snprintf(text, sizeof text,
                  "a calibrator of %.1f dB is no calibrator: give 94, 104, 114 or another level from %.0f to %.0f dB",
                  db, kLowest, kHighest);
    error = text;
    return false;
}

std::optional<double> SteadyLevel(std::span<const float> levels, std::string& error)
{
    if (levels.empty()) {
        error = "there is no reading of the calibrator yet";
        return std::nullopt;
    }
    double energy = 0.0;
    for (float level : levels) {
        // Checked before the spread is taken, because a NaN has no order and would make the result
        // of minmax_element meaningless.
        if (!std::isfinite(level)) {
            error = "the calibrator's reading is not a number";
            return std::nullopt;
        }
        // Intervals are averaged as energies, not as decibels, and the mean is turned back into dB
        // at the end; dividing there relies on the empty case having returned above.
        energy += std::pow(10.0, level / 10.0);
    }
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    const double spread = static_cast<double>(*high) - static_cast<double>(*low);
    // A hair of rounding is no unsteadiness.
    if (spread > kMostSpread + 1e-6) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the calibrator's reading is unsteady: its intervals spread %.2f dB, more than %.1f dB", spread,
                      kMostSpread);
        error = text;
        return std::nullopt;
    }
    return 10.0 * std::log10(energy / static_cast<double>(levels.size()));
}

}  // namespace calibratorrule
