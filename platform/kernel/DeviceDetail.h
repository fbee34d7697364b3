#pragma once

#include "platform/kernel/Guid.h"

#include <cstddef>
#include <cstdint>

// The record a device notification carries, as the reader of the queue gets
// it: the class, whether the device came or went, and its name. A message
// holds the record up to the end of the name's terminating NUL.
struct DeviceDetail {
    static constexpr std::size_t kMaxName = 127;

    Guid deviceClass;
    std::uint32_t reserved = 0;
    std::uint32_t attached = 0;   // non-zero: attached; zero: removed
    std::uint32_t nameBytes = 0;  // bytes of name, NUL included
    char name[kMaxName + 1] = {};
};

static_assert(sizeof(DeviceDetail) <= 160, "a notification fits the 160-byte messages of a device queue");
