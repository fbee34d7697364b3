#pragma once

#include "analysis/ChunkedArray.h"
#include "analysis/IntervalRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A whole test's level history, kept small enough for a week of 100 ms
// intervals (6 million) and read back reduced to the columns of a chart:
// for each column the least and largest Fast level and the energy mean of
// the interval Leq, so that a zoomed-out chart still shows every peak and
// its energy. Appending and reading a column cost O(log n) blocks; 8 bytes
// an interval, about 1.6 more for the coarser levels and 3.6 for the band
// energy of every second.
struct HistoryColumn {
    double from_s = 0, to_s = 0;  // the intervals it holds, from the test's start
    std::int64_t intervals = 0;   // 0: none in this column (its values are NaN)
    float LAFmin = 0, LAFmax = 0;
    float LAeq = 0;  // energy mean of the interval LAeq
    float LAeqMax = 0;
};

class CHistoryIndex {
public:
    static constexpr double kIntervalSeconds = 0.1;

    void Add(const IntervalRecord& r);
    void Clear();
    std::int64_t Intervals() const;
    double Seconds() const { return static_cast<double>(Intervals()) * kIntervalSeconds; }

    // [from_s, to_s) cut into `columns` equal columns (1 to 10000), each
    // reduced over the intervals whose start lies in it.
    std::vector<HistoryColumn> Columns(double from_s, double to_s, int columns) const;
    // The interval's own values at a time (a chart's cursor); false past the end.
    bool At(double t_s, float& LAF, float& LAeq) const;
    // Energy mean of the band Leq (8 kHz first) over the whole seconds
    // [from_s, to_s) touches (the second under way among them); NaN for an
    // empty span.
    std::array<double, kBandCount> Spectrum(double from_s, double to_s) const;
    // The memory it holds.
    std::size_t Bytes() const;

private:
    struct Point {
        float LAF;
        float LAeq;
    };
    struct Block {
        float LAFmin, LAFmax, LAeqMax;
        double energy;  // sum of 10^(LAeq/10)
    };
    using BandEnergy = std::array<double, kBandCount>;
    static constexpr int kFan = 16;
    static constexpr int kSecondsPerBandBlock = 64;

    Block Reduce(std::int64_t first, std::int64_t last) const;
    std::int64_t FirstAtOrAfter(double t_s) const;
    void AddBandSecond(const BandEnergy& sum);

    ChunkedArray<Point> m_points;
    std::vector<ChunkedArray<Block>> m_levels;                  // m_levels[k]: blocks of kFan^(k+1) intervals
    ChunkedArray<std::array<float, kBandCount>> m_bandSeconds;  // band energy means of each whole second
    std::vector<BandEnergy> m_bandBlocks;  // band energy sums of each kSecondsPerBandBlock whole seconds
    BandEnergy m_partialSecond{};          // band energy sums of the second under way
    int m_partialCount = 0;
};
