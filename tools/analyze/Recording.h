#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct sf_private_tag;

// One channel of a recording, read as 16-bit samples. Integer formats use
// libsndfile's short reading; float formats are scaled so that 1.0 is
// 32768, as libsndfile scales 16-bit samples to floats, and clipped.
class Recording {
public:
    static constexpr int kRequiredRate = 44100;

    ~Recording();
    // False with a message naming the problem.
    bool Open(const std::filesystem::path& path, int channel, std::string& error);

    // Frames read into out, at most count; 0 at the end.
    std::size_t Read(std::int16_t* out, std::size_t count);

    std::int64_t Frames() const { return m_frames; }
    int Channels() const { return m_channels; }
    const std::string& Error() const { return m_error; }

private:
    sf_private_tag* m_file = nullptr;
    int m_channel = 0;
    int m_channels = 0;
    std::int64_t m_frames = 0;
    bool m_floatSamples = false;
    std::vector<std::int16_t> m_interleaved;
    std::vector<float> m_floats;
    std::string m_error;
};
