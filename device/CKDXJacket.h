#pragma once

#include "device/CJacketDevice.h"
#include "platform/kernel/CriticalSection.h"
#include "platform/kernel/DriverHandle.h"
#include "platform/kernel/Event.h"
#include "platform/kernel/Thread.h"

#include <atomic>
#include <cstdint>
#include <string>

// The jacket reached through its stream driver "KDX1:". A monitor thread
// opens the driver when the jacket is reported attached, sets up its codec,
// closes it on removal and checks every 500 ms that the codec still holds
// its set-up. Every driver call is made under one recursive lock.
class CKDXJacket : public CJacketDevice {
public:
    static constexpr const char* kThresholdEventName = "evKDXThreshold";
    // Exit codes of the monitor thread.
    static constexpr std::uint32_t kMonitorOk = 0;
    static constexpr std::uint32_t kMonitorNoBuffer = 1;
    static constexpr std::uint32_t kMonitorNoQueue = 2;
    static constexpr std::uint32_t kMonitorNoNotifications = 3;

    CKDXJacket();
    ~CKDXJacket() override;

    bool Start() override;
    void Stop() override;
    bool IsPresent() override;
    void SetGains(std::int32_t a, std::int32_t b) override;
    void SetInput(std::int32_t type, std::uint8_t enable) override;
    void SetCaptureFormat(std::uint8_t stereo, std::uint8_t enableA, std::uint8_t enableB,
                          std::int32_t frames) override;
    std::int32_t GetSampleRate() override;
    bool Read(std::int16_t* bufA, std::int16_t* bufB, std::int32_t bytes) override;
    bool WriteRegister(std::int32_t index, std::uint16_t value) override;
    bool ReadRegister(std::int32_t index, std::uint16_t& out) override;
    std::uint16_t ReadStatus() override;
    bool ReadDeviceString(std::string& out) override;
    bool ReadDeviceInfo(DeviceInfo& out) override;

    // Exit code of the monitor thread that ended last (Thread::kStillActive
    // before any has ended); for diagnosing a failed Start.
    std::uint32_t LastMonitorExitCode() const { return lastMonitorExit.load(); }

private:
    static std::uint32_t MonitorThread(void* self);
    std::uint32_t Monitor();
    void HandleNotification(const std::byte* message, std::uint32_t bytes);
    void OpenDriver();
    void CloseDriver();
    void CheckMarker();
    void SendRouting(bool withLevels);
    void ConfigureCodec();
    bool Control(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes);

    Event startedEvent;
    std::atomic<bool> monitorOk{false};
    Event stopEvent;
    Thread monitorThread;
    CriticalSection lock;
    DriverHandle driver;
    std::atomic<std::uint32_t> lastMonitorExit{Thread::kStillActive};
};
