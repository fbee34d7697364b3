#pragma once

#include "platform/kernel/KernelObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// A manual-reset event: once set it stays set, releasing every waiter, until
// it is reset. A named event is shared: creating a name that exists opens
// the same event (its initial state is then ignored). A default-constructed
// or closed Event is no event at all; waiting on it fails.
class Event : public KernelObject {
public:
    Event() = default;
    ~Event() override;
    Event(Event&& other) noexcept;
    Event& operator=(Event&& other) noexcept;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // An invalid Event when the event cannot be created.
    static Event Create(bool initiallySet = false, std::string_view name = {});

    bool IsValid() const { return m_state != nullptr; }
    // For a named event: whether the name existed before this Create.
    bool AlreadyExisted() const { return m_existed; }
    const std::string& Name() const;

    // False on an invalid event.
    bool Set();
    bool Reset();
    bool IsSet() const;
    bool Wait(std::uint32_t timeoutMs) const;
    void Close();

    bool IsSignalledLocked() const override;
    bool IsOpenLocked() const override { return m_state != nullptr; }

    struct State;

private:
    std::shared_ptr<State> m_state;
    bool m_existed = false;
};
