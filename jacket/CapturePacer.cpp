/*
 * Works out when captured frames are due by counting from an origin, a clock time paired with a
 * frame number.
 */
#include "jacket/CapturePacer.h"

void CapturePacer::SetPace(Pace pace)
{
    if (pace == m_pace)
        return;
    m_pace = pace;
    // Realtime pace counts from the next read, not from the last one made fast.
    m_started = false;
}

void CapturePacer::Start(std::int64_t nowUs)
{
    m_started = true;
    m_originUs = nowUs;
    m_originFrame = m_delivered;
}

std::int64_t CapturePacer::Take(std::int64_t frames, std::int64_t nowUs)
{
    if (!m_started || m_pace == Pace::Fast) {
        m_started = m_pace == Pace::Realtime;
        m_originUs = nowUs;
        m_originFrame = m_delivered;
    }
    m_delivered += frames;
    if (m_pace == Pace::Fast)
        return nowUs;
    // With the origin at 5000000 us, 44100 frames later is 6000000 us.
    std::int64_t ready = m_originUs + DurationUs(m_delivered - m_originFrame);
    // More than 2 s late: the new origin lies after this read's frames, which still count as
    // delivered.
    if (nowUs - ready > DurationUs(kBufferFrames)) {
        ++m_overruns;
        m_originUs = nowUs;
        m_originFrame = m_delivered;
        return nowUs;
    }
    return ready;
}
