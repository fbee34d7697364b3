/*
 * Passes opens, I/O controls and closes on to DriverRegistry, keeping only the handle value.
 * IoControl does not check that value, because the registry has no record for an invalid one and
 * reports InvalidHandle.
 */
#include "platform/kernel/DriverHandle.h"

#include "platform/kernel/DriverRegistry.h"

DriverHandle& DriverHandle::operator=(DriverHandle&& other) noexcept
{
    if (this != &other) {
        Close();
        m_value.store(other.m_value.exchange(kInvalidValue));
    }
    return *this;
}

DriverHandle DriverHandle::Open(std::string_view name, std::uint32_t access, std::uint32_t share,
                                std::uint32_t creation, Error* error)
{
    return DriverHandle(DriverRegistry::OpenHandle(name, access, share, creation, error));
}

bool DriverHandle::IoControl(std::uint32_t code, void* in, std::uint32_t inBytes, void* out, std::uint32_t outBytes,
                             std::uint32_t* returned, Error* error) const
{
    return DriverRegistry::Control(m_value.load(), code, in, inBytes, out, outBytes, returned, error);
}

bool DriverHandle::Close()
{
    // The exchange gives the value to one caller, so a repeated Close does not reach the registry.
    std::uint32_t value = m_value.exchange(kInvalidValue);
    if (value == kInvalidValue)
        return false;
    return DriverRegistry::CloseHandle(value);
}
