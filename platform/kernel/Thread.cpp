/*
 * Runs a function on a std::thread and passes its result through a State shared by the Thread
 * object and the running lambda. When the body returns, the lambda stores the result under the
 * kernel lock and wakes all waiters, which is how Wait learns of the end. Destroying a Thread or
 * assigning over it joins the thread it holds, unless that is the calling thread.
 */
#include "platform/kernel/Thread.h"

#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/KernelLock.h"
#include "platform/kernel/Wait.h"

#include <mutex>
#include <system_error>
#include <thread>

struct Thread::State {
    std::thread thread;
    bool finished = false;  // under the kernel lock
    std::uint32_t exitCode = kStillActive;
};

Thread::~Thread() { JoinOrDetach(); }

Thread::Thread(Thread&& other) noexcept : m_state(std::move(other.m_state)) {}

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (this != &other) {
        JoinOrDetach();
        m_state = std::move(other.m_state);
    }
    return *this;
}

Thread Thread::Start(Function function, void* argument)
{
    return Start([function, argument] { return function(argument); });
}

Thread Thread::Start(std::function<std::uint32_t()> body)
{
    Thread t;
    if (!body || KernelFaults::Consume(KernelFaults::Call::CreateThread))
        return t;
    auto state = std::make_shared<State>();
    try {
        // The thread keeps its own reference so that a detached thread can finish.
        state->thread = std::thread([state, body = std::move(body)]() mutable {
            std::uint32_t code = body();
            std::lock_guard lock(KernelLock::Mutex());
            // Code and flag change under one lock, so whoever sees finished also sees the exit
            // code.
            state->exitCode = code;
            state->finished = true;
            KernelLock::Changed().notify_all();
        });
    } catch (const std::system_error&) {
        return t;
    }
    t.m_state = std::move(state);
    return t;
}

bool Thread::IsRunning() const
{
    if (!m_state)
        return false;
    std::lock_guard lock(KernelLock::Mutex());
    return !m_state->finished;
}

std::uint32_t Thread::ExitCode() const
{
    if (!m_state)
        return kStillActive;
    std::lock_guard lock(KernelLock::Mutex());
    return m_state->exitCode;
}

// The leading :: picks the Wait class, since inside Thread the plain name means this method.
bool Thread::Wait(std::uint32_t timeoutMs) const { return ::Wait::ForOne(*this, timeoutMs); }

void Thread::Detach()
{
    if (m_state && m_state->thread.joinable())
        m_state->thread.detach();
    // From here the object is invalid: IsRunning gives false and ExitCode kStillActive, even while
    // the function runs on.
    m_state.reset();
}

// Must not be called with the kernel lock held: the ending thread needs that lock to store its
// result, so the join would never return.
void Thread::JoinOrDetach()
{
    if (!m_state)
        return;
    if (m_state->thread.joinable()) {
        // A thread that drops its own object cannot wait for itself.
        if (m_state->thread.get_id() == std::this_thread::get_id())
            m_state->thread.detach();
        else
            m_state->thread.join();
    }
    m_state.reset();
}

bool Thread::IsSignalledLocked() const { return m_state && m_state->finished; }

void Thread::Sleep(std::uint32_t ms)
{
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    ::Wait::SleepUntil(::Wait::DeadlineAfterMs(ms));
}
