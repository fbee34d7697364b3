#pragma once

#include "platform/kernel/KernelObject.h"

#include <cstdint>
#include <functional>
#include <memory>

// A thread of the system. It runs a function with one argument; its result
// is the exit code. The object is signalled once the function has returned.
// Destroying an object whose thread still runs waits for the thread to end
// (Detach lets it run on alone).
class Thread : public KernelObject {
public:
    using Function = std::uint32_t (*)(void* argument);
    static constexpr std::uint32_t kStillActive = 259;

    Thread() = default;
    ~Thread() override;
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // An invalid Thread when the thread cannot be created.
    static Thread Start(Function function, void* argument);
    static Thread Start(std::function<std::uint32_t()> body);

    bool IsValid() const { return m_state != nullptr; }
    bool IsRunning() const;
    // The function's result, or kStillActive while it runs.
    std::uint32_t ExitCode() const;
    // True once the thread has ended, false on time-out or an invalid thread.
    bool Wait(std::uint32_t timeoutMs) const;
    void Detach();

    bool IsSignalledLocked() const override;
    bool IsOpenLocked() const override { return m_state != nullptr; }

    // Sleeps for ms of the clock; 0 only yields.
    static void Sleep(std::uint32_t ms);

    struct State;

private:
    void JoinOrDetach();

    std::shared_ptr<State> m_state;
};
