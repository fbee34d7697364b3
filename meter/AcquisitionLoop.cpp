#include "meter/AcquisitionLoop.h"

#include "analysis/Chunk.h"
#include "device/CJacketDevice.h"
#include "meter/MeterCore.h"
#include "platform/kernel/Thread.h"
#include "storage/PersistedSettings.h"

#include <cmath>
#include <new>

namespace acquisition {
namespace {

constexpr std::int32_t kChunkBytes = kChunkSamples * 2;

// Reads one chunk into the sample buffer; false when it did not arrive
// (a removed driver fails every read at once, before the monitor closes its
// handle, and the buffer then still holds the previous chunk).
bool ReadChunk(CJacketDevice& device, CMeterCore& core) { return device.Read(core.m_samples, nullptr, kChunkBytes); }

bool StopRequested(const CMeterCore& core) { return core.m_stopRequest.load() == 1; }

// Waits in 100 ms steps for the jacket; false when asked to stop meanwhile.
bool WaitForJacket(CJacketDevice& device, CMeterCore& core)
{
    while (!device.IsPresent()) {
        if (StopRequested(core))
            return false;
        Thread::Sleep(kPollMs);
        if (StopRequested(core))
            return false;
    }
    return true;
}

// After a read without data the jacket is given one poll interval before it
// is asked again, so that a failing driver does not keep the loop spinning.
// False when asked to stop.
bool PauseAfterNothing(CMeterCore& core)
{
    if (StopRequested(core))
        return false;
    Thread::Sleep(kPollMs);
    return !StopRequested(core);
}

// Discards the first 20 whole chunks after the jacket is there, so that the
// codec and the analyzers' filters settle. A read without data (the jacket
// pulled out) starts the count again once the jacket is back. False when
// asked to stop, which is looked at between reads.
bool Prime(CJacketDevice& device, CMeterCore& core)
{
    int primed = 0;
    while (primed < kPrimingChunks) {
        if (StopRequested(core) || !WaitForJacket(device, core))
            return false;
        if (ReadChunk(device, core)) {
            ++primed;
        } else {
            primed = 0;
            if (!PauseAfterNothing(core))
                return false;
        }
    }
    return true;
}

// The levels of the block the analyzer has just processed. The analyzer
// gives its Fast level in dB; the others follow from their mean squares at
// the same offset (calibration and weighting correction). `sumBefore` and
// `peakBefore`: the A interval sum and the C interval peak before the block.
BlockLevels LevelsAfterBlock(const CLevelAnalyzer& a, double& sumBefore, double& peakBefore)
{
    constexpr float kEpsilonF = 0.00005f;
    constexpr double kEpsilon = 0.00005;
    using Path = CLevelAnalyzer::Path;
    BlockLevels out;
    double offset[3];
    for (Path p : {Path::A, Path::C, Path::Z}) {
        const CLevelAnalyzer::TimeWeighting& w = a.Weighting(p);
        out.F[p] = a.FastLevel(p);
        out.S[p] = a.SlowLevel(p);
        offset[p] = static_cast<double>(out.F[p]) - 10.0 * std::log10(static_cast<double>(w.fast + kEpsilonF));
        out.I[p] = static_cast<float>(10.0 * std::log10(static_cast<double>(w.impulseHold + kEpsilonF)) + offset[p]);
    }
    const double sum = a.IntervalSum(Path::A);
    out.LAeq = static_cast<float>(10.0 * std::log10(sum - sumBefore + kEpsilon) + offset[Path::A]);
    sumBefore = sum;
    const double peak = a.IntervalPeak(Path::C);
    if (peak > peakBefore)
        out.LCpeak = static_cast<float>(10.0 * std::log10(peak + kEpsilon) + offset[Path::C]);
    peakBefore = peak;
    return out;
}

// RecordChunk's work under the analysis lock; `heard`, when given, gets
// the chunk and its block levels for the observer.
bool RecordLocked(CMeterCore& core, std::uint32_t generation, bool afterGap, RecordedChunk* heard)
{
    // Without memory the interval's record is lost, not the loop.
    auto* record = new (std::nothrow) IntervalRecord{};
    CriticalSection::Lock lock(core.m_analysisLock);
    // Samples read (partly) before a restart belong to the run before:
    // neither analysed into the new run nor kept.
    if (core.m_runGeneration.load() != generation) {
        delete record;
        return false;
    }
    IntervalRecord result{};
    CLevelAnalyzer& analyzer = core.FeedNext(core.m_runAnalyzer);
    if (heard) {
        heard->samples = core.m_samples;
        heard->firstBlock = analyzer.Blocks();
        heard->calibration = analyzer.Calibration();
        heard->generation = generation;
        double sumBefore = analyzer.IntervalSum(CLevelAnalyzer::Path::A);
        double peakBefore = analyzer.IntervalPeak(CLevelAnalyzer::Path::C);
        int b = 0;
        AnalyseChunk(analyzer, core.m_samples, result,
                     [&](const CLevelAnalyzer& a) { heard->blocks[b++] = LevelsAfterBlock(a, sumBefore, peakBefore); });
    } else {
        AnalyseChunk(analyzer, core.m_samples, result);
    }
    core.m_latestMaxima = core.m_runAnalyzer.Maxima();
    core.m_hasMaxima = true;
    core.m_histogram.Add(result.levelA.eqs);
    core.m_currentLevel.store(result.levelA.F);
    if (!record)
        return false;
    *record = result;
    const IntervalMaxima& m = core.m_latestMaxima;
    record->maxima = {m.LAFmax, m.LASmax, m.LAFmin, m.LCpeak, m.LZpeak};
    SetRangeFlags(*record, core.m_runAnalyzer, core.m_samples, kChunkSamples);
    if (afterGap)
        record->over = 1;
    core.NoteChunk(record->levelA.eqs, record->over != 0 || record->under != 0);
    // Still under the analysis lock: a restart either finds the record in
    // the list or comes after it was made.
    core.LinkInterval(record);
    return true;
}

}  // namespace

std::int32_t DeviceTypeOf(std::int32_t input)
{
    switch (input) {
    case 2:
    case 3:
    case 4:
        return 2;
    case 6:
        return 3;
    default:
        return 0;
    }
}

void MonitorChunk(CMeterCore& core)
{
    IntervalRecord record{};
    {
        CriticalSection::Lock lock(core.m_analysisLock);
        AnalyseChunk(core.FeedNext(core.m_monitorAnalyzer), core.m_samples, record);
        core.m_latestMaxima = core.m_monitorAnalyzer.Maxima();
        core.m_hasMaxima = true;
        SetRangeFlags(record, core.m_monitorAnalyzer, core.m_samples, kChunkSamples);
        core.NoteChunk(record.levelA.eqs, record.over != 0 || record.under != 0);
    }
    core.m_currentLevel.store(record.levelA.F);
}

bool RecordChunk(CMeterCore& core, std::uint32_t generation, bool afterGap, std::uint64_t observed)
{
    ChunkObserver* observer = observed != 0 ? core.m_chunkObserver : nullptr;
    if (!observer)
        return RecordLocked(core, generation, afterGap, nullptr);
    RecordedChunk heard;
    heard.test = static_cast<std::int32_t>(observed & 0xffffffffu);
    const bool recorded = RecordLocked(core, generation, afterGap, &heard);
    // Outside the analysis lock: the observer only takes a copy.
    if (recorded)
        observer->ChunkRecorded(heard);
    return recorded;
}

std::uint32_t Run(CJacketDevice& device, CMeterCore& core, const PersistedSettings& settings)
{
    device.Start();
    if (WaitForJacket(device, core)) {
        std::int32_t input = settings.m_input;
        device.SetInput(DeviceTypeOf(input), 1);
        device.SetGains(0, 0);
        device.SetCaptureFormat(0, 1, 0, kChunkSamples);
        core.SetCalibration(static_cast<float>(settings.m_calibration[input]));
        {
            CriticalSection::Lock lock(core.m_analysisLock);
            core.m_histogram.ResetBase(kHistogramBase);
        }
        if (Prime(device, core)) {
            while (core.m_stopRequest.load() == 0) {
                if (!WaitForJacket(device, core))
                    break;
                const std::uint32_t generation = core.m_runGeneration.load();
                // Before m_running: a start is told after m_running is set.
                const std::uint64_t observed = core.TestObserved();
                // Only a whole chunk is analysed; nothing else makes a record.
                if (!ReadChunk(device, core)) {
                    if (!PauseAfterNothing(core))
                        break;
                    continue;
                }
                if (core.m_running.load() == 1) {
                    RecordChunk(core, generation, (device.ReadStatus() & CJacketDevice::kStatusGap) != 0, observed);
                } else {
                    MonitorChunk(core);
                    core.TestStoppedSeen(observed);
                }
            }
        }
    }
    core.m_stopRequest.store(0);
    return 0;
}

}  // namespace acquisition
