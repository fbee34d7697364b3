/*
 * Turns the jacket's samples into levels on a thread of its own, one chunk at a time. Outside a
 * test a separate analyzer yields just the current level; during one, the chunk also feeds the
 * histogram and becomes a record in the interval list, which the view takes. One lock guards the
 * analyzers and the histogram, another the list.
 */
#include "app/AcquisitionLoop.h"

#include "analysis/Chunk.h"
#include "app/MeterCore.h"
#include "app/files/PersistedSettings.h"
#include "device/CJacketDevice.h"
#include "platform/kernel/Thread.h"

#include <new>

namespace acquisition {
namespace {

constexpr std::int32_t kChunkBytes = kChunkSamples * 2;

// Waits in 100 ms steps for the jacket; false when asked to stop meanwhile.
bool WaitForJacket(CJacketDevice& device, CMeterCore& core)
{
    // The flag is looked at on both sides of the sleep, so a stop waits for one 100 ms step at
    // most.
    while (!device.IsPresent()) {
        if (core.m_stopRequest.load() == 1)
            return false;
        Thread::Sleep(kPollMs);
        if (core.m_stopRequest.load() == 1)
            return false;
    }
    return true;
}

void MonitorChunk(CMeterCore& core)
{
    IntervalRecord record{};
    {
        CriticalSection::Lock lock(core.m_analysisLock);
        AnalyseChunk(core.m_monitorAnalyzer, core.m_samples, record);
    }
    core.m_currentLevel.store(record.levelA.F);
}

void RecordChunk(CMeterCore& core)
{
    IntervalRecord result{};
    {
        // Analyzer and histogram change under one hold of the lock, so its next holder finds this
        // chunk in both.
        CriticalSection::Lock lock(core.m_analysisLock);
        AnalyseChunk(core.m_runAnalyzer, core.m_samples, result);
        core.m_histogram.Add(result.levelA.eqs);
    }
    core.m_currentLevel.store(result.levelA.F);
    SetRangeFlags(result, core.m_samples, kChunkSamples);

    // Without memory the interval's record is lost, not the loop.
    auto* record = new (std::nothrow) IntervalRecord(result);
    if (!record)
        return;
    CriticalSection::Lock lock(core.m_listLock);
    // The newest record is the head: after records 1, 2 and 3, next leads from 3 to 2 to 1, and
    // prev leads back.
    record->next = core.m_intervalList;
    if (core.m_intervalList)
        core.m_intervalList->prev = record;
    core.m_intervalList = record;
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
        for (int i = 0; i < kPrimingChunks; ++i)
            device.Read(core.m_samples, nullptr, kChunkBytes);

        while (core.m_stopRequest.load() == 0) {
            if (!WaitForJacket(device, core))
                break;
            device.Read(core.m_samples, nullptr, kChunkBytes);
            if (core.m_running.load() == 1)
                RecordChunk(core);
            else
                MonitorChunk(core);
        }
    }
    // CTVKApp::ExitInstance waits for this 0, so it comes after the last use of device and core,
    // whichever way the loop ended.
    core.m_stopRequest.store(0);
    return 0;
}

}  // namespace acquisition
