/*
 * Keeps the newest screen under a rising number and hands it to viewers. Publish replaces m_newest
 * under m_mutex and wakes those blocked in WaitNewer. Separately, Want extends a deadline and
 * calls the wake hook, and Wanted tells whether that deadline is still ahead.
 */
#include "host/web/FrameStore.h"

namespace web {

FramePicture::FramePicture(std::string png) : m_png(std::make_shared<const std::string>(std::move(png))) {}

FramePicture::FramePicture(std::function<std::string()> encode) : m_encode(std::move(encode)) {}

std::shared_ptr<const std::string> FramePicture::Png()
{
    std::lock_guard lock(m_mutex);
    // The encoder runs under the lock, so a second caller waits and gets the same PNG. It is
    // dropped after its first result, so an empty one is not tried again.
    if (m_encode) {
        std::string png = m_encode();
        m_encode = nullptr;
        if (!png.empty())
            m_png = std::make_shared<const std::string>(std::move(png));
    }
    return m_png;
}

std::shared_ptr<const std::string> FramePicture::Encoded() const
{
    std::lock_guard lock(m_mutex);
    return m_png;
}

std::uint64_t FrameStore::Publish(std::string png)
{
    {
        std::lock_guard lock(m_mutex);
        // A picture not encoded yet has nothing to compare, so png then counts as new.
        const std::shared_ptr<const std::string> newest = m_newest.picture ? m_newest.picture->Encoded() : nullptr;
        if (newest && *newest == png)
            return m_newest.number;
    }
    return Publish(std::make_shared<FramePicture>(std::move(png)), nullptr);
}

std::uint64_t FrameStore::Publish(std::shared_ptr<FramePicture> picture, std::shared_ptr<const FramePatch> patch)
{
    std::uint64_t number;
    {
        std::lock_guard lock(m_mutex);
        m_newest.picture = std::move(picture);
        m_newest.patch = std::move(patch);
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
    // After a timeout this is still the old frame, so the caller must compare its number.
    return m_newest;
}

void FrameStore::Want(std::chrono::milliseconds span)
{
    const Clock::rep until = (Clock::now() + span).time_since_epoch().count();
    Clock::rep before = m_wantedUntil.load();
    // The deadline only moves later: a failed exchange reloads before, and a shorter wish ends the
    // loop.
    while (before < until && !m_wantedUntil.compare_exchange_weak(before, until)) {}
    std::lock_guard lock(m_wakeMutex);
    // The hook runs under m_wakeMutex, so OnWant waits for a running call to finish, and the hook
    // must call neither Want nor OnWant.
    if (m_wake)
        m_wake();
}

bool FrameStore::Wanted() const { return Clock::now().time_since_epoch().count() < m_wantedUntil.load(); }

void FrameStore::OnWant(std::function<void()> wake)
{
    std::lock_guard lock(m_wakeMutex);
    m_wake = std::move(wake);
}

}  // namespace web
