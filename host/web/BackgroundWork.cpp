/*
 * Runs keyed jobs on a fixed set of threads and calls wake for each tag that waited on one. An
 * entry stays in m_entries from Await until its job has ended, so a later Await of the same key
 * joins it. m_mutex guards the entries and the stop flag, while jobs and wake calls run outside
 * it.
 */
#include "host/web/BackgroundWork.h"

#include <algorithm>

namespace web {

BackgroundWork::BackgroundWork(std::size_t threads, std::size_t maxJobs, std::function<void(void* tag)> wake)
    : m_wake(std::move(wake)), m_maxJobs(maxJobs)
{
    // At least one thread, even when 0 are asked for, or no job would ever run.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, threads); ++i)
        m_threads.emplace_back([this] { Run(); });
}

BackgroundWork::~BackgroundWork() { Stop(); }

BackgroundWork::Park BackgroundWork::Await(const std::string& key, Job job, void* tag)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping)
        return Park::Stopping;
    // Looked up before the limit is, so a request for work already listed is taken even when the
    // list is full.
    auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e->key == key; });
    if (same != m_entries.end()) {
        (*same)->waiting.push_back(tag);
        return Park::Waiting;
    }
    if (m_entries.size() >= m_maxJobs)
        return Park::Full;
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->job = std::move(job);
    entry->waiting.push_back(tag);
    m_entries.push_back(std::move(entry));
    m_queued.notify_one();
    return Park::Waiting;
}

void BackgroundWork::Stop()
{
    std::vector<void*> woken;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_cancel = true;
        // The running jobs wake their own when they give up.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if ((*it)->running) {
                ++it;
                continue;
            }
            // Only queued entries go here; a running one must stay, as its thread finds it in the
            // list to erase it.
            woken.insert(woken.end(), (*it)->waiting.begin(), (*it)->waiting.end());
            it = m_entries.erase(it);
        }
        m_queued.notify_all();
    }
    for (void* tag : woken)
        m_wake(tag);
    // Joined without the lock, which a thread needs to remove its finished entry; this lasts until
    // the running jobs have given up.
    for (std::thread& t : m_threads) {
        if (t.joinable())
            t.join();
    }
}

std::size_t BackgroundWork::Pending() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void BackgroundWork::Run()
{
    for (;;) {
        std::shared_ptr<Entry> entry;
        {
            std::unique_lock lock(m_mutex);
            m_queued.wait(lock, [&] {
                return m_stopping ||
                    std::any_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->running; });
            });
            if (m_stopping)
                return;
            entry = *std::find_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return !e->running; });
            entry->running = true;
        }
        try {
            entry->job(m_cancel);
        } catch (const std::exception&) {
            // Nothing is left behind: the woken requests find no answer and are refused.
        }
        std::vector<void*> woken;
        {
            std::lock_guard lock(m_mutex);
            // Erased and its tags taken under one lock: a request either joined before and is
            // woken, or comes later and queues a new job.
            m_entries.erase(std::find(m_entries.begin(), m_entries.end(), entry));
            woken.swap(entry->waiting);
        }
        // Outside the lock: a woken request may queue new work at once.
        for (void* tag : woken)
            m_wake(tag);
    }
}

}  // namespace web
