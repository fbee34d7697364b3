#pragma once

#include "host/web/WebPorts.h"

#include <string>

namespace web {

// Messages that go to a client name files as the device does: every host
// path below the device root becomes its device path, and any other host
// path inside the root's folder is cut to its last name.
class DeviceMessage {
public:
    static std::string FromHost(std::string message, const DeviceRoot& root);
    // As FromHost, for the page: without the list of every source form
    // that the jacket adds for the command line.
    static std::string ForPage(std::string message, const DeviceRoot& root);
};

}  // namespace web
