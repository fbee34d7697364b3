#include "host/web/FrameWaiters.h"

#include <algorithm>

namespace web {
namespace {

// How long the frame wait may run before deadlines and a stop are looked at.
constexpr std::chrono::milliseconds kSlice{50};

}  // namespace

FrameWaiters::FrameWaiters(FrameSource& frames, Limits limits, std::function<void(void* tag)> wake)
    : m_frames(frames), m_limits(limits), m_wake(std::move(wake)), m_thread([this] { Run(); })
{
}

FrameWaiters::~FrameWaiters() { Stop(); }

FrameWaiters::Park FrameWaiters::Add(void* tag, const std::string& client, std::uint64_t after,
                                     Clock::time_point deadline)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return Park::Stopping;
    auto mine = m_perClient.find(client);
    if (mine != m_perClient.end() && mine->second >= m_limits.perClient)
        return Park::ClientFull;
    if (m_waiting.size() >= m_limits.total)
        return Park::Full;
    ++m_perClient[client];
    m_waiting.push_back({tag, client, after, deadline});
    m_added.notify_one();
    return Park::Waiting;
}

void FrameWaiters::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_added.notify_one();
    }
    if (m_thread.joinable())
        m_thread.join();
}

std::size_t FrameWaiters::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_waiting.size();
}

void FrameWaiters::Run()
{
    std::uint64_t seen = m_frames.Newest().number;
    std::vector<void*> due;
    for (;;) {
        Clock::time_point wakeAt;
        {
            std::unique_lock lock(m_mutex);
            m_added.wait(lock, [&] { return m_stopping || !m_waiting.empty(); });
            if (m_stopping && m_waiting.empty())
                return;
            wakeAt = std::min_element(m_waiting.begin(), m_waiting.end(), [](const Waiter& a, const Waiter& b) {
                         return a.deadline < b.deadline;
                     })->deadline;
        }
        auto slice = std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - Clock::now()),
                                std::chrono::milliseconds(1), kSlice);
        // A frame newer than the newest seen ends the wait at once; a poll
        // added meanwhile for an older number is seen on the next pass.
        std::uint64_t newest = m_frames.WaitNewer(seen, slice).number;
        seen = std::max(seen, newest);
        auto now = Clock::now();
        {
            std::lock_guard lock(m_mutex);
            auto kept = std::stable_partition(m_waiting.begin(), m_waiting.end(), [&](const Waiter& w) {
                return !(m_stopping || newest > w.after || now >= w.deadline);
            });
            for (auto it = kept; it != m_waiting.end(); ++it) {
                due.push_back(it->tag);
                if (auto mine = m_perClient.find(it->client); mine != m_perClient.end() && --mine->second == 0)
                    m_perClient.erase(mine);
            }
            m_waiting.erase(kept, m_waiting.end());
        }
        // Woken outside the lock: a woken poll may be answered, and a new
        // one added, from another thread at once.
        for (void* tag : due)
            m_wake(tag);
        due.clear();
    }
}

}  // namespace web
