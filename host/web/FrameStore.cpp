#include "host/web/FrameStore.h"

namespace web {

std::uint64_t FrameStore::Publish(std::string png)
{
    std::uint64_t number;
    {
        std::lock_guard lock(m_mutex);
        if (m_newest.png && *m_newest.png == png)
            return m_newest.number;
        m_newest.png = std::make_shared<const std::string>(std::move(png));
        number = ++m_newest.number;
    }
    m_changed.notify_all();
    return number;
}

Frame FrameStore::Newest() const
{
    std::lock_guard lock(m_mutex);
    return m_newest;
}

Frame FrameStore::WaitNewer(std::uint64_t after, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [&] { return m_newest.number > after; });
    return m_newest;
}

}  // namespace web
