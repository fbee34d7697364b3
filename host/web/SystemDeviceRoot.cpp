/*
 * Implements the DeviceRoot interface by passing each call straight to DeviceFileSystem; it holds
 * no state, and results and error texts come back unchanged.
 */
#include "host/web/SystemDeviceRoot.h"

#include "platform/kernel/DeviceFileSystem.h"

namespace web {

std::filesystem::path SystemDeviceRoot::HostRoot() const { return DeviceFileSystem::Root(); }

std::optional<std::filesystem::path> SystemDeviceRoot::ToHost(const std::string& devicePath, std::string* error) const
{
    return DeviceFileSystem::ToHost(devicePath, error);
}

std::optional<std::string> SystemDeviceRoot::ToDevice(const std::filesystem::path& hostPath) const
{
    return DeviceFileSystem::ToDevice(hostPath);
}

}  // namespace web
