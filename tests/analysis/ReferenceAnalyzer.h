#pragma once

#include "analysis/IntervalRecord.h"

#include <cstdint>
#include <vector>

// A plain, unoptimised model of the analyzer, kept apart from the real one:
// index-based ring buffers with a wrap test per sample, symmetric-tap loops
// with 64-bit sums, the C ring indexed modulo 32, its own filter design.
// The optimised analyzer must match it bit for bit.
namespace reference {

struct Line {
    std::vector<std::int16_t> buf = std::vector<std::int16_t>(1024 + 256, 0);
    int write = 0;
    int read[4] = {};
    int avail[4] = {};
    std::int16_t h[20] = {};
    float hnorm = 0;

    Line();
    int Write(const std::int16_t* s, int n);
    int Decimate(Line& target, int n);
    int BandEnergy(int k, float& out, const std::int16_t* coef, int H, float norm, int m, int s);
};

class Analyzer {
public:
    Analyzer();
    void Reset();
    void SetCalibration(float cal)
    {
        calibration = cal;
        Reset();
    }
    // For the next run: in effect from the next Reset.
    void SetDose(float c, float t, int r)
    {
        nextCriterion = c;
        nextThreshold = t;
        nextRate = r;
    }
    void ProcessBlock(const std::int16_t* x);
    void FinishInterval(IntervalRecord& r);
    float E[9] = {};  // last block's band energies

private:
    IntervalRecord cur{};
    float calibration = 35.0f;
    std::int64_t aS1 = 0, aS2 = 0, cS1 = 0, cS2 = 0;
    std::int64_t ring[32] = {};
    int ringIndex = 0;
    std::int64_t hist[3][2] = {};                // A, C, Z: previous, second previous
    std::int64_t peak[3] = {}, runPeak[3] = {};  // A and C in 1/65536 of a squared count
    int blocks = 0, intervalBlocks = 0;
    double runSum[3] = {}, intervalSum[3] = {};
    float fast[3] = {}, slow[3] = {}, rise[3] = {}, hold[3] = {};
    float criterion = 85.0f, threshold = 80.0f;
    int rate = 5;
    float nextCriterion = 85.0f, nextThreshold = 80.0f;
    int nextRate = 5;
    std::int64_t zS = 0;  // the Z path's DC block, 16.16

    double doseSum = 0;
    std::int16_t bandCoef[9][100] = {};  // per band
    float bandNorm[9] = {};
    Line lines[9];
    float bandFast[9] = {}, bandSlow[9] = {};
    double bandRun[9] = {}, bandInterval[9] = {};
    int bandRunN[9] = {}, bandIntervalN[9] = {};  // blocks with output
};

}  // namespace reference
