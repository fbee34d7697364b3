#pragma once

#include "analysis/IntervalRecord.h"
#include "host/HostOptions.h"
#include "host/mqtt/FleetPublisher.h"

#include <functional>
#include <memory>
#include <string>

// What tvk7 gives the fleet publisher of its meter: a snapshot, read on
// the interface thread, and a way to hear of every interval the view takes
// (given null, it stops telling).
struct FleetHooks {
    std::function<mqtt::MeterSnapshot()> sample;
    std::function<void(std::function<void(const IntervalRecord&, int newer)>)> listen;
};

// The publisher the options ask for (--mqtt and its company), or null:
// with error empty when none was asked for, else with what is wrong (a
// bad address, a password file that cannot be read, a bad meter id). The
// password comes from --mqtt-password-file, else TVK7_MQTT_PASSWORD.
std::unique_ptr<mqtt::FleetPublisher> StartFleet(const HostOptions& options, const FleetHooks& hooks,
                                                 std::string& error);
