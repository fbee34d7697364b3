/*
 * Carries recorded sound from the acquisition thread to a second thread that turns it into events
 * and clips. Chunks go into a ring of slots and commands into a queue, both under m_mutex, and a
 * command is stamped with the number of chunks queued before it. Run takes the two in that order
 * and hands them to the Worker with the mutex released, so slow file work does not hold up the
 * acquisition thread. The Worker feeds the sample ring and the trigger, after which Changes opens,
 * fills and closes the clips.
 */
#include "host/EventRecorder.h"

#include "analysis/LevelAnalyzer.h"
#include "formats/MeasurementSidecarData.h"
#include "host/ClipWriter.h"
#include "host/SampleRing.h"
#include "platform/kernel/DeviceFileSystem.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>

namespace {

constexpr int kBlockSamples = CLevelAnalyzer::kBlockSamples;
// Enough for the longest pre-trigger time before the start of the longest
// level that must last before it is an event, and the chunk that tells it.
const std::int64_t kRingBlocks = 2 * CEventTrigger::Blocks(EventTriggers::kLongest) + 2 * kBlocksPerChunk;

// A block is 10 ms, so 250 blocks are 2.5 s.
double Seconds(std::int64_t blocks) { return static_cast<double>(blocks) / 100.0; }

}  // namespace

// A command for the worker, kept in order with the sound: one stamped with afterChunks 12 waits
// until 12 chunks are done, even if it was queued while several of them were still waiting.
struct EventRecorder::Control {
    enum class Kind { started, stopped, marker, triggers, finish } kind = Kind::stopped;
    std::uint64_t afterChunks = 0;  // applied once this many chunks are done
    std::int32_t test = 0;
    std::string path;
    int number = 0;
    EventTriggers triggers;
};

// The chunk handed over points at samples of the caller, so the slot keeps its own copy and its
// chunk points there. m_slots is sized once and not resized, which keeps those pointers good.
struct EventRecorder::Slot {
    RecordedChunk chunk;
    std::int16_t samples[kChunkSamples];
};

// Everything of the recorder's own thread: nothing here is shared.
class EventRecorder::Worker {
public:
    Worker(const EventTriggers& triggers, std::function<void(const std::string&)> tell)
        : m_tell(std::move(tell)), m_ring(kRingBlocks, kBlockSamples), m_trigger(triggers)
    {
    }

    // Takes the next chunk. The ring gets the samples before Changes runs, because clips are
    // written out of the ring.
    void Chunk(const RecordedChunk& c)
    {
        const bool sameRun = m_inRun && c.test == m_test && c.generation == m_generation;
        // A gap within the same run also ends the open events, but only a new test or generation
        // allows clips again and starts a fresh trigger with the same settings. FinishAll has to
        // come before the ring is cleared and before m_test changes, as it still writes the old
        // sound under the old test.
        if (!sameRun || c.firstBlock != m_nextBlock) {
            // A new test or run, or sound missing: what was open ends.
            FinishAll();
            m_ring.Clear();
            if (!sameRun) {
                m_clipsOff = false;
                m_trigger = CEventTrigger(m_trigger.Triggers());
            }
            m_inRun = true;
            m_test = c.test;
            m_generation = c.generation;
        }
        m_calibration = c.calibration;
        m_ring.Append(c.firstBlock, c.samples, kBlocksPerChunk);
        for (int b = 0; b < kBlocksPerChunk; ++b)
            m_trigger.Add(c.firstBlock + b, c.blocks[b]);
        m_nextBlock = c.firstBlock + kBlocksPerChunk;
        Changes();
    }

    // Only the path is taken; the test number comes with the chunks.
    void Started(std::int32_t, const std::string& path) { m_path = path; }
    void Marker(int number)
    {
        m_trigger.Marker(number);
        Changes();
    }
    void Triggers(const EventTriggers& t)
    {
        m_trigger.Set(t);
        Changes();
    }
    // The test stopped: events and clips end with what was heard.
    void FinishAll()
    {
        m_trigger.Finish();
        Changes(true);
    }

private:
    // One event from its start until it is listed. It stays in m_clips without a writer when its
    // sound cannot be written, so that the event itself is still kept.
    struct Clip {
        int id = 0;
        std::int32_t number = 0;
        std::int32_t test = 0;
        std::string path;  // the measurement's device path
        std::string name;  // "" once given up
        DetectedEvent event;
        std::unique_ptr<ClipWriter> writer;
        std::int64_t startBlock = 0;           // of the clip
        std::int64_t written = 0;              // blocks written so far, from startBlock
        std::optional<std::int64_t> endBlock;  // known once the event ended
    };

    // The trigger's news, then every clip brought up to the sound heard;
    // `stopping`: no more sound comes for the clips open.
    void Changes(bool stopping = false)
    {
        // Starts are added to m_clips before the passes below go over it, so a new clip gets its
        // pre-trigger sound in this same call.
        for (CEventTrigger::Change& change : m_trigger.Take()) {
            if (change.kind == CEventTrigger::Change::Kind::started) {
                Begin(change);
                continue;
            }
            for (Clip& clip : m_clips)
                if (clip.id == change.id) {
                    clip.event = change.event;
                    const std::int64_t post = CEventTrigger::Blocks(m_trigger.Triggers().post_s);
                    // The event's end is not yet the clip's: with a post time of 200 blocks, an
                    // event ending at block 500 gives a clip ending at block 700, and the clip
                    // stays open until that sound has come.
                    clip.endBlock = change.event.endBlock + post;
                }
        }
        for (Clip& clip : m_clips) {
            // Brings the end back to the last block heard, so the clip is full after WriteHeard
            // and is kept below instead of waiting for its post time.
            if (stopping)
                clip.endBlock = std::min(clip.endBlock.value_or(m_ring.End()), m_ring.End());
            WriteHeard(clip);
        }
        for (auto it = m_clips.begin(); it != m_clips.end();) {
            // The end is exclusive: a clip from block 800 with 450 blocks written is complete at
            // endBlock 1250.
            if (it->endBlock && it->startBlock + it->written >= *it->endBlock) {
                Keep(*it);
                it = m_clips.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Begin(const CEventTrigger::Change& change)
    {
        Clip clip;
        clip.id = change.id;
        clip.test = m_test;
        clip.path = m_path;
        clip.event = change.event;
        const std::int64_t pre = CEventTrigger::Blocks(m_trigger.Triggers().pre_s);
        // The pre-trigger part reaches no further back than the ring: for an event at block 1000
        // with 300 blocks of pre time and a ring that begins at 800, the clip starts at 800, not
        // 700.
        clip.startBlock = std::max(m_ring.First(), change.event.startBlock - pre);
        // An event takes a number even when it gets no clip.
        clip.number = NextNumber(clip.path);
        if (!m_clipsOff && !clip.path.empty()) {
            const std::string name = formats::ClipName(clip.path, clip.number);
            std::string error;
            std::optional<std::filesystem::path> host = DeviceFileSystem::ToHost(SiblingPath(clip.path, name), &error);
            if (host)
                clip.writer = ClipWriter::Create(*host, m_calibration, error);
            // This clip is not in m_clips yet, so GiveUpClips does not see it; its name simply
            // stays empty.
            if (clip.writer)
                clip.name = name;
            else
                GiveUpClips(error);
        }
        m_clips.push_back(std::move(clip));
    }

    void WriteHeard(Clip& clip)
    {
        const std::int64_t until = std::min(clip.endBlock.value_or(m_ring.End()), m_ring.End());
        // Blocks the ring no longer holds cannot come any more.
        if (clip.startBlock + clip.written < m_ring.First() && clip.writer)
            GiveUp(clip, "the sound before it was no longer kept");
        for (std::int64_t b = clip.startBlock + clip.written; b < until; ++b) {
            std::string error;
            if (clip.writer && !clip.writer->Write(m_ring.Block(b), kBlockSamples, error))
                GiveUp(clip, error);
            // Counted without a writer too, since this count is what lets Changes see that the
            // event is over.
            ++clip.written;
        }
    }

    // Needs a clip that still has its writer. It drops this file first, then the others of the
    // test through GiveUpClips.
    void GiveUp(Clip& clip, const std::string& error)
    {
        clip.writer->Abandon();
        clip.writer.reset();
        clip.name.clear();
        GiveUpClips(error);
    }

    // The clips of this test stop; the user hears of it once.
    void GiveUpClips(const std::string& error)
    {
        // Clips are changed in place and none is erased, because Changes may be going over m_clips
        // at this moment.
        for (Clip& other : m_clips)
            if (other.writer && other.test == m_test) {
                other.writer->Abandon();
                other.writer.reset();
                other.name.clear();
            }
        if (m_clipsOff)
            return;
        m_clipsOff = true;
        m_tell("the clips of test " + std::to_string(m_test) + "'s events cannot be written (" + error +
               "); its events are listed without them from now on");
    }

    void Keep(Clip& clip)
    {
        std::string error;
        // The file is closed before the event is listed, so the sidecar names a clip only when its
        // file was completed.
        if (clip.writer && !clip.writer->Close(error)) {
            clip.writer.reset();
            clip.name.clear();
            GiveUpClips(error);
        }
        // Without a data file there is no sidecar to add the event to.
        if (clip.path.empty())
            return;
        formats::MeasurementEvent e;
        e.test = clip.test;
        e.number = clip.number;
        e.trigger = clip.event.trigger;
        e.detail = clip.event.detail;
        e.start_s = Seconds(clip.event.startBlock);
        e.duration_s = Seconds(clip.event.endBlock - clip.event.startBlock);
        e.maximum = clip.event.maximum;
        e.LAeq = clip.event.LAeq;
        e.clip = clip.name;
        // The clip has times of its own, as it begins before the event: startBlock 800 and 450
        // blocks written give 8.0 s and 4.5 s.
        if (!clip.name.empty()) {
            e.clipStart_s = Seconds(clip.startBlock);
            e.clipSeconds = Seconds(clip.written);
        }
        if (!formats::UpdateSidecar(
                clip.path, [&e](formats::MeasurementSidecarData& d) { d.events.push_back(e); }, error)) {
            // Told once in the life of the recorder; unlike m_clipsOff, this flag is not reset by
            // a new run.
            if (!m_sidecarTold)
                m_tell("an event of test " + std::to_string(clip.test) + " cannot be kept beside the measurement (" +
                       error + ")");
            m_sidecarTold = true;
        }
    }

    // Numbers run on within the measurement: past those its sidecar has and
    // those given here.
    std::int32_t NextNumber(const std::string& path)
    {
        // The last number given counts as well as the sidecar's, because an open event is not
        // listed there yet. With 7 as the highest in the sidecar, two events that overlap get 8
        // and 9. A sidecar that cannot be read adds nothing to the count.
        std::int32_t last = path == m_numbersOf ? m_lastNumber : 0;
        std::string error;
        if (std::optional<formats::MeasurementSidecarData> d = formats::ReadSidecar(path, error))
            for (const formats::MeasurementEvent& e : d->events)
                last = std::max(last, e.number);
        m_numbersOf = path;
        m_lastNumber = last + 1;
        return m_lastNumber;
    }

    static std::string SiblingPath(const std::string& path, const std::string& name)
    {
        // Either kind of slash ends the folder part, and a path without one gives the bare name.
        const std::size_t slash = path.find_last_of("\\/");
        return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
    }

    std::function<void(const std::string&)> m_tell;
    SampleRing m_ring;
    CEventTrigger m_trigger;
    std::vector<Clip> m_clips;
    bool m_inRun = false;
    std::int32_t m_test = 0;
    std::uint32_t m_generation = 0;
    std::int64_t m_nextBlock = 0;
    float m_calibration = 0.0f;
    std::string m_path;
    bool m_clipsOff = false;
    bool m_sidecarTold = false;
    std::string m_numbersOf;
    std::int32_t m_lastNumber = 0;
};

EventRecorder::EventRecorder(const EventTriggers& triggers, std::function<void(const std::string&)> tell)
    : m_tell(std::move(tell)), m_slots(kWaitingChunks), m_triggers(triggers)
{
    // The message is stored under the lock but told after it is released, so the callback may
    // itself call Problem(). The worker is made before the thread starts, as Run uses it without a
    // check.
    m_worker = std::make_unique<Worker>(triggers, [this](const std::string& message) {
        {
            std::lock_guard lock(m_mutex);
            m_problem = message;
        }
        if (m_tell)
            m_tell(message);
        else
            std::cerr << "tvk7: " << message << "\n";
    });
    m_thread = std::thread([this] { Run(); });
}

EventRecorder::~EventRecorder()
{
    // Finish has to come before m_stop is set, because Run returns on m_stop without looking at
    // what still waits.
    Finish();
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void EventRecorder::SetTriggers(const EventTriggers& triggers)
{
    Control c;
    c.kind = Control::Kind::triggers;
    c.triggers = triggers;
    {
        std::lock_guard lock(m_mutex);
        // Triggers() gives the new settings from here on, while the worker takes them up when the
        // command's turn comes.
        m_triggers = triggers;
    }
    Push(std::move(c));
}

EventTriggers EventRecorder::Triggers() const
{
    std::lock_guard lock(m_mutex);
    return m_triggers;
}

std::string EventRecorder::Problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

std::uint64_t EventRecorder::DroppedChunks() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void EventRecorder::Finish()
{
    Control c;
    c.kind = Control::Kind::finish;
    Push(std::move(c));
    Drain();
}

void EventRecorder::Drain()
{
    std::unique_lock lock(m_mutex);
    // A chunk stays in m_count until it is done, but a command leaves the queue before it is
    // carried out, so m_busy is needed for that time. Calling this from the tell callback would
    // wait for the very thread it runs on.
    m_idle.wait(lock, [this] { return m_stop || (m_count == 0 && m_controls.empty() && !m_busy); });
}

void EventRecorder::ChunkRecorded(const RecordedChunk& chunk)
{
    {
        std::lock_guard lock(m_mutex);
        // The acquisition thread does not wait for a free slot. A dropped chunk is left out of
        // m_pushed, so that later commands do not wait for it, and the worker meets it as a gap in
        // the block numbers.
        if (m_count == m_slots.size()) {
            ++m_dropped;
            return;
        }
        // The first free slot, wrapping round: with 300 slots, head 298 and 5 waiting it is slot
        // 3.
        Slot& slot = m_slots[(m_head + m_count) % m_slots.size()];
        slot.chunk = chunk;
        std::memcpy(slot.samples, chunk.samples, sizeof slot.samples);
        slot.chunk.samples = slot.samples;
        ++m_count;
        ++m_pushed;
    }
    m_wake.notify_one();
}

// A default Control is of the kind stopped.
void EventRecorder::TestStopped() { Push(Control{}); }

void EventRecorder::TestStarted(std::int32_t test, const std::string& dataPath)
{
    Control c;
    c.kind = Control::Kind::started;
    c.test = test;
    c.path = dataPath;
    Push(std::move(c));
}

void EventRecorder::MarkerTapped(int number)
{
    Control c;
    c.kind = Control::Kind::marker;
    c.number = number;
    Push(std::move(c));
}

void EventRecorder::Push(Control control)
{
    {
        std::lock_guard lock(m_mutex);
        // Stamped under the lock that also guards m_pushed, so no chunk can slip in between the
        // count and the queueing.
        control.afterChunks = m_pushed;
        m_controls.push_back(std::move(control));
    }
    m_wake.notify_one();
}

void EventRecorder::Run()
{
    std::uint64_t done = 0;  // chunks taken
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_busy = false;
        m_idle.notify_all();
        m_wake.wait(lock, [this] { return m_stop || m_count > 0 || !m_controls.empty(); });
        if (m_stop)
            return;
        m_busy = true;
        // The stamps do not fall along the queue, so looking at the front is enough. If the front
        // has to wait, some chunk it waits for is still in the slots, so the code below finds one
        // there.
        if (!m_controls.empty() && m_controls.front().afterChunks <= done) {
            Control c = std::move(m_controls.front());
            m_controls.pop_front();
            lock.unlock();
            switch (c.kind) {
            case Control::Kind::started:
                m_worker->Started(c.test, c.path);
                break;
            case Control::Kind::marker:
                m_worker->Marker(c.number);
                break;
            case Control::Kind::triggers:
                m_worker->Triggers(c.triggers);
                break;
            case Control::Kind::stopped:
            case Control::Kind::finish:
                m_worker->FinishAll();
                break;
            }
            lock.lock();
            continue;
        }
        // The slot stays the worker's until it is done with it: the
        // acquisition thread fills only the free ones.
        Slot& slot = m_slots[m_head];
        lock.unlock();
        m_worker->Chunk(slot.chunk);
        lock.lock();
        // The slot is freed only now; moving the head earlier would let the acquisition thread
        // overwrite samples still being read.
        m_head = (m_head + 1) % m_slots.size();
        --m_count;
        ++done;
    }
}
