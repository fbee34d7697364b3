#pragma once

#include "host/web/WebPorts.h"

#include <cstdint>
#include <mutex>
#include <vector>

// Ports that remember what the server asked of them.
class FakeInput : public web::InputSink {
public:
    // Takes events until `room` of them wait, as a full queue refuses.
    bool Post(const web::InputEvent& e) override
    {
        std::lock_guard lock(m_mutex);
        // Nothing ever takes events out, so room is a total: with room 2 the third post is
        // refused, until SetRoom raises it.
        if (m_events.size() >= m_room)
            return false;
        m_events.push_back(e);
        return true;
    }
    void SetRoom(std::size_t room)
    {
        std::lock_guard lock(m_mutex);
        m_room = room;
    }
    std::uint64_t Posted() const override
    {
        // Refused events are not stored and so are not counted.
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }
    std::vector<web::InputEvent> Events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<web::InputEvent> m_events;
    std::size_t m_room = SIZE_MAX;
};

// Behaves as the jacket does: one attach at a time, codec loss only while
// attached, a bad form keeps the old source.
class FakeJacket : public web::JacketControl {
public:
    web::JacketState State() const override
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    bool Attach(std::string& error) override { return Do("attach", false, true, error); }
    bool Detach(std::string& error) override { return Do("detach", true, false, error); }
    bool LoseCodec(std::string& error) override { return Do("codec-loss", true, true, error); }
    bool SetSource(const std::string& form, std::string& error) override
    {
        std::lock_guard lock(m_mutex);
        m_actions.push_back("source " + form);
        // Any form containing "bad" is refused, wherever the word stands; the attempt is already
        // in the action list by then.
        if (form.find("bad") != std::string::npos) {
            error = "bad source form " + form;
            return false;
        }
        m_state.source = form;
        return true;
    }
    std::vector<std::string> Actions() const
    {
        std::lock_guard lock(m_mutex);
        return m_actions;
    }

private:
    // Common path of attach, detach and codec loss. The action is recorded before the state is
    // checked, so refused calls appear in Actions() too. From the attached start, a first detach
    // succeeds and a second fails with "cannot detach now"; codec loss needs an attached jacket
    // and leaves it attached.
    bool Do(const char* what, bool needsAttached, bool attachedAfter, std::string& error)
    {
        std::lock_guard lock(m_mutex);
        m_actions.push_back(what);
        if (m_state.attached != needsAttached) {
            error = std::string("cannot ") + what + " now";
            return false;
        }
        m_state.attached = attachedAfter;
        return true;
    }

    mutable std::mutex m_mutex;
    web::JacketState m_state{true, "scene:street"};
    std::vector<std::string> m_actions;
};

// Hands out whatever state the test last set, or a default one before that.
class FakeMeter : public web::MeterStatus {
public:
    web::MeterState Read() const override
    {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    void Set(web::MeterState s)
    {
        std::lock_guard lock(m_mutex);
        m_state = s;
    }

private:
    mutable std::mutex m_mutex;
    web::MeterState m_state;
};
