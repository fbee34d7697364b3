/*
 * Reads a calibrator recording interval by interval, finds the longest stretch whose level stays
 * near the median, and averages it. The constant that would bring this average to the calibrator's
 * level follows from it. Each failure returns nothing, with the reason in `error`.
 */
#include "tools/analyze/CalibratorReading.h"

#include "tools/analyze/AnalysisRun.h"
#include "tools/analyze/Recording.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::optional<CalibratorReading> CalibratorReading::Measure(const std::string& argument, float calibratorDb,
                                                            int channel, std::string& error)
{
    Recording recording;
    if (!recording.Open(argument, channel, error))
        return std::nullopt;
    AnalysisRun run(0.0f, {});
    std::vector<float> levels;
    std::vector<bool> over, under;
    std::vector<std::int16_t> chunk(kChunkSamples);
    std::size_t filled = 0;
    for (;;) {
        // A read may return less than asked, so the chunk is filled over several reads. Only full
        // chunks are analysed; a remainder at the end is dropped.
        std::size_t n = recording.Read(chunk.data() + filled, chunk.size() - filled);
        if (n == 0)
            break;
        filled += n;
        if (filled < chunk.size())
            continue;
        filled = 0;
        const IntervalRecord& r = run.AddChunk(chunk.data());
        levels.push_back(r.levelA.eqs);
        over.push_back(r.over != 0);
        under.push_back(r.under != 0);
    }
    // A read of 0 ends the loop at the end of the recording and on failure alike; this tells them
    // apart.
    if (!recording.Error().empty()) {
        error = recording.Name() + ": " + recording.Error();
        return std::nullopt;
    }
    const std::string name = "calibrator recording " + recording.Name();
    const int count = static_cast<int>(levels.size());
    if (count < kStartupIntervals + kMinSteadyIntervals) {
        error = name + ": " + std::to_string(count / 10) + "." + std::to_string(count % 10) +
            " s is too short; it needs 1.5 s or more of the calibrator's tone";
        return std::nullopt;
    }
    // Works on a copy, because nth_element reorders its values and the search below needs `levels`
    // in time order. The median holds to the tone's level as long as the tone fills more than half
    // of what follows the startup.
    std::vector<float> sorted(levels.begin() + kStartupIntervals, levels.end());
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const float median = sorted[sorted.size() / 2];

    CalibratorReading reading;
    // Runs one step past the last interval, so that a stretch reaching the end is closed too; `i <
    // count` guards the access there. Steady intervals 8 to 19 and 22 to 40 make runs of 12 and
    // 19, and the second is kept. Of equal runs the first stays.
    for (int i = kStartupIntervals, runStart = -1; i <= count; ++i) {
        bool steady = i < count && std::fabs(levels[static_cast<std::size_t>(i)] - median) <= kSteadyDb;
        if (steady && runStart < 0)
            runStart = i;
        if (!steady && runStart >= 0) {
            if (i - runStart > reading.steadyIntervals) {
                reading.firstSteady = runStart;
                reading.steadyIntervals = i - runStart;
            }
            runStart = -1;
        }
    }
    if (reading.steadyIntervals < kMinSteadyIntervals) {
        error = name + ": no steady tone of 1 s or more (the levels vary by more than 0.5 dB)";
        return std::nullopt;
    }
    double energy = 0;
    const auto first = levels.begin() + reading.firstSteady;
    const auto [low, high] = std::minmax_element(first, first + reading.steadyIntervals);
    // Each level may lie on either side of the median, so the spread can exceed kSteadyDb: 69.6 to
    // 70.3 around 70.0 gives 0.7.
    reading.spread = *high - *low;
    for (int i = reading.firstSteady; i < reading.firstSteady + reading.steadyIntervals; ++i) {
        // Only the steady part is tested, so an overload before or after the tone does no harm.
        if (over[static_cast<std::size_t>(i)] || under[static_cast<std::size_t>(i)]) {
            error = name +
                (over[static_cast<std::size_t>(i)] ? ": the tone overloads the input (samples beyond 31000)"
                                                   : ": the tone is too weak (no sample above 10)");
            return std::nullopt;
        }
        energy += std::pow(10.0, levels[static_cast<std::size_t>(i)] / 10.0);
    }
    // Averages energy and not decibels: 70 and 71 dB give 70.53, not 70.5.
    reading.steadyLeq = static_cast<float>(10.0 * std::log10(energy / reading.steadyIntervals));
    reading.calibration = calibratorDb - reading.steadyLeq;
    return reading;
}
