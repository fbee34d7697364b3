#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace web {

// Work too long for a server thread, such as reading a week's measurement
// file: done on threads of our own while the requests that need it wait
// parked, holding no thread, and are woken (`wake` with their tag) once it
// is done, to be answered from what it left behind. Work of one key is done
// once however many requests wait for it.
class BackgroundWork {
public:
    // The job looks at the flag now and then and gives up once it is set.
    using Job = std::function<void(const std::atomic<bool>& cancel)>;
    enum class Park { Waiting, Full, Stopping };

    BackgroundWork(std::size_t threads, std::size_t maxJobs, std::function<void(void* tag)> wake);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Queues the job unless one of that key is queued or running already;
    // `tag` is woken once that one is done. Full: maxJobs are queued or
    // running. The caller parks the request only after Waiting, and must
    // expect the wake at once.
    Park Await(const std::string& key, Job job, void* tag);
    // Cancels the running jobs, drops the queued ones, wakes every waiting
    // request, refuses new ones and returns once no wake can come any more.
    void Stop();
    // Jobs queued or running.
    std::size_t Pending() const;

private:
    struct Entry {
        std::string key;
        Job job;
        std::vector<void*> waiting;
        bool running = false;
    };
    void Run();

    std::function<void(void*)> m_wake;
    const std::size_t m_maxJobs;
    mutable std::mutex m_mutex;
    std::condition_variable m_queued;
    std::deque<std::shared_ptr<Entry>> m_entries;  // oldest first
    std::atomic<bool> m_cancel{false};
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace web
