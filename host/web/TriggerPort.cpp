/*
 * Keeps the event triggers under one lock; a change is saved to the file first, then held, then
 * handed to the apply callback, so a failed save leaves the other two as they were.
 */
#include "host/web/TriggerPort.h"

#include "storage/TriggerSettingsFile.h"

namespace web {

TriggerPort::TriggerPort(std::string programDirectory, EventTriggers current,
                         std::function<void(const EventTriggers&)> apply, std::function<std::string()> problem)
    : m_programDirectory(std::move(programDirectory)),
      m_apply(std::move(apply)),
      m_problem(std::move(problem)),
      m_current(current)
{
}

EventTriggers TriggerPort::Triggers() const
{
    std::lock_guard guard(m_saving);
    return m_current;
}

bool TriggerPort::SetTriggers(const EventTriggers& triggers, std::string& error)
{
    std::lock_guard guard(m_saving);
    if (!triggerfile::Save(triggers, m_programDirectory, error))
        return false;
    m_current = triggers;
    // Runs with m_saving held, so the callback must not call Triggers or SetTriggers.
    if (m_apply)
        m_apply(triggers);
    return true;
}

std::string TriggerPort::ClipProblem() const { return m_problem ? m_problem() : std::string(); }

}  // namespace web
