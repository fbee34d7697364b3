/*
 * Passes the panel's commands on to the Jacket it holds by reference. Attach and SetSource let the
 * jacket fill in error, while Detach and LoseCodec get only a false back, so their reason is
 * written here.
 */
#include "host/web/JacketPort.h"

#include "jacket/Jacket.h"

namespace web {

JacketState JacketPort::State() const { return {m_jacket.IsAttached(), m_jacket.SourceName()}; }

bool JacketPort::Attach(std::string& error) { return m_jacket.Attach(&error); }

bool JacketPort::Detach(std::string& error)
{
    if (m_jacket.Detach())
        return true;
    error = "the jacket is not attached";
    return false;
}

bool JacketPort::LoseCodec(std::string& error)
{
    if (m_jacket.LoseCodec())
        return true;
    error = "the jacket is not attached, so its codec cannot lose its set-up";
    return false;
}

bool JacketPort::SetSource(const std::string& form, std::string& error) { return m_jacket.SetSource(form, error); }

}  // namespace web
