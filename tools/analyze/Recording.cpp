#include "tools/analyze/Recording.h"

#include <sndfile.h>

#include <cmath>

Recording::~Recording()
{
    if (m_file)
        sf_close(m_file);
}

bool Recording::Open(const std::filesystem::path& path, int channel, std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = path.string() + ": no such file";
        return false;
    }
    SF_INFO info{};
    m_file = sf_open(path.c_str(), SFM_READ, &info);
    if (!m_file) {
        error = path.string() + ": not a recording libsndfile can read (" + sf_strerror(nullptr) + ")";
        return false;
    }
    if (info.samplerate != kRequiredRate) {
        error =
            path.string() + ": sample rate is " + std::to_string(info.samplerate) + " Hz; the analyzer needs 44100 Hz";
        return false;
    }
    if (channel < 0 || channel >= info.channels) {
        error = path.string() + ": has " + std::to_string(info.channels) + " channel" +
            (info.channels == 1 ? "" : "s") + ", no channel " + std::to_string(channel) + " (channels count from 0)";
        return false;
    }
    int subtype = info.format & SF_FORMAT_SUBMASK;
    m_floatSamples = subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_DOUBLE;
    m_channel = channel;
    m_channels = info.channels;
    m_frames = info.frames;
    return true;
}

std::size_t Recording::Read(std::int16_t* out, std::size_t count)
{
    if (!m_file)
        return 0;
    const auto channels = static_cast<std::size_t>(m_channels);
    sf_count_t n;
    if (m_floatSamples) {
        m_floats.resize(count * channels);
        n = sf_readf_float(m_file, m_floats.data(), static_cast<sf_count_t>(count));
    } else {
        m_interleaved.resize(count * channels);
        n = sf_readf_short(m_file, m_interleaved.data(), static_cast<sf_count_t>(count));
    }
    if (n <= 0) {
        if (sf_error(m_file) != SF_ERR_NO_ERROR)
            m_error = sf_strerror(m_file);
        return 0;
    }
    const auto frames = static_cast<std::size_t>(n);
    const auto channel = static_cast<std::size_t>(m_channel);
    for (std::size_t i = 0; i < frames; ++i) {
        if (m_floatSamples) {
            float v = m_floats[i * channels + channel] * 32768.0f;
            out[i] = static_cast<std::int16_t>(v >= 32767.0f ? 32767 : v <= -32768.0f ? -32768 : std::lrintf(v));
        } else {
            out[i] = m_interleaved[i * channels + channel];
        }
    }
    return frames;
}
