#pragma once

#include "tools/analyze/Prefetcher.h"
#include "tools/analyze/Resampler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sf_private_tag;

// One channel of a recording as the meter's 16-bit samples at 44 100 Hz.
// Integer formats at that rate use libsndfile's short reading, unchanged.
// Float formats are scaled so that 1.0 is 32768, as libsndfile scales
// 16-bit samples to floats, and clipped; a NaN is read as 0 and an
// infinity as full scale, and both are counted. Any other rate is
// converted to 44 100 Hz before the samples are rounded to 16 bits.
class Recording {
public:
    static constexpr int kRequiredRate = 44100;

    Recording() = default;
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // "-" is standard input. False with a one-line message that names the
    // file once ("x.wav: permission denied").
    bool Open(const std::string& argument, int channel, std::string& error);

    // Samples at 44 100 Hz read into out, at most count; 0 at the end, and
    // on a failure (Error() then says what). A recording at another rate
    // is converted on a thread of its own: Error() and NonFiniteSamples()
    // are then to be asked only once Read has returned 0.
    std::size_t Read(std::int16_t* out, std::size_t count);

    // The input as messages name it.
    const std::string& Name() const { return m_name; }
    int FileRate() const { return m_rate; }
    bool Resampled() const { return m_resampler != nullptr; }
    int Channels() const { return m_channels; }
    int Channel() const { return m_channel; }
    // Samples at 44 100 Hz to come, or -1 when a stream does not say.
    std::int64_t Frames() const { return m_frames; }
    // Frames (at the file's rate) its header declares, or -1 when it does
    // not say; and those read so far. A recording that ends before what it
    // declares is cut short: a WAV written in part, or whose data chunk
    // says more than the file holds.
    std::int64_t DeclaredFrames() const { return m_declaredFrames; }
    std::int64_t FramesRead() const { return m_framesRead; }
    bool Truncated() const { return m_declaredFrames >= 0 && m_framesRead < m_declaredFrames; }
    // NaN or infinite samples of the measured channel so far.
    std::int64_t NonFiniteSamples() const { return m_nonFinite; }
    const std::string& Error() const { return m_error; }
    // The calibration an event's clip carries in its comment; nothing for
    // any other recording.
    std::optional<double> NoteCalibration() const { return m_noteCalibration; }

private:
    // Up to count samples of the measured channel at the file's rate, as
    // floats (1.0 full scale); 0 at the end.
    std::size_t ReadFloats(float* out, std::size_t count);
    std::size_t ReadResampled(std::int16_t* out, std::size_t count);

    sf_private_tag* m_file = nullptr;
    std::string m_name;
    int m_channel = 0;
    int m_channels = 0;
    int m_rate = 0;
    std::int64_t m_frames = -1;
    std::int64_t m_declaredFrames = -1;
    std::int64_t m_framesRead = 0;
    bool m_floatSamples = false;
    std::int64_t m_nonFinite = 0;
    std::vector<std::int16_t> m_interleaved;
    std::vector<float> m_floats;
    std::unique_ptr<Resampler> m_resampler;
    std::vector<float> m_block;      // the file's samples on their way to the resampler
    std::vector<float> m_converted;  // resampled, not yet handed out
    std::size_t m_convertedTaken = 0;
    bool m_inputEnded = false;
    std::string m_error;
    std::optional<double> m_noteCalibration;
    std::unique_ptr<Prefetcher> m_prefetcher;
};
