#pragma once

#include "platform/kernel/Guid.h"
#include "platform/kernel/MessageQueue.h"

#include <cstdint>

// A subscription of a message queue to the arrival and removal of devices of
// one class. Each change arrives as one DeviceDetail message; with `all`,
// every device of the class already present is reported at once as
// attached. The subscription ends with Stop or with the object.
class DeviceNotification {
public:
    DeviceNotification() = default;
    ~DeviceNotification() { Stop(); }
    DeviceNotification(DeviceNotification&& other) noexcept : m_id(other.m_id) { other.m_id = 0; }
    DeviceNotification& operator=(DeviceNotification&& other) noexcept;
    DeviceNotification(const DeviceNotification&) = delete;
    DeviceNotification& operator=(const DeviceNotification&) = delete;

    // Needs the read end of a queue whose messages can hold a DeviceDetail
    // up to a name; an inactive subscription on failure.
    static DeviceNotification Request(const MessageQueue& reader, const Guid& deviceClass, bool all);

    bool IsActive() const { return m_id != 0; }
    bool Stop();

private:
    explicit DeviceNotification(std::uint64_t id) : m_id(id) {}

    std::uint64_t m_id = 0;
};
