#pragma once

// A real broker (mosquitto) and a real PostgreSQL, each on a free loopback
// port in a folder of the test's own, and the programs of the fleet, each
// a process the test can stop, kill and start again.
#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace fleet {

// A loopback TCP port nothing listens on at the moment.
int FreePort();

// A program running in the background, its output in two files.
class Process {
public:
    Process() = default;
    Process(const std::vector<std::string>& argv, const std::filesystem::path& out, const std::filesystem::path& err,
            const std::vector<std::string>& env = {}, const std::vector<std::string>& moreArgs = {});
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    bool Running();
    // Sends sig and waits up to `wait` for the end; its exit code, -1 when it
    // had to be killed or died of a signal.
    int Stop(int sig, std::chrono::milliseconds wait);
    // Waits up to `wait` for the end by itself; -2 when it did not end.
    int Wait(std::chrono::milliseconds wait);

private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_ended = false;
};

// The user the servers run as: this one, or "postgres" for root (which
// PostgreSQL refuses), through setpriv.
std::vector<std::string> AsServerUser(std::vector<std::string> argv);

class Broker {
public:
    // With a password file of user "meter", password "secret".
    explicit Broker(const std::filesystem::path& folder);
    ~Broker();
    void Start();
    void Stop();
    int Port() const { return m_port; }
    std::string Url(const std::string& prefix, const std::string& user = "meter") const;

private:
    std::filesystem::path m_folder;
    int m_port;
    Process m_process;
};

class Database {
public:
    explicit Database(const std::filesystem::path& folder);
    ~Database();
    std::string Conninfo() const;
    // The first column of the first row of a query, as text ("" when none).
    std::string Scalar(const std::string& sql);

private:
    std::filesystem::path m_folder;
    int m_port;
    PGconn* m_conn = nullptr;
};

std::string Slurp(const std::filesystem::path& p);
int CountLines(const std::string& text, const std::string& containing);

}  // namespace fleet
