#include "analysis/LevelAnalyzer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace {

using Path = CWeightingPaths::Path;
constexpr Path kPaths[] = {CWeightingPaths::A, CWeightingPaths::C, CWeightingPaths::Z};

constexpr float kEpsilonF = 0.00005f;
constexpr double kEpsilon = 0.00005;
// Weighting corrections, the single-precision values widened.
constexpr double kCorrection[3] = {static_cast<double>(1.45f), static_cast<double>(0.05f), 0.0};

// Per-block averaging coefficients: 35 ms, 125 ms and 1 s time constants,
// and the Impulse hold's decay to half the mean square per second.
// They start from rest, as an ideal meter's do.
constexpr float kImpulseRise = 0.2485f;
constexpr float kImpulseDecay = 0.99309248f;
constexpr float kFast = 0.07688f;
constexpr float kSlow = 0.00995f;
// A path's sums and peaks in squared sample units.
constexpr double kPathUnit[3] = {1.0 / (1 << 2 * CWeightingPaths::kFraction),
                                 1.0 / (1 << 2 * CWeightingPaths::kFraction), 1.0};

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
double PerD(std::int32_t count) { return static_cast<double>(count > 0 ? count : 1); }

}  // namespace

CLevelAnalyzer::CLevelAnalyzer()
{
    Reset();
    calibration = 35.0f;
    for (int k = 0; k < kLines; ++k) {
        filterdesign::OctaveBandDesign band = filterdesign::DesignOctaveBand(k);
        std::copy(std::begin(band.coef), std::end(band.coef), bandCoef[k]);
        bandNorm[k] = band.norm;
        bandTaps[k] = DelayLine::PrepareBandTaps(bandCoef[k], filterdesign::kBandPairs);
    }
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
    paths.ClearPeaks();
    std::fill(std::begin(runPeak), std::end(runPeak), 0);
    blocks = 0;
    intervalBlocks = 0;
    std::fill(std::begin(runSum), std::end(runSum), 0.0);
    std::fill(std::begin(intervalSum), std::end(intervalSum), 0.0);
    doseSum = 0.0;
    for (CEnergySums& band : bandSums)
        band.Clear();
    criterion = nextCriterion;
    threshold = nextThreshold;
    exchangeRate = nextExchangeRate;
    doseRule = CDoseRule(exchangeRate);
}

void CLevelAnalyzer::ContinueSignalOf(const CLevelAnalyzer& other)
{
    if (&other == this)
        return;
    const std::int64_t peaks[3] = {paths.Peak(Path::A), paths.Peak(Path::C), paths.Peak(Path::Z)};
    paths = other.paths;
    paths.SetPeaks(peaks[Path::A], peaks[Path::C], peaks[Path::Z]);
    for (int k = 0; k < kLines; ++k)
        lines[k].CopyFrom(other.lines[k]);
    std::copy(std::begin(other.weighting), std::end(other.weighting), weighting);
    std::copy(std::begin(other.bandFastMs), std::end(other.bandFastMs), bandFastMs);
    std::copy(std::begin(other.bandSlowMs), std::end(other.bandSlowMs), bandSlowMs);
}

double CLevelAnalyzer::IntervalPeak(Path p) const { return static_cast<double>(paths.Peak(p)) * kPathUnit[p]; }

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
        bandOutput[k] = lines[k].BandEnergy(DelayLine::kBandReader, envelope, bandTaps[k], bandNorm[k], kWholeLine,
                                            kBandStep[k]) > 0;
        blockBandEnergy[k] = envelope * kEnvelopeToMeanSquare;
    }

    float ms[3];
    for (Path p : kPaths)
        ms[p] = static_cast<float>(static_cast<double>(p == Path::A       ? sums.a
                                                           : p == Path::C ? sums.c
                                                                          : sums.z) *
                                   kPathUnit[p] / kBlockSamples);

    ++blocks;
    ++intervalBlocks;
    for (Path p : kPaths) {
        runSum[p] += ms[p];
        intervalSum[p] += ms[p];
    }
    for (int k = 0; k < kLines; ++k)
        if (bandOutput[k])
            bandSums[k].Add(blockBandEnergy[k]);

    for (Path p : kPaths) {
        TimeWeighting& w = weighting[p];
        w.impulseHold *= kImpulseDecay;
        w.impulseRise += (ms[p] - w.impulseRise) * kImpulseRise;
        if (w.impulseRise > w.impulseHold)
            w.impulseHold = w.impulseRise;
        w.fast += (ms[p] - w.fast) * kFast;
        w.slow += (ms[p] - w.slow) * kSlow;
    }
    for (int k = 0; k < kLines; ++k) {
        bandFastMs[k] += (blockBandEnergy[k] - bandFastMs[k]) * kFast;
        bandSlowMs[k] += (blockBandEnergy[k] - bandSlowMs[k]) * kSlow;
    }
    const TimeWeighting& a = weighting[Path::A];
    const bool first = intervalBlocks == 1;
    fastMaxA = first ? a.fast : std::max(fastMaxA, a.fast);
    fastMinA = first ? a.fast : std::min(fastMinA, a.fast);
    slowMaxA = first ? a.slow : std::max(slowMaxA, a.slow);
}

void CLevelAnalyzer::FinishInterval(IntervalRecord& record)
{
    auto level = [this](double m, double correction) { return Level(m, correction); };
    LevelGroup* group[3] = {&current.levelA, &current.levelC, &current.levelZ};

    for (int k = 0; k < kLines; ++k) {
        CEnergySums& band = bandSums[k];
        current.bandEq[k] = level((band.Run() + kEpsilon) / PerD(band.RunBlocks()), 0.0);
        current.bandEqs[k] = level(band.Interval() / PerD(band.IntervalBlocks()) + kEpsilon, 0.0);
        band.CloseInterval();
    }
    for (Path p : kPaths)
        group[p]->eq = level(runSum[p] * (1.0 / PerD(blocks)) + kEpsilon, kCorrection[p]);
    underRange = false;
    for (Path p : kPaths) {
        const double ms = intervalSum[p] * (1.0 / PerD(intervalBlocks)) + kEpsilon;
        group[p]->eqs = level(ms, kCorrection[p]);
        underRange = underRange || 10.0 * std::log10(ms) + kCorrection[p] < kLinearFloorDb[p];
    }
    // Each block of the interval counts in the dose at the interval's own
    // Leq, so the dose figures below include the interval just closed.
    if (current.levelA.eqs >= threshold)
        doseSum += static_cast<double>(intervalBlocks) * doseRule.Term(current.levelA.eqs);
    const std::int32_t intervalBlocksDone = intervalBlocks;
    intervalBlocks = 0;
    std::fill(std::begin(intervalSum), std::end(intervalSum), 0.0);

    for (Path p : kPaths)
        runPeak[p] = std::max(runPeak[p], paths.Peak(p));
    for (Path p : kPaths)
        group[p]->pk = level(static_cast<double>(runPeak[p]) * kPathUnit[p] + kEpsilon, kCorrection[p]);
    for (Path p : kPaths)
        group[p]->pks = level(IntervalPeak(p) + kEpsilon, kCorrection[p]);
    // With no block in the interval, the averages as they stand.
    if (intervalBlocksDone == 0) {
        fastMaxA = fastMinA = weighting[Path::A].fast;
        slowMaxA = weighting[Path::A].slow;
    }
    maxima.LAFmax = level(fastMaxA + kEpsilonF, kCorrection[Path::A]);
    maxima.LAFmin = level(fastMinA + kEpsilonF, kCorrection[Path::A]);
    maxima.LASmax = level(slowMaxA + kEpsilonF, kCorrection[Path::A]);
    maxima.LCpeak = current.levelC.pks;
    maxima.LZpeak = current.levelZ.pks;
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
