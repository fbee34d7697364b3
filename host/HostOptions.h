#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The command line of tvk7.
struct HostOptions {
    std::string root = "tvk7-root";         // --root: the device root, made when missing
    std::string ui = "web";                 // --ui web|headless
    std::string listen = "127.0.0.1:8077";  // --listen [HOST:]PORT (web); a port alone is loopback
    std::string script;                     // --script FILE
    std::string jacket = "scene:street";    // --jacket SOURCE, "none" starts detached
    std::string pace = "realtime";          // --pace realtime|fast
    std::string jacketTrace;                // --jacket-trace FILE
    std::string mic;                        // --mic PATH: the live sources' microphone correction file
    std::string token;                      // --token: the web page's access token off loopback
    // Web server limits (--max-client-connections, --max-viewers,
    // --input-rate, --jacket-rate); 0 keeps the server's own.
    std::size_t maxClientConnections = 0;
    std::size_t maxViewers = 0;
    double inputRate = 0;
    double jacketRate = 0;
    std::size_t maxUpload = 0;     // --max-upload MB: the largest recording the page may send
    std::uint64_t maxSources = 0;  // --max-sources MB: what \Sources may hold in all
    bool listDevices = false;      // --list-devices: the ALSA capture devices, then end
    // Publishing to an MQTT broker: --mqtt URL, --mqtt-every PERIOD (in
    // 100 ms intervals), --mqtt-ca FILE, --mqtt-password-file FILE,
    // --mqtt-queue MB, --meter-id ID (empty: the host name).
    std::string mqtt;
    int mqttEvery = 1;
    std::string mqttCa;
    std::string mqttPasswordFile;
    std::size_t mqttQueueMb = 1024;
    std::string meterId;
    bool help = false;
    bool version = false;

    // Nothing and the reason, one line, when the arguments are not understood.
    static std::optional<HostOptions> Parse(const std::vector<std::string>& args, std::string* error);
    // The one-line synopsis, and the whole help of --help.
    static std::string Usage();
    static std::string Help();
};
