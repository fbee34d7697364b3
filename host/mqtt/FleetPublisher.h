#pragma once

#include "analysis/IntervalRecord.h"
#include "host/mqtt/DiskQueue.h"
#include "host/mqtt/FleetMessages.h"
#include "host/mqtt/MqttLink.h"
#include "host/mqtt/MqttUrl.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class UiMessageQueue;

namespace mqtt {

// What the publisher reads of the meter, on the interface thread.
struct MeterSnapshot {
    bool running = false;
    bool jacket = false;
    std::int32_t test = 0;  // the meter's own test number
    int input = 0;
    double constant = 0;   // the selected input's calibration constant, dB
    std::string dataPath;  // device path of the data file
};

struct FleetSettings {
    MqttUrl url;
    std::optional<std::string> password;
    std::string caFile;
    std::string meterId;
    int everyIntervals = 1;                 // 100 ms intervals a message covers
    std::uint64_t queueBytes = 1ull << 30;  // the on-disk queue's bound
};

// Publishes a meter on PREFIX/METER/{interval,event,calibration,state}.
// Every message goes through the on-disk queue in the data file's folder
// (subfolder mqtt-queue) and leaves it once the broker has it.
//
// Tests are numbered here, not by the meter: the meter starts again at 1
// after a restart, while a receiver needs (meter, test, interval) to name
// one interval for good. So each test the meter starts, or goes on with
// after a restart, is the one after the last this meter published (kept in
// the queue's folder), and its intervals count from 1.
//
// Interval and Sample run on the interface thread; the connection has a
// thread of its own. Problems are told once, through tell.
class FleetPublisher {
public:
    using Tell = std::function<void(const std::string& line)>;

    FleetPublisher(FleetSettings settings, std::function<MeterSnapshot()> sample, Tell tell);
    ~FleetPublisher();
    FleetPublisher(const FleetPublisher&) = delete;
    FleetPublisher& operator=(const FleetPublisher&) = delete;

    // An interval the view took; `newer` of the same tick follow it.
    void Interval(const IntervalRecord& record, int newer);
    // Looks at the meter for changes: run and pause, the jacket, the
    // calibration; publishes the state when it changed.
    void Sample();
    // Samples the meter every `period`, on the thread of ui.
    void Watch(std::shared_ptr<UiMessageQueue> ui, std::chrono::milliseconds period);
    // The last state ("offline"), what can be sent in `grace`, and the end.
    // On the interface thread, after the watch has no more to do there.
    void Stop(std::chrono::milliseconds grace);

    // Where the queue is, once opened (the first call of either above).
    std::filesystem::path QueueFolder() const { return m_folder; }

private:
    bool Open(const MeterSnapshot& now);
    void Push(const std::string& kind, const std::string& payload, bool retain);
    void Event(const std::string& kind, const std::string& detail);
    void PublishState(const MeterSnapshot& now, const std::string& status);
    void FlushPeriod();
    void SaveLastTest();
    Stamp StampNow(std::int64_t timeMs = 0) const;
    std::string Topic(const std::string& kind) const;

    FleetSettings m_settings;
    std::function<MeterSnapshot()> m_sample;
    Tell m_tell;
    std::filesystem::path m_folder;
    std::unique_ptr<DiskQueue> m_queue;
    std::unique_ptr<MqttLink> m_link;
    bool m_openFailed = false;
    bool m_stopped = false;

    // The numbering.
    std::int64_t m_test = 0;                  // published test, 0 before the first
    std::int64_t m_interval = 0;              // the latest interval of m_test
    std::optional<std::int32_t> m_meterTest;  // the meter's number of m_test
    std::int64_t m_lastTimeMs = 0;
    PeriodFigures m_period;
    std::int64_t m_periodTimeMs = 0;
    bool m_lastOver = false;

    // What the last sample saw.
    std::optional<MeterSnapshot> m_seen;
    bool m_droppedTold = false;
    bool m_failTold = false;

    // The watch: a thread that asks the interface thread for a sample. What
    // it posts holds the gate, which Stop closes, not the publisher.
    struct Gate {
        std::mutex lock;
        FleetPublisher* publisher = nullptr;
        bool queued = false;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    std::mutex m_watchLock;
    std::condition_variable m_watchWake;
    bool m_watchStop = false;
    std::thread m_watch;
};

}  // namespace mqtt
