#include "analysis/LevelAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using Path = CWeightingPaths::Path;
constexpr Path kPaths[] = {CWeightingPaths::A, CWeightingPaths::C, CWeightingPaths::Z};

constexpr float kInvBlock = 1.0f / 441.0f;
constexpr float kEpsilonF = 0.00005f;
constexpr double kEpsilon = 0.00005;
// Weighting corrections, the single-precision values widened.
constexpr double kCorrection[3] = {static_cast<double>(1.45f), static_cast<double>(0.05f), 0.0};

// Per-block averaging coefficients: 35 ms, 125 ms and 1 s time constants,
// and the Impulse hold's decay to half the mean square per second.
constexpr float kImpulseRise = 0.2485f;
constexpr float kImpulseDecay = 0.99309248f;
constexpr float kFast = 0.07688f;
constexpr float kSlow = 0.00995f;
constexpr int kImpulseWarmUp = 4;
constexpr int kFastWarmUp = 13;
constexpr int kSlowWarmUp = 100;

// Band filter step per line: every s-th sample of the quadrature envelope.
constexpr int kBandStep[kBandCount] = {6, 6, 6, 6, 6, 6, 4, 2, 1};
// The decimators and band filters take everything their line holds beyond
// their history, so that every sample reaches each of them exactly once and
// no backlog grows (of 441 samples a block, a half-band takes 440 and 442 in
// turn).
constexpr int kWholeLine = DelayLine::kCapacity;
// A band's mean square is half its envelope I² + Q² (for a tone, the squared
// amplitude), as every other level is a mean square.
constexpr float kEnvelopeToMeanSquare = 0.5f;

// Counts of 0 read as 1: their sums are 0 as well, so this is silence.
float Per(std::int32_t count) { return static_cast<float>(count > 0 ? count : 1); }
double PerD(std::int32_t count) { return static_cast<double>(count > 0 ? count : 1); }

}  // namespace

CLevelAnalyzer::CLevelAnalyzer()
{
    Reset();
    calibration = 35.0f;
    filterdesign::OctaveBandDesign band = filterdesign::DesignOctaveBand();
    std::copy(std::begin(band.coef), std::end(band.coef), bandCoef);
    bandNorm = band.norm;
    bandTaps = DelayLine::PrepareBandTaps(bandCoef, filterdesign::kBandPairs);
    current.next = nullptr;
    current.prev = nullptr;
}

CLevelAnalyzer::~CLevelAnalyzer() = default;

void CLevelAnalyzer::Reset()
{
    current.under = 0;
    current.over = 0;
    for (LevelGroup* g : {&current.levelA, &current.levelC, &current.levelZ})
        g->pk = g->I = g->F = g->S = g->eq = 0.0f;
    paths.Clear();
    std::fill(std::begin(runPeak), std::end(runPeak), 0);
    blocks = 0;
    intervalBlocks = 0;
    std::fill(std::begin(runSum), std::end(runSum), 0.0);
    std::fill(std::begin(intervalSum), std::end(intervalSum), 0.0);
    std::fill(std::begin(weighting), std::end(weighting), TimeWeighting{});
    doseSum = 0.0;
    std::fill(std::begin(bandFastMs), std::end(bandFastMs), 0.0f);
    std::fill(std::begin(bandSlowMs), std::end(bandSlowMs), 0.0f);
    std::fill(std::begin(bandRunSum), std::end(bandRunSum), 0.0f);
    std::fill(std::begin(bandIntervalSum), std::end(bandIntervalSum), 0.0f);
    std::fill(std::begin(bandRunBlocks), std::end(bandRunBlocks), 0);
    std::fill(std::begin(bandIntervalBlocks), std::end(bandIntervalBlocks), 0);
    // The cascade starts empty, as at construction: its filters see only the
    // new run's samples, and a band reads silence until its line has filled.
    for (DelayLine& line : lines)
        line.Clear();
    std::fill(std::begin(blockBandEnergy), std::end(blockBandEnergy), 0.0f);
    criterion = nextCriterion;
    threshold = nextThreshold;
    exchangeRate = nextExchangeRate;
    doseRule = CDoseRule(exchangeRate);
}

void CLevelAnalyzer::SetCalibration(float offsetDb)
{
    calibration = offsetDb;
    Reset();
}

void CLevelAnalyzer::SetDoseParameters(float newCriterion, float newThreshold, int newExchangeRate)
{
    nextCriterion = newCriterion;
    nextThreshold = newThreshold;
    nextExchangeRate = newExchangeRate;
}

float CLevelAnalyzer::Level(double meanSquare, double correction) const
{
    return static_cast<float>(10.0 * std::log10(meanSquare) + static_cast<double>(calibration) + correction);
}

float CLevelAnalyzer::FastLevel(Path p) const { return Level(weighting[p].fast + kEpsilonF, kCorrection[p]); }

float CLevelAnalyzer::SlowLevel(Path p) const { return Level(weighting[p].slow + kEpsilonF, kCorrection[p]); }

void CLevelAnalyzer::ProcessBlock(const std::int16_t* samples)
{
    // The octave bands analyse the Z signal, free of DC: the band filters
    // alone would let a large offset through some 91 dB down, into every band.
    CWeightingPaths::Sums sums = paths.Run(samples, kBlockSamples, zBlock);
    lines[0].Write(zBlock, kBlockSamples);
    for (int k = 0; k + 1 < kLines; ++k)
        lines[k].Decimate(lines[k + 1], kWholeLine);
    bool bandOutput[kLines];
    for (int k = 0; k < kLines; ++k) {
        float envelope = 0.0f;
        bandOutput[k] =
            lines[k].BandEnergy(DelayLine::kBandReader, envelope, bandTaps, bandNorm, kWholeLine, kBandStep[k]) > 0;
        blockBandEnergy[k] = envelope * kEnvelopeToMeanSquare;
    }

    const float ms[3] = {static_cast<float>(sums.a) * kInvBlock, static_cast<float>(sums.c) * kInvBlock,
                         static_cast<float>(sums.z) * kInvBlock};

    ++blocks;
    ++intervalBlocks;
    for (Path p : kPaths) {
        runSum[p] += ms[p];
        intervalSum[p] += ms[p];
    }
    for (int k = 0; k < kLines; ++k) {
        if (!bandOutput[k])
            continue;
        bandRunSum[k] += blockBandEnergy[k];
        bandIntervalSum[k] += blockBandEnergy[k];
        ++bandRunBlocks[k];
        ++bandIntervalBlocks[k];
    }

    // Impulse, Fast and Slow follow the run mean until they have enough
    // blocks to average over.
    float mean[3];
    for (Path p : kPaths)
        mean[p] = static_cast<float>(runSum[p]) / static_cast<float>(blocks);
    for (Path p : kPaths) {
        TimeWeighting& w = weighting[p];
        if (blocks >= kImpulseWarmUp) {
            w.impulseHold *= kImpulseDecay;
            w.impulseRise += (ms[p] - w.impulseRise) * kImpulseRise;
            if (w.impulseRise > w.impulseHold)
                w.impulseHold = w.impulseRise;
        } else {
            w.impulseRise = mean[p];
            w.impulseHold = mean[p];
        }
        if (blocks >= kFastWarmUp)
            w.fast += (ms[p] - w.fast) * kFast;
        else
            w.fast = mean[p];
    }
    for (int k = 0; k < kLines; ++k)
        bandFastMs[k] += (blockBandEnergy[k] - bandFastMs[k]) * kFast;
    for (Path p : kPaths) {
        TimeWeighting& w = weighting[p];
        if (blocks >= kSlowWarmUp)
            w.slow += (ms[p] - w.slow) * kSlow;
        else
            w.slow = mean[p];
    }
    for (int k = 0; k < kLines; ++k)
        bandSlowMs[k] += (blockBandEnergy[k] - bandSlowMs[k]) * kSlow;
}

void CLevelAnalyzer::FinishInterval(IntervalRecord& record)
{
    auto level = [this](double m, double correction) { return Level(m, correction); };
    LevelGroup* group[3] = {&current.levelA, &current.levelC, &current.levelZ};

    for (int k = 0; k < kLines; ++k) {
        current.bandEq[k] = level((bandRunSum[k] + kEpsilonF) / Per(bandRunBlocks[k]), 0.0);
        current.bandEqs[k] = level(bandIntervalSum[k] / Per(bandIntervalBlocks[k]) + kEpsilonF, 0.0);
        bandIntervalSum[k] = 0.0f;
        bandIntervalBlocks[k] = 0;
    }
    for (Path p : kPaths)
        group[p]->eq = level(runSum[p] * (1.0 / PerD(blocks)) + kEpsilon, kCorrection[p]);
    for (Path p : kPaths)
        group[p]->eqs = level(intervalSum[p] * (1.0 / PerD(intervalBlocks)) + kEpsilon, kCorrection[p]);
    // Each block of the interval counts in the dose at the interval's own
    // Leq, so the dose figures below include the interval just closed.
    if (current.levelA.eqs >= threshold)
        doseSum += static_cast<double>(intervalBlocks) * doseRule.Term(current.levelA.eqs);
    intervalBlocks = 0;
    std::fill(std::begin(intervalSum), std::end(intervalSum), 0.0);

    for (Path p : kPaths)
        runPeak[p] = std::max(runPeak[p], paths.Peak(p));
    for (Path p : kPaths)
        group[p]->pk = level(static_cast<float>(runPeak[p]) + kEpsilonF, kCorrection[p]);
    for (Path p : kPaths)
        group[p]->pks = level(static_cast<float>(paths.Peak(p)) + kEpsilonF, kCorrection[p]);
    paths.ClearPeaks();

    for (Path p : kPaths)
        group[p]->I = level(weighting[p].impulseHold + kEpsilonF, kCorrection[p]);
    for (Path p : kPaths)
        group[p]->F = level(weighting[p].fast + kEpsilonF, kCorrection[p]);
    for (int k = 0; k < kLines; ++k)
        current.bandFast[k] = level(bandFastMs[k] + kEpsilonF, 0.0);
    for (Path p : kPaths)
        group[p]->S = level(weighting[p].slow + kEpsilonF, kCorrection[p]);
    for (int k = 0; k < kLines; ++k)
        current.bandSlow[k] = level(bandSlowMs[k] + kEpsilonF, 0.0);

    CDoseRule::Figures dose = doseRule.Compute(doseSum, blocks, current.levelA.eq, criterion);
    current.avgLevel = dose.avgLevel;
    current.exposure = dose.exposure;
    current.projectedDose = dose.projectedDose;
    current.dose = dose.dose;

    std::memcpy(static_cast<void*>(&record), &current, kRecordBlockSize);
    record.next = nullptr;
    record.prev = nullptr;
}
