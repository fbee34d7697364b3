/*
 * Turns the command line's MQTT options into the settings of a fleet publisher and creates it. The
 * checks run in order and the first that fails sets the error and returns null. When no MQTT
 * option calls for a message, the error is left untouched, so the caller has to pass it in empty
 * to tell the two kinds of null apart.
 */
#include "host/FleetStart.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace {

std::string HostName()
{
    char name[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte ends a name that was cut
    // short.
    if (::gethostname(name, sizeof name - 1) != 0)
        return "tvk7";
    return name;
}

}  // namespace

std::unique_ptr<mqtt::FleetPublisher> StartFleet(const HostOptions& options, const FleetHooks& hooks,
                                                 std::string& error)
{
    if (options.mqtt.empty()) {
        const char* alone = !options.mqttCa.empty() ? "--mqtt-ca"
            : !options.mqttPasswordFile.empty()     ? "--mqtt-password-file"
            : !options.meterId.empty()              ? "--meter-id"
                                                    : nullptr;
        if (alone)
            error = std::string(alone) + " needs --mqtt";
        return nullptr;
    }
    mqtt::FleetSettings settings;
    auto url = mqtt::MqttUrl::Parse(options.mqtt, error);
    if (!url) {
        // Not repeated: it may hold a password.
        error = "--mqtt: " + error;
        return nullptr;
    }
    settings.url = *url;
    if (url->tls && options.mqttCa.empty()) {
        error = "--mqtt mqtts:// needs --mqtt-ca FILE, the CA certificates to trust";
        return nullptr;
    }
    settings.caFile = options.mqttCa;
    if (!options.mqttPasswordFile.empty()) {
        std::ifstream in(options.mqttPasswordFile, std::ios::binary);
        std::string line;
        // An empty file fails here as well, since it has no first line.
        if (!in || !std::getline(in, line)) {
            error = "--mqtt-password-file " + options.mqttPasswordFile + ": cannot read it" +
                (errno ? std::string(": ") + std::strerror(errno) : std::string());
            return nullptr;
        }
        // Read as binary, a line ending in CR LF keeps its CR, which would otherwise become part
        // of the password.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        settings.password = line;
    } else if (const char* env = std::getenv("TVK7_MQTT_PASSWORD")) {
        settings.password = env;
    }
    settings.meterId = options.meterId.empty() ? HostName() : options.meterId;
    // The host name goes through the same test, so the message can name --meter-id though none was
    // given.
    if (!mqtt::IsTopicLevel(settings.meterId)) {
        error = "--meter-id must be one topic level (no /, + or #, at most 128 bytes), not " + settings.meterId;
        return nullptr;
    }
    settings.everyIntervals = options.mqttEvery;
    // Widened to 64 bits before the shift: 1024 MB become 1073741824 bytes.
    settings.queueBytes = std::uint64_t(options.mqttQueueMb) << 20;
    // Static, because tell is used after this function has returned; the lock keeps lines told
    // from several threads whole.
    static std::mutex tellLock;
    auto tell = [](const std::string& line) {
        std::lock_guard guard(tellLock);
        std::cerr << "tvk7: " << line << "\n" << std::flush;
    };
    return std::make_unique<mqtt::FleetPublisher>(std::move(settings), hooks.sample, tell);
}
