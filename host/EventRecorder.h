#pragma once

#include "analysis/EventTrigger.h"
#include "meter/ChunkObserver.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The events of the meter's tests with their sound. The acquisition
// thread hands each chunk of a running test over (a copy into a slot, no
// more); a thread of its own finds the events, keeps the newest samples
// for their pre-trigger part, writes each clip beside the data file as it
// is heard and adds each finished event to the data file's sidecar. A clip
// that cannot be written stops the clips of that test, never the test:
// its events are still listed, without their sound, and the user is told
// once.
class EventRecorder : public ChunkObserver {
public:
    // Chunks that may wait for the writing thread: 30 s of sound.
    static constexpr std::size_t kWaitingChunks = 300;

    // `tell`: what the user is to hear of (a clip not written), on the
    // recorder's thread; the standard error's line when not given.
    explicit EventRecorder(const EventTriggers& triggers, std::function<void(const std::string&)> tell = {});
    ~EventRecorder() override;
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // Any thread; in effect from the next chunk on (events open under the
    // old triggers end there).
    void SetTriggers(const EventTriggers& triggers);
    EventTriggers Triggers() const;
    // What the user was last told ("" when nothing).
    std::string Problem() const;
    // Chunks the writing thread was too far behind to take.
    std::uint64_t DroppedChunks() const;

    // Ends the open events with the sound heard so far, writes their clips
    // and returns once everything handed in is done (the program ends).
    void Finish();
    // Returns once everything handed in so far is done.
    void Drain();

    void ChunkRecorded(const RecordedChunk& chunk) override;
    void TestStopped() override;
    void TestStarted(std::int32_t test, const std::string& dataPath) override;
    void MarkerTapped(int number) override;

private:
    struct Control;
    struct Slot;
    class Worker;

    void Push(Control control);
    void Run();

    std::function<void(const std::string&)> m_tell;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<Slot> m_slots;
    std::size_t m_head = 0, m_count = 0;
    std::uint64_t m_pushed = 0;  // chunks ever queued
    std::deque<Control> m_controls;
    std::uint64_t m_dropped = 0;
    bool m_busy = false;
    bool m_stop = false;
    EventTriggers m_triggers;
    std::string m_problem;
    std::unique_ptr<Worker> m_worker;
    std::thread m_thread;
};
