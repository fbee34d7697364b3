#pragma once

#include "jacket/SignalSource.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

// Live sound from an ALSA capture device, as signed 16-bit mono at 44.1 kHz;
// counts map to pascals at the reference sensitivity, as recordings do.
// Reads block at the device's own pace.
class AlsaSource : public SignalSource {
public:
    // Null with the reason when the device cannot be opened for that format.
    static std::unique_ptr<AlsaSource> Open(const std::string& device, std::string& error);
    ~AlsaSource() override;

    void Generate(float* pascals, std::size_t count) override;
    std::string Trouble() const override { return m_trouble; }

private:
    AlsaSource() = default;

    snd_pcm_t* m_pcm = nullptr;
    std::vector<short> m_samples;
    std::string m_trouble;
};
