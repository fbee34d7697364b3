/*
 * Passes each call on to the held source under one mutex, so that a swap falls between two calls
 * and never inside one; an empty slot plays silence.
 */
#include "jacket/SourceSlot.h"

#include <algorithm>
#include <utility>

void SourceSlot::Generate(float* pascals, std::size_t count)
{
    std::lock_guard lock(m_mutex);
    if (m_source)
        m_source->Generate(pascals, count);
    else
        std::fill(pascals, pascals + count, 0.0f);
}

void SourceSlot::Replace(std::unique_ptr<SignalSource> source)
{
    // Declared ahead of the inner block so that it outlives the lock; otherwise a slow close would
    // keep Generate waiting.
    std::unique_ptr<SignalSource> old;
    {
        std::lock_guard lock(m_mutex);
        old = std::exchange(m_source, std::move(source));
    }
    // The old source (a file, a sound card) closes outside the lock.
}

std::string SourceSlot::Name() const
{
    // Gives a copy: a reference into the source would dangle once Replace destroys it.
    std::lock_guard lock(m_mutex);
    return m_source ? m_source->Name() : "silence";
}

bool SourceSlot::TakeGap()
{
    std::lock_guard lock(m_mutex);
    return m_source && m_source->TakeGap();
}

bool SourceSlot::PacesItself() const
{
    std::lock_guard lock(m_mutex);
    return m_source && m_source->PacesItself();
}

bool SourceSlot::IsGone() const
{
    std::lock_guard lock(m_mutex);
    return m_source && m_source->IsGone();
}

bool SourceSlot::Reopen(std::string& error)
{
    std::lock_guard lock(m_mutex);
    // An empty slot counts as open, and `error` stays untouched.
    return !m_source || m_source->Reopen(error);
}

std::string SourceSlot::Trouble() const
{
    std::lock_guard lock(m_mutex);
    return m_source ? m_source->Trouble() : std::string();
}
