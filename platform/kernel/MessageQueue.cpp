/*
 * Joins read and write ends through one shared Core, which holds the messages and counts the open
 * ends. Write and Read look at the Core under the kernel lock and either act and wake all waiters,
 * or drop the lock and wait on their own end until it is signalled or the deadline passes. Another
 * thread may get in between the wake and the lock, so they look again after each wait. The Core
 * goes away with the last end that holds it.
 */
#include "platform/kernel/MessageQueue.h"

#include "platform/kernel/KernelFaults.h"
#include "platform/kernel/KernelLock.h"
#include "platform/kernel/Wait.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

// All fields under the kernel lock.
struct MessageQueue::Core {
    std::uint32_t maxMessageBytes = 0;
    std::uint32_t maxMessages = 0;
    std::deque<std::vector<std::uint8_t>> messages;
    int readers = 0;
    int writers = 0;
};

MessageQueue::MessageQueue(std::shared_ptr<Core> core, bool reader) : m_core(std::move(core)), m_reader(reader)
{
    std::lock_guard lock(KernelLock::Mutex());
    (m_reader ? m_core->readers : m_core->writers)++;
}

MessageQueue::~MessageQueue() { Close(); }

// The counts stay as they are: the end only changes hands, and the moved-from object has no Core
// left, so its Close does nothing.
MessageQueue::MessageQueue(MessageQueue&& other) noexcept : m_core(std::move(other.m_core)), m_reader(other.m_reader) {}

MessageQueue& MessageQueue::operator=(MessageQueue&& other) noexcept
{
    if (this != &other) {
        // Gives up the end held so far, so that its count drops before the pointer is replaced.
        Close();
        m_core = std::move(other.m_core);
        m_reader = other.m_reader;
    }
    return *this;
}

MessageQueue MessageQueue::Create(const Options& options)
{
    if (options.maxMessageBytes == 0 || KernelFaults::Consume(KernelFaults::Call::CreateMessageQueue))
        return MessageQueue();
    auto core = std::make_shared<Core>();
    core->maxMessageBytes = options.maxMessageBytes;
    core->maxMessages = options.maxMessages;
    return MessageQueue(std::move(core), options.readAccess);
}

MessageQueue MessageQueue::OpenOtherEnd() const
{
    if (!m_core)
        return MessageQueue();
    // Each call adds one more end to the counts, so a Core can have several readers or writers.
    return MessageQueue(m_core, !m_reader);
}

std::uint32_t MessageQueue::MaxMessageBytes() const { return m_core ? m_core->maxMessageBytes : 0; }

MessageQueue::Status MessageQueue::Write(const void* data, std::uint32_t bytes, std::uint32_t timeoutMs)
{
    if (!m_core || m_reader || bytes > m_core->maxMessageBytes || (bytes > 0 && !data))
        return Status::Failed;
    // Fixed once before the loop, so that repeated waits do not stretch the time-out.
    std::int64_t deadline = Wait::DeadlineAfterMs(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(KernelLock::Mutex());
            if (m_core->readers == 0)
                return Status::Failed;
            if (m_core->maxMessages == 0 || m_core->messages.size() < m_core->maxMessages) {
                const auto* p = static_cast<const std::uint8_t*>(data);
                m_core->messages.emplace_back(p, p + bytes);
                KernelLock::Changed().notify_all();
                return Status::Ok;
            }
        }
        if (Wait::ForAnyUntil({this}, deadline) != 0)
            return Status::Timeout;
    }
}

MessageQueue::Status MessageQueue::Read(void* buffer, std::uint32_t bufferBytes, std::uint32_t* bytesRead,
                                        std::uint32_t timeoutMs)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_core || !m_reader)
        return Status::Failed;
    std::int64_t deadline = Wait::DeadlineAfterMs(timeoutMs);
    for (;;) {
        {
            std::lock_guard lock(KernelLock::Mutex());
            if (!m_core->messages.empty()) {
                auto& front = m_core->messages.front();
                auto size = static_cast<std::uint32_t>(front.size());
                // The size is set before the check, so the caller can retry: a 100-byte message
                // read into 64 bytes gives BufferTooSmall with *bytesRead at 100, and stays at the
                // front.
                if (bytesRead)
                    *bytesRead = size;
                if (size > bufferBytes || (size > 0 && !buffer))
                    return Status::BufferTooSmall;
                if (size > 0)
                    std::memcpy(buffer, front.data(), size);
                m_core->messages.pop_front();
                KernelLock::Changed().notify_all();
                return Status::Ok;
            }
        }
        if (timeoutMs == 0 || Wait::ForAnyUntil({this}, deadline) != 0)
            return Status::Timeout;
    }
}

void MessageQueue::Close()
{
    if (!m_core)
        return;
    {
        std::lock_guard lock(KernelLock::Mutex());
        (m_reader ? m_core->readers : m_core->writers)--;
        KernelLock::Changed().notify_all();
    }
    m_core.reset();
}

bool MessageQueue::IsSignalledLocked() const
{
    if (!m_core)
        return false;
    if (m_reader)
        return !m_core->messages.empty();
    // With maxMessages 4 the write end is signalled at 0 to 3 queued messages and not at 4.
    return m_core->readers > 0 && (m_core->maxMessages == 0 || m_core->messages.size() < m_core->maxMessages);
}
