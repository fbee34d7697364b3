#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs a source of samples on a thread of its own, a few blocks ahead of
// the one who takes them, so that decoding and rate conversion overlap the
// analysis. The source is called from that thread only, until it returns
// 0 (its end, or a failure it keeps for the owner to ask about once Read
// has returned 0).
class Prefetcher {
public:
    // Fills out with at most count samples; 0 at the end.
    using Source = std::function<std::size_t(std::int16_t* out, std::size_t count)>;

    explicit Prefetcher(Source source);
    // Stops the source between two of its blocks and waits for the thread.
    ~Prefetcher();
    Prefetcher(const Prefetcher&) = delete;
    Prefetcher& operator=(const Prefetcher&) = delete;

    // At most count samples, in the source's order; 0 once the source has
    // ended.
    std::size_t Read(std::int16_t* out, std::size_t count);

private:
    // Large blocks: each one handed over wakes the other thread, so there
    // are few of them (1.5 s of signal each).
    static constexpr std::size_t kBlock = 65536;
    static constexpr std::size_t kDepth = 4;  // blocks ready at most

    void Run();

    Source m_source;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::vector<std::int16_t>> m_ready;
    bool m_ended = false;
    bool m_stop = false;
    std::vector<std::int16_t> m_current;  // the block being taken, the reader's own
    std::size_t m_taken = 0;
    std::thread m_thread;  // last: starts when everything above is made
};
