#pragma once

#include <cstdint>

// Distribution of the A-weighted 100 ms Leq values of a measurement in
// 0.1 dB bins, for the statistical levels Ln. The 150 dB span covers every
// level the analyzer reports at one calibration, or the meter's four
// display ranges (5 to 155 dB) together.
class CLevelHistogram {
public:
    static constexpr int kBins = 1500;

    CLevelHistogram() = default;
    virtual ~CLevelHistogram() = default;

    // Empties the bins; the base stays.
    void Clear();
    // Empties the bins and moves bin 0 to base dB.
    void ResetBase(float base);
    // Bin k holds base + 0.1·k ± 0.05 dB; the top bin also everything higher.
    // Levels below base - 0.15 dB (and NaN) are not counted.
    void Add(float level);
    // The level exceeded by n % of the values: the nominal level of the bin
    // holding the (c + 1)-th highest value, c = total·n/100. base while
    // fewer than two values are counted.
    float Percentile(float n) const;

    std::int32_t Total() const { return total; }
    std::int32_t Bin(int k) const { return k >= 0 && k < kBins ? bins[k] : 0; }
    float Base() const { return base; }

private:
    std::int32_t bins[kBins] = {};
    std::int32_t total = 0;
    float base = 0.0f;
};
