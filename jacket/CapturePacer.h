#pragma once

#include <cstdint>

// When the samples of the capture stream exist. In realtime pace the
// stream starts when the capture format is set (or with the first read if
// none was) and sample n exists at start + n / 44100 s of the system clock, computed from the start each time so that
// no rounding accumulates; a reader who falls more than the jacket's buffer behind loses the backlog (an overrun) and
// continues from now. In fast pace every sample exists at once.
class CapturePacer {
public:
    enum class Pace { Realtime, Fast };
    static constexpr std::int64_t kBufferFrames = 2 * 44100;

    explicit CapturePacer(Pace pace) : m_pace(pace) {}

    Pace pace() const { return m_pace; }
    void SetPace(Pace pace);
    // The capture starts (again) now.
    void Start(std::int64_t nowUs);
    // The capture starts again with the next read.
    void Restart() { m_started = false; }
    // Takes the next `frames` of the stream; the clock time (us) at which
    // the last of them exists.
    std::int64_t Take(std::int64_t frames, std::int64_t nowUs);
    std::int64_t Delivered() const { return m_delivered; }
    std::uint32_t Overruns() const { return m_overruns; }

private:
    static std::int64_t DurationUs(std::int64_t frames) { return frames * 1000000 / 44100; }

    Pace m_pace;
    bool m_started = false;
    std::int64_t m_originUs = 0;  // the clock time of sample 0 of this stretch
    std::int64_t m_originFrame = 0;
    std::int64_t m_delivered = 0;
    std::uint32_t m_overruns = 0;
};
