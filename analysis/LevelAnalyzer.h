#pragma once

#include "analysis/DelayLine.h"
#include "analysis/DoseRule.h"
#include "analysis/FilterDesign.h"
#include "analysis/IntervalRecord.h"
#include "analysis/WeightingPaths.h"

#include <cstdint>

// Turns 44.1 kHz 16-bit samples, 441 at a time, into sound levels: the A, C
// and Z weightings with Impulse, Fast and Slow averaging, peaks, Leq over
// the run and the interval, nine octave bands of the Z signal and the noise
// dose. Not
// thread-safe: callers serialise Reset and SetCalibration with the
// ProcessBlock / FinishInterval sequence.
class CLevelAnalyzer {
public:
    static constexpr int kBlockSamples = 441;
    static constexpr int kLines = kBandCount;
    using Path = CWeightingPaths::Path;

    // Exponentially averaged mean squares of one path, squared sample units.
    struct TimeWeighting {
        float fast, slow, impulseRise, impulseHold;
    };

    CLevelAnalyzer();
    virtual ~CLevelAnalyzer();
    CLevelAnalyzer(const CLevelAnalyzer&) = delete;
    CLevelAnalyzer& operator=(const CLevelAnalyzer&) = delete;

    // Starts the run afresh, with nothing of the signal before it: the delay
    // lines empty, the weighting paths settle on the next block, and dose
    // parameters set since the last reset take effect. The interval results
    // (eqs, pks, dose and band levels) stay in the result block until the
    // next FinishInterval.
    void Reset();
    // dB added to every level; restarts the run.
    void SetCalibration(float offsetDb);
    // One block of kBlockSamples samples.
    void ProcessBlock(const std::int16_t* samples);
    // Closes the interval and copies the result block into record (links
    // null). With no block since the reset or the last finish, the missing
    // count reads as one silent block: levels are finite, never 0/0.
    void FinishInterval(IntervalRecord& record);
    // Criterion and threshold in dB, exchange rate 3, 4 or 5 (others count
    // as 3), for the next run: they take effect at the next Reset (or
    // SetCalibration), so that one run's dose is never counted under two
    // sets of parameters.
    void SetDoseParameters(float criterion, float threshold, int exchangeRate);

    // The A, C or Z Fast and Slow levels as they stand after the last block,
    // in dB: what FinishInterval would write into F and S now.
    float FastLevel(Path p) const;
    float SlowLevel(Path p) const;

    float Calibration() const { return calibration; }
    // The dose parameters of the current run.
    float Criterion() const { return criterion; }
    float Threshold() const { return threshold; }
    int ExchangeRate() const { return exchangeRate; }
    std::int32_t Blocks() const { return blocks; }
    std::int32_t IntervalBlocks() const { return intervalBlocks; }
    double RunSum(Path p) const { return runSum[p]; }
    double IntervalSum(Path p) const { return intervalSum[p]; }
    const TimeWeighting& Weighting(Path p) const { return weighting[p]; }
    std::int64_t IntervalPeak(Path p) const { return paths.Peak(p); }
    double DoseSum() const { return doseSum; }
    const std::int16_t* BandCoef() const { return bandCoef; }
    float BandNorm() const { return bandNorm; }
    const DelayLine& Line(int k) const { return lines[k]; }
    // E[k] of the last block: 0 when band k produced no output in it.
    float BlockBandEnergy(int k) const { return blockBandEnergy[k]; }
    // Blocks since the reset in which band k produced output: the time its
    // run Leq averages over.
    std::int32_t BandBlocks(int k) const { return bandRunBlocks[k]; }
    const IntervalRecord& Current() const { return current; }

private:
    float Level(double meanSquare, double correction) const;

    IntervalRecord current{};
    float calibration = 35.0f;
    CWeightingPaths paths;
    std::int64_t runPeak[3] = {};  // A, C, Z: highest interval peak since the reset
    std::int32_t blocks = 0;
    std::int32_t intervalBlocks = 0;
    double runSum[3] = {};       // Σ block mean squares since the reset
    double intervalSum[3] = {};  // ... since the last FinishInterval
    TimeWeighting weighting[3] = {};
    float criterion = 85.0f;
    float threshold = 80.0f;
    int exchangeRate = 5;
    CDoseRule doseRule{5};
    // Set by SetDoseParameters, in effect from the next Reset.
    float nextCriterion = 85.0f;
    float nextThreshold = 80.0f;
    int nextExchangeRate = 5;
    double doseSum = 0.0;
    std::int16_t bandCoef[2 * filterdesign::kBandPairs] = {};
    float bandNorm = 0.0f;
    DelayLine lines[kLines];
    float bandFastMs[kLines] = {};
    float bandSlowMs[kLines] = {};
    float bandRunSum[kLines] = {};
    float bandIntervalSum[kLines] = {};
    // Blocks with output per band, since the reset and since the last
    // finish: a band's filter warm-up is no time it measured.
    std::int32_t bandRunBlocks[kLines] = {};
    std::int32_t bandIntervalBlocks[kLines] = {};
    // Derived at construction: bandCoef laid out for the MAC loop.
    DelayLine::BandTaps bandTaps;
    float blockBandEnergy[kLines] = {};
    // The block's Z samples, the octave cascade's input.
    std::int16_t zBlock[kBlockSamples] = {};
};
