/*
 * Watches a meter and puts its intervals, events and state changes into a disk queue, over which
 * an MqttLink is set up. Interval takes each record and publishes whole periods, while Sample
 * compares the meter with the last snapshot and publishes what changed. Both open the queue on
 * first use. The Watch thread never samples by itself: it asks the interface thread to, through a
 * shared gate that outlives the publisher. Stop sends what is left and a final state.
 */
#include "host/mqtt/FleetPublisher.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/UiMessageQueue.h"

#include <algorithm>
#include <fstream>

namespace mqtt {

namespace {

constexpr std::int64_t kIntervalMs = 100;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

FleetPublisher::FleetPublisher(FleetSettings settings, std::function<MeterSnapshot()> sample, Tell tell)
    : m_settings(std::move(settings)), m_sample(std::move(sample)), m_tell(std::move(tell))
{
    m_gate->publisher = this;
}

// Without a Stop before it, the unfinished period and the offline state are not published. The
// gate is cleared first, so a sample still waiting in the interface queue finds no publisher.
FleetPublisher::~FleetPublisher()
{
    {
        std::lock_guard guard(m_gate->lock);
        m_gate->publisher = nullptr;
    }
    {
        std::lock_guard guard(m_watchLock);
        m_watchStop = true;
    }
    m_watchWake.notify_all();
    if (m_watch.joinable())
        m_watch.join();
    if (m_link)
        m_link->Stop(std::chrono::milliseconds(0));
}

std::string FleetPublisher::Topic(const std::string& kind) const
{
    return m_settings.url.prefix + "/" + m_settings.meterId + "/" + kind;
}

// A failure is reported once and not tried again, so later calls return false quietly. Success
// sets both m_queue and m_link, which lets other methods test m_queue alone.
bool FleetPublisher::Open(const MeterSnapshot& now)
{
    if (m_queue)
        return true;
    if (m_openFailed || m_stopped)
        return false;
    std::string error;
    auto dataFile = DeviceFileSystem::ToHost(now.dataPath, &error);
    m_folder = (dataFile ? dataFile->parent_path() : DeviceFileSystem::Root()) / "mqtt-queue";
    m_queue = DiskQueue::Open(m_folder, m_settings.queueBytes, error);
    if (!m_queue) {
        m_openFailed = true;
        m_tell("mqtt: nothing is published: " + error);
        return false;
    }
    std::ifstream in(m_folder / "last-test");
    // The count of tests goes on across restarts: with 7 in the file, the next new test is
    // published as 8. A missing or unreadable number leaves m_test as it is.
    long long last = 0;
    if (in >> last && last > 0)
        m_test = last;
    MqttLink::Settings link;
    link.url = m_settings.url;
    link.password = m_settings.password;
    link.caFile = m_settings.caFile;
    link.clientId = "tvk7-" + m_settings.meterId;
    link.willTopic = Topic("state");
    link.willPayload = OfflineWillJson(m_settings.meterId, m_test, m_interval);
    m_link = std::make_unique<MqttLink>(std::move(link), *m_queue, m_tell);
    return true;
}

void FleetPublisher::SaveLastTest()
{
    auto tmp = m_folder / "last-test.new";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << m_test << "\n";
        if (!out.flush()) {
            m_tell("mqtt: cannot write " + tmp.string() + ": a restart may number its tests again");
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, m_folder / "last-test", ec);
}

// The number is only looked up here and taken later by the queue's Push, so each stamp must be
// pushed before the next is made, all on one thread; otherwise two messages would carry the same
// number. A timeMs of 0 means now.
Stamp FleetPublisher::StampNow(std::int64_t timeMs) const
{
    Stamp s;
    s.meter = m_settings.meterId;
    s.seq = m_queue->NextSeq();
    s.test = m_test;
    s.interval = m_interval;
    s.timeMs = timeMs ? timeMs : NowMs();
    return s;
}

// Told once for each run of failures, as a success resets m_failTold; the full queue is told only
// once.
void FleetPublisher::Push(const std::string& kind, const std::string& payload, bool retain)
{
    std::string error;
    if (!m_queue->Push(Topic(kind), payload, retain, error)) {
        if (!m_failTold)
            m_tell("mqtt: cannot keep a message: " + error);
        m_failTold = true;
        return;
    }
    m_failTold = false;
    if (!m_droppedTold && m_queue->Dropped() > 0) {
        m_droppedTold = true;
        m_tell("mqtt: the queue on disk is full (" + std::to_string(m_settings.queueBytes >> 20) +
               " MB): the oldest messages are dropped and counted");
    }
}

void FleetPublisher::Event(const std::string& kind, const std::string& detail)
{
    Push("event", EventJson(StampNow(), kind, detail), false);
}

void FleetPublisher::PublishState(const MeterSnapshot& now, const std::string& status)
{
    Push("state", StateJson(StampNow(), status, now.running, now.jacket), true);
}

void FleetPublisher::FlushPeriod()
{
    if (m_period.Empty())
        return;
    Push("interval", m_period.Json(StampNow(m_periodTimeMs)), false);
    m_period.Clear();
}

void FleetPublisher::Interval(const IntervalRecord& record, int newer)
{
    MeterSnapshot now = m_sample();
    if (!Open(now))
        return;
    if (m_meterTest != now.test) {
        // The old test's period must go out before m_test and m_interval change, or its records
        // would be stamped with the new test.
        FlushPeriod();
        ++m_test;
        m_interval = 0;
        m_meterTest = now.test;
        m_lastOver = false;
        SaveLastTest();
        Event("test", "the meter's test " + std::to_string(now.test));
    }
    ++m_interval;
    // The interval ended when it was taken, less one interval for each
    // newer one taken with it, and never before the one before had.
    std::int64_t end = std::max(NowMs() - kIntervalMs * newer, m_lastTimeMs + kIntervalMs);
    // With the clock at 10000 and newer at 2, the end is 9800; if the previous end was 9750, it
    // becomes 9850. Times thus rise by at least 100 ms even when the clock is set back.
    m_lastTimeMs = end;
    bool over = record.over == 1;
    // Only the first of a run of overloaded intervals gives an event; m_lastOver is reset with
    // each new test, so a lasting overload is reported there again.
    if (over && !m_lastOver)
        Event("overload", "a sample above the linear range");
    m_lastOver = over;
    m_period.Add(record);
    m_periodTimeMs = end;
    // With everyIntervals at 10, ten records make one message, stamped with the number and end
    // time of the last.
    if (m_period.Count() >= m_settings.everyIntervals)
        FlushPeriod();
}

void FleetPublisher::Sample()
{
    MeterSnapshot now = m_sample();
    if (!Open(now))
        return;
    if (!m_seen) {
        PublishState(now, "online");
        Push("calibration", CalibrationJson(StampNow(), now.input, now.constant), false);
        m_seen = now;
        return;
    }
    // This refers into m_seen itself, so m_seen may be replaced only after all the comparisons.
    const MeterSnapshot& was = *m_seen;
    bool changed = false;
    if (now.running != was.running) {
        // The partial period goes out before the pause event, so the messages keep the order in
        // which things happened.
        if (!now.running)
            FlushPeriod();
        Event(now.running ? "run" : "pause", "");
        changed = true;
    }
    if (now.jacket != was.jacket) {
        Event(now.jacket ? "jacket-attached" : "jacket-detached", "");
        changed = true;
    }
    if (now.input != was.input || now.constant != was.constant)
        Push("calibration", CalibrationJson(StampNow(), now.input, now.constant), false);
    if (changed)
        PublishState(now, "online");
    m_seen = now;
}

void FleetPublisher::Watch(std::shared_ptr<UiMessageQueue> ui, std::chrono::milliseconds period)
{
    m_watch = std::thread([this, ui = std::move(ui), period, gate = m_gate] {
        std::unique_lock lock(m_watchLock);
        // The stop flag is tested under m_watchLock, where Stop also sets it, so a wake-up cannot
        // slip in between the test and the wait.
        while (!m_watchWake.wait_for(lock, period, [this] { return m_watchStop; })) {
            {
                std::lock_guard guard(gate->lock);
                // A busy interface thread gets one sample waiting, not a pile.
                if (gate->queued)
                    continue;
                gate->queued = true;
            }
            ui->RunWhenIdle([gate] {
                FleetPublisher* p;
                {
                    std::lock_guard guard(gate->lock);
                    gate->queued = false;
                    p = gate->publisher;
                }
                // Sample runs without the gate's lock, so clearing the publisher does not hold up
                // a call already under way; Stop and the destructor must not run beside it.
                if (p)
                    p->Sample();
            });
        }
    });
}

void FleetPublisher::Stop(std::chrono::milliseconds grace)
{
    {
        std::lock_guard guard(m_gate->lock);
        m_gate->publisher = nullptr;
    }
    {
        std::lock_guard guard(m_watchLock);
        m_watchStop = true;
    }
    m_watchWake.notify_all();
    if (m_watch.joinable())
        m_watch.join();
    // Done once, and only if the queue was opened. The offline state is queued before the link is
    // stopped, so that it can still be sent within the grace time; what remains stays on disk.
    if (m_queue && !m_stopped) {
        FlushPeriod();
        MeterSnapshot last = m_seen.value_or(MeterSnapshot{});
        last.running = false;
        PublishState(last, "offline");
        m_link->Stop(grace);
        if (std::uint64_t dropped = m_queue->Dropped())
            m_tell("mqtt: " + std::to_string(dropped) + " messages were dropped from the full queue");
        if (std::uint64_t waiting = m_queue->Waiting())
            m_tell("mqtt: " + std::to_string(waiting) + " messages wait in " + m_folder.string() + " for the broker");
    }
    m_stopped = true;
}

}  // namespace mqtt
