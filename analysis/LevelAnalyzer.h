#pragma once

#include "analysis/DelayLine.h"
#include "analysis/DoseRule.h"
#include "analysis/EnergySums.h"
#include "analysis/FilterDesign.h"
#include "analysis/IntervalMaxima.h"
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
    // Lower limits of the linear operating range, A, C and Z, in dB of
    // squared sample units with the weighting correction, before the
    // calibration. Below them the rounding of the input to counts moves a
    // reading by up to a dB: a tone of 2 counts' amplitude is a staircase,
    // and the rounding of a low tone is spread to where A weights it far
    // more than the tone itself (at 31.5 Hz the A weighting takes 39.5 dB
    // off the tone, not off its rounding).
    static constexpr double kLinearFloorDb[3] = {0.5, 3.0, 3.0};
    using Path = CWeightingPaths::Path;

    // Exponentially averaged mean squares of one path, squared sample units.
    struct TimeWeighting {
        float fast, slow, impulseRise, impulseHold;
    };

    CLevelAnalyzer();
    virtual ~CLevelAnalyzer();
    CLevelAnalyzer(const CLevelAnalyzer&) = delete;
    CLevelAnalyzer& operator=(const CLevelAnalyzer&) = delete;

    // Starts the run's figures afresh (maxima, peaks, Leq, dose) and puts
    // dose parameters set since the last reset into effect. The filters keep
    // running: the weighting paths, the octave cascade and the Impulse, Fast
    // and Slow averages hold the signal, not the run, so a run started in
    // steady sound reads it as steady from its first block. The interval
    // results (eqs, pks, dose and band levels) stay in the result block
    // until the next FinishInterval.
    void Reset();
    // dB added to every level; restarts the run.
    void SetCalibration(float offsetDb);
    // Takes over the filters of another analyzer of the same signal (the
    // weighting paths, the cascade, the time-weighted averages), so that
    // feeding passes from one to the other without a step. The run's
    // figures stay this analyzer's own.
    void ContinueSignalOf(const CLevelAnalyzer& other);
    // One block of kBlockSamples samples.
    void ProcessBlock(const std::int16_t* samples);
    // Closes the interval and copies the result block into record (links
    // null). With no block since the reset or the last finish, the missing
    // count reads as one silent block: levels are finite, never 0/0.
    void FinishInterval(IntervalRecord& record);
    // The extremes of the interval last finished.
    const IntervalMaxima& Maxima() const { return maxima; }
    // Whether the interval last finished lay below the linear operating
    // range in any weighting: its Leq there under kLinearFloorDb.
    bool UnderRange() const { return underRange; }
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
    // Squared sample units.
    double IntervalPeak(Path p) const;
    double DoseSum() const { return doseSum; }
    const std::int16_t* BandCoef(int k) const { return bandCoef[k]; }
    float BandNorm(int k) const { return bandNorm[k]; }
    const DelayLine& Line(int k) const { return lines[k]; }
    // E[k] of the last block: 0 when band k produced no output in it.
    float BlockBandEnergy(int k) const { return blockBandEnergy[k]; }
    // Blocks since the reset in which band k produced output: the time its
    // run Leq averages over.
    std::int32_t BandBlocks(int k) const { return bandSums[k].RunBlocks(); }
    const IntervalRecord& Current() const { return current; }

private:
    float Level(double meanSquare, double correction) const;

    IntervalRecord current{};
    float calibration = 35.0f;
    bool underRange = false;
    IntervalMaxima maxima;
    // A Fast and Slow mean squares: their extremes over the interval's blocks.
    float fastMaxA = 0.0f, fastMinA = 0.0f, slowMaxA = 0.0f;
    CWeightingPaths paths;
    std::int64_t runPeak[3] = {};  // A, C, Z: highest interval peak since the reset, path units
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
    // Each band's own design, at its exact mid-band frequency.
    std::int16_t bandCoef[kLines][2 * filterdesign::kBandPairs] = {};
    float bandNorm[kLines] = {};
    DelayLine lines[kLines];
    float bandFastMs[kLines] = {};
    float bandSlowMs[kLines] = {};
    // Counted over the blocks with output: a band's filter warm-up is no
    // time it measured.
    CEnergySums bandSums[kLines];
    // Derived at construction: bandCoef laid out for the MAC loop.
    DelayLine::BandTaps bandTaps[kLines];
    float blockBandEnergy[kLines] = {};
    // The block's Z samples, the octave cascade's input.
    std::int16_t zBlock[kBlockSamples] = {};
};
