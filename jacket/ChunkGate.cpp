/*
 * Keeps a budget of released chunks under one mutex and reports it in two ways: an event that is
 * set while a read would pass, and a condition variable for callers that wait on the counts. A
 * reader calls Ask, then TryPass, and on Closed waits for the event and tries again. Changes to
 * the hold or the budget end in UpdateOpenLocked, so the event agrees with both once the mutex is
 * free.
 */
#include "jacket/ChunkGate.h"

ChunkGate::ChunkGate() : m_open(Event::Create(true)) {}

void ChunkGate::Hold()
{
    std::lock_guard lock(m_mutex);
    m_held = true;
    m_budget = 0;
    UpdateOpenLocked();
}

void ChunkGate::Resume()
{
    std::lock_guard lock(m_mutex);
    m_held = false;
    m_budget = 0;
    UpdateOpenLocked();
}

bool ChunkGate::IsHeld() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

void ChunkGate::Release(std::uint64_t chunks)
{
    {
        std::lock_guard lock(m_mutex);
        m_budget += chunks;
        m_counts.released += chunks;
        UpdateOpenLocked();
    }
    m_changed.notify_all();
}

void ChunkGate::Ask()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_counts.asked;
    }
    m_changed.notify_all();
}

ChunkGate::Pass ChunkGate::TryPass()
{
    Pass pass;
    {
        std::lock_guard lock(m_mutex);
        if (!m_held)
            return Pass::Free;
        if (m_budget == 0)
            return Pass::Closed;
        --m_budget;
        ++m_counts.taken;
        // Lets a waiter tell whether the reader has come back: asked above this value means a new
        // read began after the last take.
        m_counts.askedAtLastTake = m_counts.asked;
        UpdateOpenLocked();
        pass = Pass::Chunk;
    }
    m_changed.notify_all();
    return pass;
}

ChunkGate::Counts ChunkGate::Snapshot() const
{
    std::lock_guard lock(m_mutex);
    return m_counts;
}

bool ChunkGate::WaitUntil(const std::function<bool(const Counts&)>& done, std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    Counts seen = m_counts;
    auto giveUp = std::chrono::steady_clock::now() + patience;
    while (!done(m_counts)) {
        if (m_changed.wait_until(lock, giveUp) == std::cv_status::timeout) {
            if (m_counts.asked == seen.asked && m_counts.taken == seen.taken)
                return done(m_counts);
        }
        // A new ask or take renews the patience; a release alone does not, as it says nothing
        // about the reader.
        if (m_counts.asked != seen.asked || m_counts.taken != seen.taken) {
            seen = m_counts;
            giveUp = std::chrono::steady_clock::now() + patience;
        }
    }
    return true;
}

void ChunkGate::UpdateOpenLocked()
{
    if (!m_held || m_budget > 0)
        m_open.Set();
    else
        m_open.Reset();
}
