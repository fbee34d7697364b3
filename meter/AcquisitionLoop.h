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
// jacket, sets it up once, primes, then turns every whole 100 ms chunk into
// the current level and, while a test runs, a linked record. A read that
// does not deliver a whole chunk makes nothing and is retried after a poll
// interval; a removal during the priming primes again after the attach.
// Returns 0 after answering the stop request.
std::uint32_t Run(CJacketDevice& device, CMeterCore& core, const PersistedSettings& settings);

// What the loop does with one chunk in core.m_samples. Monitoring: the
// current level only. Recording: the run analyzer, the histogram, the range
// flags and a record linked into the list, unless the run was restarted
// since the chunk's read began under `generation`; then the chunk is
// dropped. A chunk that follows a gap (the jacket lost samples before it)
// is flagged over, as not to be trusted. False when the chunk made no record.
// `observed` (CMeterCore::TestObserved, read before m_running) not 0: the
// chunk and its block levels go to the core's observer too.
void MonitorChunk(CMeterCore& core);
bool RecordChunk(CMeterCore& core, std::uint32_t generation, bool afterGap = false, std::uint64_t observed = 0);

}  // namespace acquisition
