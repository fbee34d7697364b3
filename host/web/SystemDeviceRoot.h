#pragma once

#include "host/web/WebPorts.h"

namespace web {

// The program's own device file system (--root).
class SystemDeviceRoot : public DeviceRoot {
public:
    std::filesystem::path HostRoot() const override;
    std::optional<std::filesystem::path> ToHost(const std::string& devicePath, std::string* error) const override;
    std::optional<std::string> ToDevice(const std::filesystem::path& hostPath) const override;
};

}  // namespace web
