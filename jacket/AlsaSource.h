#pragma once

#include "jacket/RateConverter.h"
#include "jacket/SignalSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;

// A capture device as `tvk7 --list-devices` shows it.
struct AlsaCaptureDevice {
    std::string name;
    std::string description;
    unsigned minRate = 0, maxRate = 0;
    unsigned minChannels = 0, maxChannels = 0;
};

// Live sound from one channel of an ALSA capture device, in whichever of
// its formats is most precise (float, 32-, 24- or 16-bit) and at its own
// rate, converted to 44.1 kHz. A sample of full scale 1.0 stands for 32768
// counts at the reference sensitivity, as recordings do. Reads block at the
// device's own pace. An overrun is counted and recovered from, and the
// samples after it are a gap; a device that goes away (a USB microphone
// pulled out) leaves the source gone until Reopen finds it again.
class AlsaSource : public SignalSource {
public:
    // "DEVICE" or "DEVICE:CHANNEL" (channels count from 0): the text after
    // the last colon is the channel when it is all digits. Null with the
    // reason when the device cannot be opened or has no such channel.
    static std::unique_ptr<AlsaSource> Open(const std::string& spec, std::string& error);
    ~AlsaSource() override;

    void Generate(float* pascals, std::size_t count) override;
    std::string Trouble() const override { return m_trouble; }
    bool TakeGap() override;
    bool PacesItself() const override { return true; }
    bool IsGone() const override { return m_pcm == nullptr; }
    bool Reopen(std::string& error) override;

    const std::string& Device() const { return m_device; }
    int Channel() const { return m_channel; }
    unsigned DeviceRate() const { return m_rate; }
    unsigned DeviceChannels() const { return m_channels; }
    // The sample format the device delivers, in ALSA's name ("S24_3LE").
    std::string FormatName() const;
    std::uint64_t Overruns() const { return m_overruns; }

    // The capture devices ALSA knows of, with the rates and channel counts
    // each offers; those that cannot be opened now are left out.
    static std::vector<AlsaCaptureDevice> CaptureDevices();

private:
    AlsaSource() = default;
    // Opens and sets up the device; false with the reason.
    bool Start(std::string& error);
    void Close();
    // Up to `frames` of the channel at the device's rate, as floats of full
    // scale 1.0; 0 when the device failed or went away.
    std::size_t ReadDevice(float* out, std::size_t frames);

    std::string m_device;
    int m_channel = 0;
    snd_pcm_t* m_pcm = nullptr;
    int m_format = 0;  // snd_pcm_format_t
    unsigned m_rate = 0;
    unsigned m_channels = 0;
    std::unique_ptr<RateConverter> m_converter;
    std::vector<unsigned char> m_frames;
    std::uint64_t m_overruns = 0;
    bool m_gap = false;
    std::string m_trouble;
};
