/*
 * Implements events as shared state that several Event objects may hold. Named events are found
 * through a table of weak pointers, so the table itself keeps none alive. Two locks are in play:
 * the table's mutex guards names, the kernel lock guards the set flag. Set changes the flag and
 * wakes the waiters under the kernel lock.
 */
#include "platform/kernel/Event.h"

#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/KernelLock.h"
#include "platform/kernel/Wait.h"

#include <map>
#include <mutex>

struct Event::State {
    std::string name;
    bool set = false;  // under the kernel lock
};

namespace {

// Named events by name; an entry dies with the last Event that holds it.
struct NameTable {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Event::State>, std::less<>> events;
};

NameTable& Names()
{
    // Outlives the program's globals, which may still close events.
    static NameTable& table = *new NameTable;
    return table;
}

}  // namespace

Event::~Event() = default;

Event::Event(Event&& other) noexcept : m_state(std::move(other.m_state)), m_existed(other.m_existed) {}

Event& Event::operator=(Event&& other) noexcept
{
    if (this != &other) {
        m_state = std::move(other.m_state);
        m_existed = other.m_existed;
    }
    return *this;
}

Event Event::Create(bool initiallySet, std::string_view name)
{
    Event event;
    if (KernelFaults::Consume(KernelFaults::Call::CreateEvent))
        return event;
    if (name.empty()) {
        event.m_state = std::make_shared<State>();
        event.m_state->set = initiallySet;
        return event;
    }
    NameTable& table = Names();
    std::lock_guard lock(table.mutex);
    auto it = table.events.find(name);
    if (it != table.events.end()) {
        // Fails when the last holder is just letting go but its deleter has not yet removed the
        // entry; a fresh state then replaces it.
        if (auto existing = it->second.lock()) {
            event.m_state = std::move(existing);
            event.m_existed = true;
            return event;
        }
    }
    // The deleter drops the name when the last holder closes it.
    std::string key(name);
    auto* raw = new State{key, initiallySet};
    event.m_state = std::shared_ptr<State>(raw, [](State* s) {
        {
            NameTable& t = Names();
            std::lock_guard l(t.mutex);
            auto found = t.events.find(s->name);
            // Erases only an expired entry: Create may already have put a new event under this
            // name while the deleter waited for the mutex.
            if (found != t.events.end() && found->second.expired())
                t.events.erase(found);
        }
        delete s;
    });
    table.events[key] = event.m_state;
    return event;
}

const std::string& Event::Name() const
{
    // Gives an invalid event something lasting to return a reference to.
    static const std::string none;
    return m_state ? m_state->name : none;
}

bool Event::Set()
{
    if (!m_state)
        return false;
    std::lock_guard lock(KernelLock::Mutex());
    m_state->set = true;
    // Flag and notification share one hold of the lock, so a waiter cannot check the old flag and
    // then miss the wake-up.
    KernelLock::Changed().notify_all();
    return true;
}

bool Event::Reset()
{
    if (!m_state)
        return false;
    std::lock_guard lock(KernelLock::Mutex());
    m_state->set = false;
    return true;
}

bool Event::IsSet() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(KernelLock::Mutex());
    return m_state->set;
}

// The leading :: is needed because inside Event the plain name Wait means this method.
bool Event::Wait(std::uint32_t timeoutMs) const { return ::Wait::ForOne(*this, timeoutMs); }

void Event::Close()
{
    // Gives up this object's share only; other holders of a named event keep it open.
    m_state.reset();
    m_existed = false;
}

// Takes no lock itself, so the caller must hold the kernel lock.
bool Event::IsSignalledLocked() const { return m_state && m_state->set; }
