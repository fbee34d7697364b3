#pragma once

#include "host/web/WebPorts.h"

#include <functional>
#include <mutex>
#include <string>

namespace web {

// The page's triggers, kept in the triggers file of the program directory
// before the recorder takes them, so that what the meter listens for is
// what the next start finds.
class TriggerPort : public EventControl {
public:
    TriggerPort(std::string programDirectory, EventTriggers current, std::function<void(const EventTriggers&)> apply,
                std::function<std::string()> problem);
    EventTriggers Triggers() const override;
    bool SetTriggers(const EventTriggers& triggers, std::string& error) override;
    std::string ClipProblem() const override;

private:
    const std::string m_programDirectory;
    const std::function<void(const EventTriggers&)> m_apply;
    const std::function<std::string()> m_problem;
    mutable std::mutex m_saving;  // one choice written and taken at a time
    EventTriggers m_current;
};

}  // namespace web
