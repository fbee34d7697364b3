// tvk7-collect: subscribes to the meters of a prefix on an MQTT broker and
// writes what they publish into PostgreSQL.
#include "tools/cli/ArgumentList.h"
#include "tools/cli/Diagnostics.h"
#include "tools/cli/ExitCodes.h"
#include "tools/collect/BrokerAddress.h"
#include "tools/collect/FleetDatabase.h"
#include "tools/collect/FleetRow.h"

#include <mosquitto.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// The row count at which waiting rows go to the database without waiting for kBatchWait. It is a
// trigger and not a ceiling: rows that could not be written stay in the queue, so a later Write
// may be handed more than 1000.
constexpr std::size_t kBatch = 1000;
// The longest the first row of a batch waits for company. The main loop looks at it after each
// mosquitto_loop call, whose own wait is 10 ms, so a lone row is due for writing about 50 to 60 ms
// after it arrived.
constexpr auto kBatchWait = std::chrono::milliseconds(50);

const char* const kUsage = "usage: tvk7-collect --mqtt URL --db CONNINFO [--mqtt-password-file FILE] [--mqtt-ca FILE]\n"
                           "                    [--client-id ID]\n";

const char* const kHelp = "\n"
                          "Subscribes to PREFIX/+/interval, event, calibration and state on the broker and writes\n"
                          "every message into PostgreSQL, creating or upgrading the tables at start. A repeat of\n"
                          "a message already stored is left out; a message that is not a meter's is refused with\n"
                          "one line on stderr. Runs until SIGINT or SIGTERM.\n"
                          "\n"
                          "  --mqtt URL              mqtt://[USER@]HOST[:PORT]/PREFIX, or mqtts:// with --mqtt-ca\n"
                          "  --db CONNINFO           the database: postgresql://USER@HOST:PORT/DB or key=value\n"
                          "                          words; its password from PGPASSWORD or ~/.pgpass, never here\n"
                          "  --mqtt-password-file FILE  the broker password, first line of FILE; else from\n"
                          "                          TVK7_MQTT_PASSWORD\n"
                          "  --mqtt-ca FILE          the CA certificates that mqtts:// trusts\n"
                          "  --client-id ID          the collector's session on the broker (default tvk7-collect):\n"
                          "                          kept while it is away, so that the broker holds its messages\n"
                          "  --help, --version       this text; the version\n";

// Set from the signal handler and polled by the main loop. The handler does nothing else, because
// little more than an atomic store is allowed in one.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// What the MQTT callbacks and the main loop share. The callbacks run inside mosquitto_loop, on the
// main thread, so no field needs a lock. They only record what happened; the loop in main does the
// warning, reconnecting and writing.
struct Collector {
    std::string prefix;
    // What was refused lately: a broker may deliver a message again (QoS 1),
    // and one refusal is told once.
    std::unordered_set<std::size_t> refused;
    // Decoded rows waiting for the database, in order of arrival. They are cleared only after a
    // Write that succeeded.
    std::vector<collect::FleetRow> rows;
    // When the oldest waiting row arrived; it means something only while rows is not empty.
    std::chrono::steady_clock::time_point firstAt;
    bool connected = false;
    // The broker's last non-zero CONNACK code, or 0 while no login was refused.
    int refusedLogin = 0;
};

void Refuse(const std::string& topic, const std::string& why)
{
    // Topic and reason can carry text from outside, so control characters become spaces and one
    // refusal stays one line. The cast to unsigned char matters: where char is signed, the bytes
    // of a UTF-8 letter would be negative and would be blanked too.
    std::string line = "tvk7-collect: refused a message on " + topic + ": " + why;
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    }
    std::cerr << line << "\n" << std::flush;
}

void OnMessage(mosquitto*, void* self, const mosquitto_message* m)
{
    auto& c = *static_cast<Collector*>(self);
    std::string topic = m->topic ? m->topic : "";
    std::string payload(static_cast<const char*>(m->payload), std::size_t(m->payloadlen));
    std::string error;
    auto row = collect::DecodeFleetMessage(c.prefix, topic, payload, error);
    if (!row) {
        // Only hashes are kept, and the set is emptied once it holds 4097 of them, so a stream of
        // bad messages cannot grow it without end. After that a refusal already told may be told
        // once more.
        if (c.refused.size() > 4096)
            c.refused.clear();
        // The NUL between topic and payload keeps the boundary in the hash: topic "ab" with
        // payload "c" differs from topic "a" with payload "bc".
        if (c.refused.insert(std::hash<std::string>()(topic + '\0' + payload)).second)
            Refuse(topic, error);
        return;
    }
    if (c.rows.empty())
        c.firstAt = std::chrono::steady_clock::now();
    c.rows.push_back(std::move(*row));
}

void OnConnect(mosquitto* mosq, void* self, int rc)
{
    auto& c = *static_cast<Collector*>(self);
    if (rc != 0) {
        c.refusedLogin = rc;
        return;
    }
    // Subscribing here and not once in main renews the four subscriptions after each reconnect,
    // also when the broker has lost the session. The + stands for exactly one topic level, and the
    // 1 asks for QoS 1.
    c.connected = true;
    for (const char* kind : {"interval", "event", "calibration", "state"})
        mosquitto_subscribe(mosq, nullptr, (c.prefix + "/+/" + kind).c_str(), 1);
}

void OnDisconnect(mosquitto*, void* self, int) { static_cast<Collector*>(self)->connected = false; }

}  // namespace

// Everything that can be wrong on the command line is refused first, then the database is opened,
// and only then the broker is contacted. The loop lets mosquitto_loop fill c.rows through
// OnMessage and hands the rows to the database in batches. An outage of either side is waited out,
// told once and not an exit.
int main(int argc, char** argv)
{
    cli::Diagnostics say("tvk7-collect");
    std::string url, db, passwordFile, ca, clientId = "tvk7-collect", error;
    cli::ArgumentList args(std::vector<std::string>(argv + 1, argv + argc));
    while (args.Next()) {
        const std::string& a = args.Current();
        if (!args.IsOption())
            return say.Usage("unexpected argument " + a);
        if (a == "--help" || a == "--version") {
            if (!args.NoValue(error))
                return say.Usage(error);
            if (a == "--version")
                return say.Version();
            std::cout << kUsage << kHelp;
            return cli::kSuccess;
        }
        std::string* slot = a == "--mqtt" ? &url
            : a == "--db"                 ? &db
            : a == "--mqtt-password-file" ? &passwordFile
            : a == "--mqtt-ca"            ? &ca
            : a == "--client-id"          ? &clientId
                                          : nullptr;
        if (!slot)
            return say.Usage("unknown option " + a);
        if (!args.Value(*slot, error))
            return say.Usage(error);
    }
    if (url.empty() || db.empty())
        return say.Usage("needs --mqtt URL and --db CONNINFO");
    auto broker = collect::BrokerAddress::Parse(url, error);
    if (!broker)
        return say.Usage("--mqtt " + url + ": " + error);
    if (broker->tls && ca.empty())
        return say.Usage("--mqtt mqtts:// needs --mqtt-ca FILE");
    // No password and an empty one are different things here: the first is passed to mosquitto as
    // a null pointer, the second as an empty string. A password file takes precedence over the
    // environment variable.
    std::optional<std::string> password;
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile, std::ios::binary);
        std::string line;
        // A file of no bytes fails here, since getline finds nothing to read; a file with just a
        // line end gives an empty password.
        if (!in || !std::getline(in, line))
            return say.Fail("--mqtt-password-file " + passwordFile + ": cannot read it");
        // The file is read in binary, so a line ending in CR LF still has its CR after getline.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        password = line;
    } else if (const char* env = std::getenv("TVK7_MQTT_PASSWORD")) {
        password = env;
    }

    if (!collect::ConninfoHasNoPassword(db, error))
        return say.Usage("--db: " + error);
    auto database = collect::FleetDatabase::Open(db, error);
    if (!database)
        return say.Fail(error);

    // Installed after the database is open, so a signal during the steps above still ends the
    // program at once. From here on it only ends the loop, and the last rows are written.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Must come before any other call into the library; &c then comes back to each callback as
    // self, so c has to outlive mosq.
    mosquitto_lib_init();
    Collector c;
    c.prefix = broker->prefix;
    // A kept session: while the collector is away the broker holds its messages.
    mosquitto* mosq = mosquitto_new(clientId.c_str(), false, &c);
    if (!mosq)
        return say.Fail("cannot set up an MQTT client");
    // With MQTT 3.1.1 the rc in OnConnect is a CONNACK code that mosquitto_connack_string can put
    // into words.
    mosquitto_int_option(mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(mosq, OnConnect);
    mosquitto_disconnect_callback_set(mosq, OnDisconnect);
    mosquitto_message_callback_set(mosq, OnMessage);
    mosquitto_reconnect_delay_set(mosq, 1, 5, true);
    // MQTT 3.1.1 allows no password without a user name, so a password is used only when the URL
    // names a user. Login and TLS have to be set before mosquitto_connect.
    if (!broker->user.empty())
        mosquitto_username_pw_set(mosq, broker->user.c_str(), password ? password->c_str() : nullptr);
    if (broker->tls && mosquitto_tls_set(mosq, ca.c_str(), nullptr, nullptr, nullptr, nullptr) != MOSQ_ERR_SUCCESS)
        return say.Fail("--mqtt-ca " + ca + ": cannot use it");
    const std::string where = broker->host + ":" + std::to_string(broker->port);
    // One flag for each kind of trouble, so that an outage is told once and not at each retry;
    // they are cleared when things work again.
    bool toldReach = false, toldLogin = false, toldDb = false;
    if (mosquitto_connect(mosq, broker->host.c_str(), broker->port, 30) != MOSQ_ERR_SUCCESS) {
        say.Warn("cannot reach the broker at " + where + "; trying again");
        toldReach = true;
    }
    std::cerr << "tvk7-collect: collecting " << broker->prefix << "/+ into the database\n" << std::flush;
    // Gives Write a way to tell of a single row in the form used for refused messages, naming its
    // meter in place of a topic.
    auto refuse = [](const collect::FleetRow& row, const std::string& why) { Refuse("the meter " + row.meter, why); };
    while (!g_stop) {
        // Reads, writes and runs the callbacks, waiting at most 10 ms for traffic. That short wait
        // also bounds how late g_stop and the age of a batch are noticed.
        int rc = mosquitto_loop(mosq, 10, 1);
        if (c.refusedLogin && !toldLogin) {
            say.Warn("the broker at " + where + " refused the login: " + mosquitto_connack_string(c.refusedLogin));
            toldLogin = true;
        }
        if (rc != MOSQ_ERR_SUCCESS) {
            if (!toldReach)
                say.Warn("lost the broker at " + where + "; trying again");
            toldReach = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            // The result is not needed: if this fails, the next mosquitto_loop returns an error
            // again and leads back here after another half second.
            mosquitto_reconnect(mosq);
        } else if (c.connected) {
            toldReach = toldLogin = false;
        }
        // Outside the branches above, so rows already received are written while the broker is
        // away.
        if (!c.rows.empty() &&
            (c.rows.size() >= kBatch || std::chrono::steady_clock::now() - c.firstAt >= kBatchWait || g_stop)) {
            // On failure the rows stay, and the next try takes them together with what has arrived
            // since.
            if (database->Write(c.rows, refuse, error)) {
                c.rows.clear();
                toldDb = false;
            } else {
                if (!toldDb)
                    say.Warn(error + "; trying again");
                toldDb = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
        }
    }
    // One last try for rows still waiting when the loop ended, such as those kept through a
    // database outage.
    database->Write(c.rows, refuse, error);
    mosquitto_disconnect(mosq);
    mosquitto_destroy(mosq);
    mosquitto_lib_cleanup();
    return cli::kSuccess;
}
