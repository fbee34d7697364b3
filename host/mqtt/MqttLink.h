#pragma once

#include "host/mqtt/DiskQueue.h"
#include "host/mqtt/MqttUrl.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct mosquitto;

namespace mqtt {

// The connection to the broker, on a thread of its own (libmosquitto): it
// sends the queue's messages in order at QoS 1, a window of them at a time,
// and takes each out of the queue once the broker has acknowledged it and
// every one before. New messages are picked up within a few milliseconds. A lost connection is made again, and what was
// not acknowledged is sent again from the queue, in order. Each kind of problem (no answer, a refused login, a lost
// connection) is told once until a connection succeeds; the password is never told.
class MqttLink {
public:
    struct Settings {
        MqttUrl url;
        std::optional<std::string> password;
        std::string caFile;  // mqtts: the CA certificates to trust
        std::string clientId;
        std::string willTopic, willPayload;
    };
    using Tell = std::function<void(const std::string& line)>;

    MqttLink(Settings settings, DiskQueue& queue, Tell tell);
    ~MqttLink();
    MqttLink(const MqttLink&) = delete;
    MqttLink& operator=(const MqttLink&) = delete;

    // Sends what it can for up to `grace`, then disconnects and stops.
    void Stop(std::chrono::milliseconds grace);

private:
    struct InFlight {
        int mid;
        std::uint64_t seq;
        bool acked;
    };

    void Run();
    // One connection from its start to its loss; whether it ever connected.
    bool Session();
    void Problem(const std::string& kind, const std::string& line);
    void Published(int mid);
    void Connected(int rc);
    void Disconnected(int rc);
    bool Wait(std::chrono::milliseconds span);

    static void OnConnect(struct mosquitto*, void* self, int rc);
    static void OnDisconnect(struct mosquitto*, void* self, int rc);
    static void OnPublish(struct mosquitto*, void* self, int mid);

    Settings m_settings;
    DiskQueue& m_queue;
    Tell m_tell;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_stopBy;
    // Of the current session, on the link's thread only.
    bool m_connected = false;
    int m_refused = 0;  // the broker's CONNACK code, 0 when none refused
    bool m_lost = false;
    std::deque<InFlight> m_inFlight;
    std::string m_told;  // the kinds told since the last connection
    std::thread m_thread;
};

}  // namespace mqtt
