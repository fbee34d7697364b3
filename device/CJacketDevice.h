#pragma once

#include "platform/kernel/Event.h"

#include <array>
#include <cstdint>
#include <string>

// The measurement jacket as the meter sees it. The base keeps the settings
// that outlive the jacket being unplugged, so that they can be sent again
// when it comes back.
class CJacketDevice {
public:
    static constexpr int kDeviceInfoBytes = 52;
    using DeviceInfo = std::array<std::uint8_t, kDeviceInfoBytes>;

    CJacketDevice() = default;
    virtual ~CJacketDevice();
    CJacketDevice(const CJacketDevice&) = delete;
    CJacketDevice& operator=(const CJacketDevice&) = delete;

    virtual bool Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsPresent() = 0;
    // Gain indices in dB, even numbers 0 to 36; a negative b means "as a".
    virtual void SetGains(std::int32_t a, std::int32_t b) = 0;
    // Input type 0 to 5; enable switches the input's routing on.
    virtual void SetInput(std::int32_t type, std::uint8_t enable) = 0;
    virtual void SetCaptureFormat(std::uint8_t stereo, std::uint8_t enableA, std::uint8_t enableB,
                                  std::int32_t frames) = 0;
    virtual std::int32_t GetSampleRate() = 0;
    // Fills the buffers (either may be null) with the next samples. True
    // when the driver delivered them; false when the jacket is absent or the
    // read failed, and the buffers then hold nothing new.
    virtual bool Read(std::int16_t* bufA, std::int16_t* bufB, std::int32_t bytes) = 0;
    virtual bool WriteRegister(std::int32_t index, std::uint16_t value);
    virtual bool ReadRegister(std::int32_t index, std::uint16_t& out);
    // The status register; kStatusGap says the last read's samples follow
    // samples the jacket lost (an overrun), so their interval is not to be trusted.
    static constexpr std::uint16_t kStatusGap = 0x0008;
    virtual std::uint16_t ReadStatus() = 0;
    virtual bool ReadDeviceString(std::string& out) = 0;
    virtual bool ReadDeviceInfo(DeviceInfo& out) = 0;

    std::int32_t GainA() const { return gainA; }
    std::int32_t GainB() const { return gainB; }
    std::int32_t InputType() const { return inputType; }
    std::uint8_t InputEnable() const { return inputEnable; }
    std::uint8_t CaptureStereo() const { return captureStereo; }
    std::uint8_t CaptureEnableA() const { return captureEnableA; }
    std::uint8_t CaptureEnableB() const { return captureEnableB; }
    std::int32_t CaptureFrames() const { return captureFrames; }

protected:
    std::int32_t gainA = 0;
    std::int32_t gainB = 0;
    std::int32_t inputType = 0;
    std::uint8_t inputEnable = 0;
    std::uint8_t captureStereo = 0;
    std::uint8_t captureEnableA = 0;
    std::uint8_t captureEnableB = 0;
    std::int32_t captureFrames = 0;
    Event thresholdEvent;
};
