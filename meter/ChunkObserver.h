#pragma once

#include "analysis/Chunk.h"
#include "analysis/EventTrigger.h"

#include <cstdint>
#include <string>

// One chunk recorded into a test's run, with the levels of its ten blocks:
// what the acquisition thread hands to an observer. Valid during the call.
struct RecordedChunk {
    const std::int16_t* samples = nullptr;  // kChunkSamples counts
    BlockLevels blocks[kBlocksPerChunk];
    std::int64_t firstBlock = 0;   // of the run, from its start
    float calibration = 0.0f;      // dB, in the levels and the counts' meaning
    std::uint32_t generation = 0;  // the run's restart count
    std::int32_t test = 0;         // the test's number
};

// What hears the sound of a running test besides the analysis: set on the
// meter core before the acquisition thread starts and kept for its life.
// The acquisition thread's calls must return at once (no disk, no wait);
// the interface thread's calls come from the view.
class ChunkObserver {
public:
    virtual ~ChunkObserver() = default;
    // The acquisition thread: a chunk of a running test.
    virtual void ChunkRecorded(const RecordedChunk& chunk) = 0;
    // The acquisition thread: the test stopped (a pause or its end).
    virtual void TestStopped() = 0;
    // The interface thread: a test starts or goes on, recorded into the
    // data file at dataPath (a device path).
    virtual void TestStarted(std::int32_t test, const std::string& dataPath) = 0;
    // The interface thread: a marker was set while the test runs.
    virtual void MarkerTapped(int number) = 0;
};
