/*
 * Passes blocks from a producing thread to one reader through a bounded queue, with a single
 * condition variable for both directions.
 */
#include "tools/analyze/Prefetcher.h"

#include <algorithm>
#include <cstring>

Prefetcher::Prefetcher(Source source) : m_source(std::move(source)), m_thread([this] { Run(); }) {}

Prefetcher::~Prefetcher()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void Prefetcher::Run()
{
    for (;;) {
        std::vector<std::int16_t> block(kBlock);
        // The source runs without the lock, so a slow read never blocks the reader from taking
        // blocks already queued.
        std::size_t n = m_source(block.data(), block.size());
        block.resize(n);
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_stop || m_ready.size() < kDepth; });
        if (m_stop)
            return;
        if (n == 0) {
            m_ended = true;
            m_changed.notify_all();
            return;
        }
        m_ready.push_back(std::move(block));
        m_changed.notify_all();
    }
}

std::size_t Prefetcher::Read(std::int16_t* out, std::size_t count)
{
    if (m_taken == m_current.size()) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return !m_ready.empty() || m_ended; });
        if (m_ready.empty())
            return 0;
        m_current = std::move(m_ready.front());
        m_ready.pop_front();
        m_taken = 0;
        m_changed.notify_all();
    }
    // Only the reader touches m_current and m_taken, so copying needs no lock. A call stops at the
    // block's end and may return less than count.
    std::size_t n = std::min(count, m_current.size() - m_taken);
    std::memcpy(out, m_current.data() + m_taken, n * sizeof(std::int16_t));
    m_taken += n;
    return n;
}
