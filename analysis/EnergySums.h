#pragma once

#include <cstdint>

// The run's and the interval's sums of block mean squares with their block
// counts. Double sums: a week of 10 ms blocks (6·10^7) still adds each
// block's share exactly enough that the run's mean is its intervals' mean.
class CEnergySums {
public:
    void Add(float blockMeanSquare)
    {
        run += blockMeanSquare;
        interval += blockMeanSquare;
        ++runBlocks;
        ++intervalBlocks;
    }
    // After FinishInterval: the interval starts afresh, the run goes on.
    void CloseInterval()
    {
        interval = 0.0;
        intervalBlocks = 0;
    }
    void Clear()
    {
        CloseInterval();
        run = 0.0;
        runBlocks = 0;
    }

    double Run() const { return run; }
    double Interval() const { return interval; }
    std::int32_t RunBlocks() const { return runBlocks; }
    std::int32_t IntervalBlocks() const { return intervalBlocks; }

private:
    double run = 0.0;
    double interval = 0.0;
    std::int32_t runBlocks = 0;
    std::int32_t intervalBlocks = 0;
};
