/*
 * Ties a registry subscription to an object: Request stores the id Subscribe returns, 0 meaning
 * failure, and Stop gives it back once.
 */
#include "platform/kernel/DeviceNotification.h"

#include "platform/kernel/DriverRegistry.h"
#include "platform/kernel/KernelFaults.h"

DeviceNotification& DeviceNotification::operator=(DeviceNotification&& other) noexcept
{
    if (this != &other) {
        Stop();
        // Clearing the source's id leaves one object responsible for ending the subscription.
        m_id = other.m_id;
        other.m_id = 0;
    }
    return *this;
}

DeviceNotification DeviceNotification::Request(const MessageQueue& reader, const Guid& deviceClass, bool all)
{
    if (KernelFaults::Consume(KernelFaults::Call::RequestNotifications))
        return DeviceNotification();
    return DeviceNotification(DriverRegistry::Subscribe(reader, deviceClass, all));
}

bool DeviceNotification::Stop()
{
    if (m_id == 0)
        return false;
    bool ok = DriverRegistry::Unsubscribe(m_id);
    m_id = 0;
    return ok;
}
