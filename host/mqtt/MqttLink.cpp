/*
 * A thread of the link's own runs one broker session after another, driving the libmosquitto
 * client by calling mosquitto_loop itself, so the callbacks run on that thread and use the
 * session's fields without a lock. A session rewinds the disk queue, moves messages from it into a
 * window of in-flight entries and marks an entry once the broker acknowledges it. Only the
 * acknowledged run at the front of the window is taken off the queue. Stop shares just the stop
 * flag and its deadline with the thread, under m_lock, and cuts short the growing delay between
 * sessions.
 */
#include "host/mqtt/MqttLink.h"

#include <mosquitto.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace mqtt {

namespace {

// Bounds m_inFlight, which also holds entries acknowledged behind a front that is not, so one late
// acknowledgement can hold back new sends.
constexpr std::size_t kWindow = 100;
constexpr int kKeepAliveS = 30;
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr auto kSaveEvery = std::chrono::milliseconds(500);
constexpr auto kRetryFirst = std::chrono::milliseconds(250);
constexpr auto kRetryMost = std::chrono::seconds(5);

void LibraryInit()
{
    // A function's static is initialised once even when two links are built at the same time,
    // which matters as mosquitto_lib_init is not thread-safe.
    static const int once = mosquitto_lib_init();
    (void)once;
}

std::string Reason(int rc)
{
    if (rc == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return mosquitto_strerror(rc);
}

}  // namespace

MqttLink::MqttLink(Settings settings, DiskQueue& queue, Tell tell)
    : m_settings(std::move(settings)), m_queue(queue), m_tell(std::move(tell))
{
    LibraryInit();
    // Started last, when every member Run uses has its value.
    m_thread = std::thread([this] { Run(); });
}

MqttLink::~MqttLink() { Stop(std::chrono::milliseconds(0)); }

void MqttLink::Stop(std::chrono::milliseconds grace)
{
    {
        std::lock_guard guard(m_lock);
        // Only the first call sets the deadline; the destructor's Stop(0) after an earlier Stop
        // leaves it as it was.
        if (!m_stop) {
            m_stop = true;
            m_stopBy = std::chrono::steady_clock::now() + grace;
        }
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    m_queue.SaveAcknowledged();
}

bool MqttLink::Wait(std::chrono::milliseconds span)
{
    std::unique_lock lock(m_lock);
    // With the predicate, a stop set before the wait begins ends it at once, and a spurious wake
    // does not shorten the delay.
    m_wake.wait_for(lock, span, [this] { return m_stop; });
    return !m_stop;
}

void MqttLink::Problem(const std::string& kind, const std::string& line)
{
    // The kinds told are kept in one string, such as [tls][reach]; the brackets keep a kind from
    // matching inside another.
    if (m_told.find("[" + kind + "]") != std::string::npos)
        return;
    m_told += "[" + kind + "]";
    m_tell(line);
}

void MqttLink::Run()
{
    auto retry = kRetryFirst;
    for (;;) {
        bool connected = Session();
        {
            std::lock_guard guard(m_lock);
            if (m_stop)
                return;
        }
        // After failures the delay is 500 ms, then 1 s, 2 s, 4 s and 5 s from there on; a session
        // that connected brings it back to 250 ms.
        retry = connected ? kRetryFirst : std::min<std::chrono::milliseconds>(retry * 2, kRetryMost);
        if (!Wait(retry))
            return;
    }
}

bool MqttLink::Session()
{
    const std::string where = m_settings.url.Where();
    const std::string keeping = "; the meter keeps its messages on disk until the broker takes them";
    // A clean session: the broker keeps nothing for this client between connections, so the disk
    // queue alone decides what is sent again.
    mosquitto* mosq = mosquitto_new(m_settings.clientId.c_str(), true, this);
    if (!mosq) {
        Problem("setup", "mqtt: cannot set up a client: " + Reason(MOSQ_ERR_ERRNO));
        return false;
    }
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(mosq, kWindow);
    mosquitto_connect_callback_set(mosq, OnConnect);
    mosquitto_disconnect_callback_set(mosq, OnDisconnect);
    mosquitto_publish_callback_set(mosq, OnPublish);
    if (!m_settings.url.user.empty())
        mosquitto_username_pw_set(mosq, m_settings.url.user.c_str(),
                                  m_settings.password ? m_settings.password->c_str() : nullptr);
    // Must be set before connecting, as it travels in the CONNECT packet; the broker publishes it
    // when the connection ends without a DISCONNECT.
    mosquitto_will_set(mosq, m_settings.willTopic.c_str(), int(m_settings.willPayload.size()),
                       m_settings.willPayload.data(), 1, true);
    if (m_settings.url.tls) {
        int rc = mosquitto_tls_set(mosq, m_settings.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            Problem("tls", "mqtt: cannot use the CA file " + m_settings.caFile + ": " + Reason(rc));
            mosquitto_destroy(mosq);
            return false;
        }
    }
    m_connected = false;
    m_refused = 0;
    m_lost = false;
    // Message ids belong to the client that gave them, so old entries mean nothing here; their
    // messages come from the queue again.
    m_inFlight.clear();
    m_queue.Rewind();
    bool everConnected = false;
    // Success here only means the attempt has begun; m_connected waits for the broker's CONNACK,
    // read in the loop below.
    int rc = mosquitto_connect_async(mosq, m_settings.url.host.c_str(), m_settings.url.port, kKeepAliveS);
    if (rc != MOSQ_ERR_SUCCESS) {
        Problem("reach", "mqtt: cannot reach the broker at " + where + ": " + Reason(rc) + keeping);
        mosquitto_destroy(mosq);
        return false;
    }
    const auto started = std::chrono::steady_clock::now();
    auto savedAt = started;
    bool disconnecting = false;
    for (;;) {
        bool stopping;
        std::chrono::steady_clock::time_point stopBy;
        {
            std::lock_guard guard(m_lock);
            stopping = m_stop;
            stopBy = m_stopBy;
        }
        const auto now = std::chrono::steady_clock::now();
        if (m_connected && !disconnecting) {
            everConnected = true;
            while (m_inFlight.size() < kWindow) {
                auto m = m_queue.Next();
                if (!m)
                    break;
                int mid = 0;
                rc = mosquitto_publish(mosq, &mid, m->topic.c_str(), int(m->payload.size()), m->payload.data(), 1,
                                       m->retain);
                if (rc != MOSQ_ERR_SUCCESS)
                    break;
                // The acknowledgement is read inside mosquitto_loop, so the entry is in place
                // before Published looks for it.
                m_inFlight.push_back({mid, m->seq, false});
            }
            if (stopping && (m_inFlight.empty() || now >= stopBy)) {
                // The loop goes on after this until the connection has ended. An orderly
                // DISCONNECT keeps the broker from publishing the will.
                mosquitto_disconnect(mosq);
                disconnecting = true;
            }
        } else if (stopping && now >= stopBy) {
            // Reached without a connection or with a disconnect still under way; neither may hold
            // the thread past the deadline.
            break;
        }
        // The timeout bounds how long a new message in the queue goes unnoticed: about 20 ms when
        // idle, 5 ms with messages in flight.
        rc = mosquitto_loop(mosq, m_inFlight.empty() ? 20 : 5, 1);
        // The acknowledged front of the window leaves the queue.
        std::uint64_t upTo = 0;
        // With 7, 8 and 9 in flight and only 8 and 9 acknowledged, nothing leaves; once 7 is too,
        // all three go with one Acknowledge(9).
        while (!m_inFlight.empty() && m_inFlight.front().acked) {
            upTo = m_inFlight.front().seq;
            m_inFlight.pop_front();
        }
        if (upTo)
            m_queue.Acknowledge(upTo);
        if (now - savedAt >= kSaveEvery) {
            m_queue.SaveAcknowledged();
            savedAt = now;
        }
        // Looked at before the loss below, since a refusal can end the connection too and would be
        // told as a broker out of reach.
        if (m_refused) {
            Problem("refused",
                    "mqtt: the broker at " + where + " refused the connection: " + mosquitto_connack_string(m_refused) +
                        keeping);
            break;
        }
        // An end we asked for is no loss, so it leaves before the checks that tell one.
        if (disconnecting && (rc != MOSQ_ERR_SUCCESS || !m_connected))
            break;
        if (rc != MOSQ_ERR_SUCCESS || m_lost) {
            if (everConnected)
                Problem("lost", "mqtt: lost the broker at " + where + keeping);
            else
                Problem("reach",
                        "mqtt: cannot reach the broker at " + where + ": " +
                            (rc == MOSQ_ERR_SUCCESS ? "the connection closed" : Reason(rc)) + keeping);
            break;
        }
        if (!m_connected && now - started > kConnectTimeout) {
            Problem("reach", "mqtt: cannot reach the broker at " + where + ": no answer" + keeping);
            break;
        }
    }
    m_queue.SaveAcknowledged();
    mosquitto_destroy(mosq);
    return everConnected;
}

void MqttLink::Connected(int rc)
{
    if (rc == 0) {
        m_connected = true;
        m_told.clear();
    } else {
        m_refused = rc;
    }
}

void MqttLink::Disconnected(int rc)
{
    (void)rc;
    m_connected = false;
    // Also set after our own mosquitto_disconnect; Session tells the two apart by its
    // disconnecting flag.
    m_lost = true;
}

void MqttLink::Published(int mid)
{
    for (InFlight& f : m_inFlight) {
        if (f.mid == mid) {
            f.acked = true;
            return;
        }
    }
}

void MqttLink::OnConnect(struct mosquitto*, void* self, int rc) { static_cast<MqttLink*>(self)->Connected(rc); }
void MqttLink::OnDisconnect(struct mosquitto*, void* self, int rc) { static_cast<MqttLink*>(self)->Disconnected(rc); }
void MqttLink::OnPublish(struct mosquitto*, void* self, int mid) { static_cast<MqttLink*>(self)->Published(mid); }

}  // namespace mqtt
