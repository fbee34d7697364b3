/*
 * Plugs a KDXDriver into the driver registry and pulls it out again, on request or when the sound
 * source's device goes away. The source slot, gate, trace and pace belong to the Jacket and are
 * handed to a new driver at each attach, so they carry over from one attach to the next. m_mutex
 * guards m_driver, m_lost and m_pace; the methods ending in Locked expect the caller to hold it. A
 * watch thread polls the source and works through the same Locked methods as outside callers.
 */
#include "jacket/Jacket.h"

#include "jacket/KDXDriver.h"
#include "platform/kernel/DriverRegistry.h"

std::unique_ptr<Jacket> Jacket::Create(const JacketOptions& options, std::string& error)
{
    // Comes before the trace, since opening the trace empties an existing file: a bad source form
    // leaves the old trace alone.
    std::unique_ptr<SignalSource> source = SignalSource::Create(options.source, error, options.seed, options.mic);
    if (!source)
        return nullptr;
    std::shared_ptr<CallTrace> trace = CallTrace::None();
    if (!options.tracePath.empty()) {
        trace = CallTrace::Open(options.tracePath, error);
        if (!trace)
            return nullptr;
    }
    return std::unique_ptr<Jacket>(new Jacket(options, std::move(source), std::move(trace)));
}

Jacket::Jacket(const JacketOptions& options, std::unique_ptr<SignalSource> source, std::shared_ptr<CallTrace> trace)
    : m_options(options),
      m_source(std::make_shared<SourceSlot>(std::move(source))),
      m_gate(std::make_shared<ChunkGate>()),
      m_trace(std::move(trace)),
      m_pace(options.pace)
{
    // Started in the constructor's body, when the mutexes and everything else the thread touches
    // have been built.
    m_watch = std::thread([this] { Watch(); });
}

Jacket::~Jacket()
{
    {
        std::lock_guard lock(m_watchMutex);
        m_stopWatch = true;
    }
    m_watchWake.notify_all();
    // Joined before the detach, so that the watch cannot attach a driver again after it.
    m_watch.join();
    Detach();
}

void Jacket::Watch()
{
    constexpr auto kLook = std::chrono::milliseconds(100);
    int tries = 0;
    std::unique_lock lock(m_watchMutex);
    // wait_for gives false when 100 ms pass without a stop, which means another look, and true
    // once m_stopWatch is set. The look runs with m_watchMutex released, so that the destructor
    // can set the flag meanwhile.
    while (!m_watchWake.wait_for(lock, kLook, [this] { return m_stopWatch; })) {
        lock.unlock();
        WatchOnce(tries);
        lock.lock();
    }
}

void Jacket::WatchOnce(int& tries)
{
    // A device that is back is opened at most twice a second.
    constexpr int kLooksPerReopen = 5;
    std::lock_guard lock(m_mutex);
    if (!m_lost) {
        if (m_driver && m_source->IsGone()) {
            m_trace->Line("jacket source lost: " + m_source->Trouble());
            DetachLocked();
            m_lost = true;
            tries = 0;
        }
        return;
    }
    // With tries at 0 after the loss, looks 1 to 4 return here and the fifth, about 500 ms on,
    // tries the first reopen.
    if (++tries % kLooksPerReopen != 0)
        return;
    std::string why;
    if (!m_source->Reopen(why))
        return;
    m_trace->Line("jacket source back");
    m_lost = false;
    AttachLocked(nullptr);
}

bool Jacket::IsSourceLost() const
{
    std::lock_guard lock(m_mutex);
    return m_lost;
}

bool Jacket::Attach(std::string* error)
{
    std::lock_guard lock(m_mutex);
    // A call from outside ends the lost state, so the watch stops trying to reopen; if the source
    // is still gone, its next look detaches again.
    m_lost = false;
    return AttachLocked(error);
}

bool Jacket::AttachLocked(std::string* error)
{
    if (m_driver) {
        if (error)
            *error = "the jacket is attached already";
        return false;
    }
    // Each attach powers the jacket up afresh; its inputs' noise differs each time.
    auto driver = std::make_shared<KDXDriver>(m_source, m_gate, m_trace, m_pace, m_options.seed + m_attaches++);
    m_trace->Line("jacket attach name=" + m_options.deviceName + " source=" + m_source->Name() +
                  (m_pace == Pace::Fast ? " pace=fast" : " pace=realtime"));
    std::string why;
    if (!DriverRegistry::Register(m_options.deviceName, driver, &why)) {
        m_trace->Line("jacket attach failed: " + why);
        if (error)
            *error = why;
        return false;
    }
    // Kept only once registered: after a refusal m_driver stays null and the jacket counts as
    // detached.
    m_driver = std::move(driver);
    return true;
}

bool Jacket::Detach()
{
    std::lock_guard lock(m_mutex);
    m_lost = false;
    return DetachLocked();
}

bool Jacket::DetachLocked()
{
    if (!m_driver)
        return false;
    m_trace->Line("jacket detach");
    // Gone first, so that a read in progress ends before the news is out.
    m_driver->Remove();
    DriverRegistry::Unregister(m_options.deviceName);
    m_driver.reset();
    return true;
}

bool Jacket::IsAttached() const
{
    std::lock_guard lock(m_mutex);
    return m_driver != nullptr;
}

bool Jacket::LoseCodec()
{
    std::lock_guard lock(m_mutex);
    if (!m_driver)
        return false;
    m_trace->Line("jacket codec-loss");
    m_driver->LoseCodec();
    return true;
}

bool Jacket::SetSource(std::string_view form, std::string& error)
{
    std::unique_ptr<SignalSource> source = SignalSource::Create(form, error, m_options.seed, m_options.mic);
    if (!source)
        return false;
    m_trace->Line("jacket source " + source->Name());
    // The driver shares this slot, so an attached jacket goes on with the new source without a new
    // attach.
    m_source->Replace(std::move(source));
    // A new source takes the place of a device that went away.
    std::lock_guard lock(m_mutex);
    if (m_lost) {
        m_lost = false;
        AttachLocked(nullptr);
    }
    return true;
}

std::string Jacket::SourceName() const { return m_source->Name(); }

void Jacket::SetPace(Pace pace)
{
    std::lock_guard lock(m_mutex);
    m_pace = pace;
    m_trace->Line(pace == Pace::Fast ? "jacket pace fast" : "jacket pace realtime");
    if (m_driver)
        m_driver->SetPace(pace);
}

Jacket::Pace Jacket::pace() const
{
    std::lock_guard lock(m_mutex);
    return m_pace;
}

std::optional<Jacket::Pace> Jacket::ParsePace(std::string_view text, std::string& error)
{
    if (text == "realtime")
        return Pace::Realtime;
    if (text == "fast")
        return Pace::Fast;
    error = "unknown pace \"" + std::string(text) + "\"; accepted: realtime, fast";
    return std::nullopt;
}

void Jacket::Hold()
{
    m_trace->Line("jacket hold");
    m_gate->Hold();
}

void Jacket::Resume()
{
    m_trace->Line("jacket resume");
    m_gate->Resume();
}

bool Jacket::IsHeld() const { return m_gate->IsHeld(); }

bool Jacket::Release(std::uint64_t chunks, std::string& error, std::chrono::milliseconds patience)
{
    if (!m_gate->IsHeld()) {
        error = "the jacket is not held (jacket hold first)";
        return false;
    }
    if (!IsAttached()) {
        error = "the jacket is not attached";
        return false;
    }
    // A read already waiting has been counted in asked, so only a later one satisfies the wait.
    // m_mutex is not held during the waits, so other calls can go on meanwhile.
    const std::uint64_t asked = m_gate->Snapshot().asked;
    if (!m_gate->WaitUntil([&](const ChunkGate::Counts& c) { return c.asked > asked; }, patience)) {
        error = "the meter is not reading";
        return false;
    }
    m_trace->Line("jacket release " + std::to_string(chunks));
    // With 7 taken so far and 3 released, the target is 10. If the reader stops at 9, the message
    // below works out 9 + 3 - 10 = 2 taken of 3.
    const std::uint64_t target = m_gate->Snapshot().taken + chunks;
    m_gate->Release(chunks);
    const bool done = m_gate->WaitUntil(
        [&](const ChunkGate::Counts& c) { return c.taken >= target && c.asked > c.askedAtLastTake; }, patience);
    if (!done) {
        const std::uint64_t taken = m_gate->Snapshot().taken + chunks - target;
        error = "the meter took " + std::to_string(taken) + " of the " + std::to_string(chunks) +
            " chunks and stopped reading";
    }
    return done;
}
