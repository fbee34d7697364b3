#pragma once

#include "jacket/RateConverter.h"
#include "jacket/SignalSource.h"

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

// A recording played in a loop: any file libsndfile reads, its first
// channel, converted to 44.1 kHz with soxr when it has another
// rate. A sample of full scale 1.0 stands for 32768 counts at the reference
// sensitivity, the way the meter's own recordings are made, so a recording
// plays back at the level it was recorded with.
class WavSource : public SignalSource {
public:
    // Null with the reason when the file is missing, unreadable or empty.
    static std::unique_ptr<WavSource> Open(const std::string& path, std::string& error);
    ~WavSource() override;

    void Generate(float* pascals, std::size_t count) override;
    std::string Trouble() const override { return m_trouble; }
    int FileRate() const { return m_fileRate; }

private:
    WavSource() = default;
    // The next frames of the file's first channel, looping at its end.
    std::size_t ReadFile(float* out, std::size_t frames);

    SNDFILE* m_file = nullptr;
    std::unique_ptr<RateConverter> m_converter;  // for a rate other than 44.1 kHz
    int m_channels = 1;
    int m_fileRate = 44100;
    std::vector<float> m_interleaved;
    std::string m_trouble;
};
