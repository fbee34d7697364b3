/*
 * Runs the meter program as a child process and gives a test its port, output and exit status. The
 * constructor picks a port, spawns the child with stdout and stderr sent to files in a temporary
 * directory, and waits until the ready text shows up in stdout. A test checks Serving() first,
 * then talks to Port(). Stop() ends the child and reaps it, and the destructor calls it too.
 */
#pragma once

#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// tvk7 --ui web on loopback, a fresh root and a free port, as a program of
// its own, so that its memory and its screen can be watched from outside.
class Tvk7Process {
public:
    explicit Tvk7Process(std::vector<std::string> extra = {})
    {
        m_port = FreePort();
        std::vector<std::string> args = {TVK7, "--root", (m_dir.path() / "root").string(), "--listen",
                                         "127.0.0.1:" + std::to_string(m_port)};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers lead into the strings of args, so args must not grow or change between here
        // and the spawn. The null pointer added last ends the list.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, Out().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&files, 2, Err().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A sanitizer's quarantine of freed memory would hide what the
        // program itself holds.
        std::string asan = "ASAN_OPTIONS=quarantine_size_mb=4:thread_local_quarantine_size_kb=64";
        if (const char* given = std::getenv("ASAN_OPTIONS"))
            asan += std::string(":") + given;
        // The parent's own ASAN_OPTIONS entry is left out, as its value has already been joined to
        // asan. The child so gets one such variable, not two.
        std::vector<char*> env;
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("ASAN_OPTIONS=", 0) != 0)
                env.push_back(*e);
        }
        env.push_back(asan.data());
        env.push_back(nullptr);
        // With m_pid at -1 the wait below is skipped, Serving() is false and Stop() sends no
        // signal.
        if (posix_spawn(&m_pid, TVK7, &files, nullptr, argv.data(), env.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
        // Waits at most 300 times 50 ms, 15 seconds in all, and goes on as soon as the text is
        // there.
        for (int i = 0; i < 300 && m_pid > 0 && Slurp(Out()).find("open http") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Tvk7Process() { Stop(); }
    Tvk7Process(const Tvk7Process&) = delete;
    Tvk7Process& operator=(const Tvk7Process&) = delete;

    bool Serving() const { return m_pid > 0 && Slurp(Out()).find("open http") != std::string::npos; }
    int Port() const { return m_port; }
    // Resident memory now, in MiB.
    double RssMiB() const
    {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            // The kernel gives the figure in kB after the six characters of the label: 2048 kB
            // gives 2.0.
            if (line.rfind("VmRSS:", 0) == 0)
                return std::atof(line.c_str() + 6) / 1024;
        }
        return 0;
    }
    // Ends it as a signal would and gives its exit status (-1: none).
    int Stop()
    {
        // A second call, such as the destructor's after a test's own Stop(), returns the status
        // kept from the first.
        if (m_pid <= 0)
            return m_status;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        if (::waitpid(m_pid, &status, 0) == m_pid)
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
        return m_status;
    }
    std::string Stderr() const { return Slurp(Err()); }

private:
    static int FreePort()
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the system for a free one.
        // getsockname then tells which it chose. The result is 0 if either call fails.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof addr;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        return port;
    }
    std::filesystem::path Out() const { return m_dir.path() / "stdout"; }
    std::filesystem::path Err() const { return m_dir.path() / "stderr"; }

    TempDir m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
    int m_status = -1;
};
