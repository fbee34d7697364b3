#pragma once

#include <cstdint>

class CJacketDevice;
struct CMeterCore;
struct PersistedSettings;

namespace acquisition {

inline constexpr int kPrimingChunks = 20;
inline constexpr int kPollMs = 100;

// The device type the loop selects for an input 0..7.
std::int32_t DeviceTypeOf(std::int32_t input);

// The body of the acquisition thread: starts the device, waits for the
// jacket, sets it up once, primes, then turns every 100 ms chunk into the
// current level and, while a test runs, a linked record. Returns 0 after
// answering the stop request.
std::uint32_t Run(CJacketDevice& device, CMeterCore& core, const PersistedSettings& settings);

}  // namespace acquisition
