#pragma once

#include "platform/kernel/KernelObject.h"

#include <cstdint>
#include <memory>

// A point-to-point message queue: one end reads, the other writes. Messages
// keep their boundaries and have a maximum size. The read end is signalled
// while a message waits; the write end while there is room for one.
class MessageQueue : public KernelObject {
public:
    struct Options {
        std::uint32_t maxMessageBytes = 0;  // must be at least 1
        std::uint32_t maxMessages = 0;      // 0: no limit
        bool readAccess = true;             // which end Create returns
    };

    enum class Status { Ok, Timeout, BufferTooSmall, Failed };

    MessageQueue() = default;
    ~MessageQueue() override;
    MessageQueue(MessageQueue&& other) noexcept;
    MessageQueue& operator=(MessageQueue&& other) noexcept;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // An invalid queue when it cannot be created (no room for any message).
    static MessageQueue Create(const Options& options);
    // The other end of the same queue.
    MessageQueue OpenOtherEnd() const;

    bool IsValid() const { return m_core != nullptr; }
    bool CanRead() const { return m_core && m_reader; }
    std::uint32_t MaxMessageBytes() const;

    // Writes one message; fails on the read end, for a message larger than
    // the maximum, and when no read end is open any more. Waits up to
    // timeoutMs for room when the queue has a limit and is full.
    Status Write(const void* data, std::uint32_t bytes, std::uint32_t timeoutMs = 0);
    // Reads the oldest message. timeoutMs 0 does not wait. A buffer too
    // small for the message leaves it queued and reports its size.
    Status Read(void* buffer, std::uint32_t bufferBytes, std::uint32_t* bytesRead, std::uint32_t timeoutMs);
    void Close();

    bool IsSignalledLocked() const override;
    bool IsOpenLocked() const override { return m_core != nullptr; }

    struct Core;

private:
    MessageQueue(std::shared_ptr<Core> core, bool reader);

    std::shared_ptr<Core> m_core;
    bool m_reader = true;
};
