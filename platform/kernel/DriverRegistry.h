#pragma once

#include "platform/kernel/DriverHandle.h"
#include "platform/kernel/Guid.h"
#include "platform/kernel/StreamDriver.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class MessageQueue;

// The stream drivers of the system by device name ("KDX1:"). Loading a
// driver makes its device exist and announces it to the subscribers of its
// class; unloading removes it, announces that, and makes the handles still
// open on it fail from then on.
class DriverRegistry {
public:
    // The class every stream driver's device belongs to.
    static constexpr Guid kStreamDriverClass{
        0xF8A6BA98, 0x087A, 0x43AC, {0xA9, 0xD8, 0xB7, 0xF1, 0x3C, 0x5B, 0xAE, 0x31}};

    // A device name is 1 to 127 printable characters ending in ':'. Names
    // are matched without regard to letter case; a name in use is refused.
    static bool Register(std::string_view name, std::shared_ptr<StreamDriver> driver, std::string* error = nullptr,
                         const Guid& deviceClass = kStreamDriverClass);
    static bool Unregister(std::string_view name);
    static bool IsRegistered(std::string_view name);

    // Handles open on any device; for tests that look for leaks.
    static std::size_t OpenHandleCount();

private:
    friend class DriverHandle;
    friend class DeviceNotification;

    static std::uint32_t OpenHandle(std::string_view name, std::uint32_t access, std::uint32_t share,
                                    std::uint32_t creation, DriverHandle::Error* error);
    static bool Control(std::uint32_t handle, std::uint32_t code, void* in, std::uint32_t inBytes, void* out,
                        std::uint32_t outBytes, std::uint32_t* returned, DriverHandle::Error* error);
    static bool CloseHandle(std::uint32_t handle);

    static std::uint64_t Subscribe(const MessageQueue& reader, const Guid& deviceClass, bool all);
    static bool Unsubscribe(std::uint64_t id);
};
