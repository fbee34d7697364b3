#include "tests/fleet/FleetServices.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fleet {

namespace {

constexpr const char* kPgBin = "/usr/lib/postgresql/15/bin/";

int RunToEnd(const std::vector<std::string>& argv, const std::filesystem::path& log)
{
    Process p(argv, log, log);
    return p.Wait(std::chrono::seconds(120));
}

}  // namespace

std::string Slurp(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountLines(const std::string& text, const std::string& containing)
{
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        n += line.find(containing) != std::string::npos;
    return n;
}

int FreePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0;
    ::close(fd);
    EXPECT_TRUE(bound) << "no free loopback port";
    return ntohs(a.sin_port);
}

Process::Process(const std::vector<std::string>& argv, const std::filesystem::path& out,
                 const std::filesystem::path& err, const std::vector<std::string>& env,
                 const std::vector<std::string>& moreArgs)
{
    m_pid = ::fork();
    if (m_pid == 0) {
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int e = out == err ? o : ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(o, 1);
        ::dup2(e, 2);
        for (const std::string& kv : env)
            ::putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        for (const std::string& a : moreArgs)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
}

Process::~Process()
{
    if (m_pid > 0 && !m_ended)
        Stop(SIGKILL, std::chrono::seconds(10));
}

Process::Process(Process&& other) noexcept { *this = std::move(other); }

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        if (m_pid > 0 && !m_ended)
            Stop(SIGKILL, std::chrono::seconds(10));
        m_pid = other.m_pid;
        m_status = other.m_status;
        m_ended = other.m_ended;
        other.m_pid = -1;
    }
    return *this;
}

bool Process::Running() { return Wait(std::chrono::milliseconds(0)) == -2; }

int Process::Wait(std::chrono::milliseconds wait)
{
    if (m_pid <= 0)
        return -1;
    auto until = std::chrono::steady_clock::now() + wait;
    while (!m_ended) {
        pid_t r = ::waitpid(m_pid, &m_status, WNOHANG);
        if (r == m_pid) {
            m_ended = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= until)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
}

int Process::Stop(int sig, std::chrono::milliseconds wait)
{
    if (m_pid <= 0 || m_ended)
        return Wait(std::chrono::milliseconds(0));
    ::kill(m_pid, sig);
    int code = Wait(wait);
    if (code == -2) {
        ::kill(m_pid, SIGKILL);
        code = Wait(std::chrono::seconds(10));
        return -1;
    }
    return code;
}

std::vector<std::string> AsServerUser(std::vector<std::string> argv)
{
    if (::geteuid() != 0)
        return argv;
    std::vector<std::string> out = {"setpriv", "--reuid=postgres", "--regid=postgres", "--init-groups", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

Broker::Broker(const std::filesystem::path& folder) : m_folder(folder), m_port(FreePort())
{
    std::filesystem::create_directories(folder);
    auto pw = folder / "passwords";
    {
        std::ofstream(pw) << "";
    }
    EXPECT_EQ(RunToEnd({"mosquitto_passwd", "-b", pw.string(), "meter", "secret"}, folder / "passwd.log"), 0)
        << Slurp(folder / "passwd.log");
    std::ofstream conf(folder / "mosquitto.conf");
    conf << "listener " << m_port << " 127.0.0.1\n"
         << "allow_anonymous false\n"
         << "password_file " << pw.string() << "\n"
         << "persistence true\n"
         << "persistence_location " << folder.string() << "/\n"
         << "max_queued_messages 0\n"
         << "max_queued_bytes 0\n"
         // As the test's own user, root included: its files are the test's.
         << "user " << (getpwuid(::geteuid()) ? getpwuid(::geteuid())->pw_name : "root") << "\n";
    conf.close();
    Start();
}

Broker::~Broker() { Stop(); }

void Broker::Start()
{
    m_process = Process({"mosquitto", "-c", (m_folder / "mosquitto.conf").string()}, m_folder / "broker.log",
                        m_folder / "broker.log");
    // Up once it takes a connection.
    for (int i = 0; i < 200; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(m_port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (up)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "mosquitto did not start: " << Slurp(m_folder / "broker.log");
}

void Broker::Stop() { m_process.Stop(SIGTERM, std::chrono::seconds(10)); }

std::string Broker::Url(const std::string& prefix, const std::string& user) const
{
    return "mqtt://" + user + "@127.0.0.1:" + std::to_string(m_port) + "/" + prefix;
}

Database::Database(const std::filesystem::path& folder) : m_folder(folder), m_port(FreePort())
{
    auto data = folder / "pg";
    std::filesystem::create_directories(data);
    if (::geteuid() == 0) {
        // The server's user must reach its folder.
        std::filesystem::permissions(folder.parent_path(), std::filesystem::perms(0755));
        std::filesystem::permissions(folder, std::filesystem::perms(0755));
        passwd* pg = getpwnam("postgres");
        if (!pg) {
            ADD_FAILURE() << "no user postgres: postgresql-15 is not installed";
            return;
        }
        EXPECT_EQ(::chown(data.c_str(), pg->pw_uid, pg->pw_gid), 0);
    }
    auto log = folder / "pg.log";
    EXPECT_EQ(RunToEnd(AsServerUser({std::string(kPgBin) + "initdb", "-D", data.string(), "-U", "tvk", "--auth=trust",
                                     "-E", "UTF8", "--no-sync"}),
                       log),
              0)
        << Slurp(log);
    std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(m_port) + " -k " + data.string() +
        " -c fsync=off -c synchronous_commit=off";
    EXPECT_EQ(RunToEnd(AsServerUser({std::string(kPgBin) + "pg_ctl", "-D", data.string(), "-o", options, "-l",
                                     (data / "server.log").string(), "-w", "start"}),
                       log),
              0)
        << Slurp(log);
    m_conn = PQconnectdb(Conninfo().c_str());
    EXPECT_EQ(PQstatus(m_conn), CONNECTION_OK) << PQerrorMessage(m_conn);
}

Database::~Database()
{
    if (m_conn)
        PQfinish(m_conn);
    RunToEnd(
        AsServerUser({std::string(kPgBin) + "pg_ctl", "-D", (m_folder / "pg").string(), "-m", "fast", "-w", "stop"}),
        m_folder / "pg.log");
}

std::string Database::Conninfo() const { return "postgresql://tvk@127.0.0.1:" + std::to_string(m_port) + "/postgres"; }

std::string Database::Scalar(const std::string& sql)
{
    PGresult* r = PQexec(m_conn, sql.c_str());
    std::string out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
        out = PQgetvalue(r, 0, 0);
    else if (PQresultStatus(r) != PGRES_TUPLES_OK)
        ADD_FAILURE() << sql << ": " << PQerrorMessage(m_conn);
    PQclear(r);
    return out;
}

}  // namespace fleet
