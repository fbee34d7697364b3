// tvk7-web-load: hostile and friendly load against a running web server on
// this machine, while a probe asks for /api/state every half second.
// Prints the probe's answer times and the server's memory and CPU.
//
//   tvk7-web-load --port PORT --pid PID --load idle --count 300 --seconds 20
//   loads: idle (connects, sends nothing), slow (a header line every 2 s),
//          poll (long polls of /api/frame, asked again when answered),
//          headers (--mb MB of header lines each, then the request's end),
//          viewers (like poll; reports frames per second per viewer),
//          input (POST /api/input text events of --text BYTES, as fast as
//          answered, on keep-alive connections)
//
// The load's connections come from --sources addresses 127.0.1.1 and up
// (0: from 127.0.0.1),
// the probe from 127.0.0.1, so that limits per client address can be
// tried both ways. Every loop is bounded by --seconds.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int port = 8077;
    int pid = 0;
    std::string load = "idle";
    int count = 0;
    int seconds = 20;
    int sources = 50;
    double mb = 10;
    std::string token;
    int tapX = -1, tapY = -1;  // --tap X,Y: the screen is tapped there every 200 ms
    int text = 1024;
};

const char* kUsage = "usage: tvk7-web-load --port PORT [--pid PID] --load idle|slow|poll|headers|viewers|input\n"
                     "                     [--count N] [--seconds S] [--sources K] [--mb MB] [--token TOKEN]\n"
                     "                     [--tap X,Y] [--text BYTES]\n"
                     "  --tap X,Y taps the screen there every 200 ms (the Help menu at 344,614 opens and closes),\n"
                     "  so that the screen changes while viewers watch.\n";

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The server's resident memory now and at its peak, in MiB.
std::pair<double, double> Rss(int pid)
{
    // Without a process the figures are zero, and Run() then leaves the server's line out of its
    // report.
    if (pid <= 0)
        return {0, 0};
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    double rss = 0, hwm = 0;
    while (std::getline(in, line)) {
        // The number follows the six characters of the label and is in kB, so a line with 20480 kB
        // gives 20 MiB. The conversion skips the blanks in front and stops at the unit.
        if (line.rfind("VmRSS:", 0) == 0)
            rss = std::atof(line.c_str() + 6) / 1024;
        if (line.rfind("VmHWM:", 0) == 0)
            hwm = std::atof(line.c_str() + 6) / 1024;
    }
    return {rss, hwm};
}

// User and system CPU of the server, in seconds.
double Cpu(int pid)
{
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The second field is the program's name in parentheses and may itself hold blanks or
    // parentheses. Counting therefore starts after the last closing one.
    std::size_t close = all.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // The text now begins with field 3, so i carries the kernel's own numbering: 14 is user time
    // and 15 is system time, both in clock ticks.
    for (int i = 3; rest >> field; ++i) {
        if (i == 14)
            utime = std::atof(field.c_str());
        if (i == 15) {
            stime = std::atof(field.c_str());
            break;
        }
    }
    // Ticks become seconds here: at 100 ticks a second, 250 and 50 make 3 seconds.
    return (utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Returns a socket that the caller must close, or -1. A socket that does not block comes back
// while the connection is still being made, so a refusal may show only later, as an error from
// poll.
int Connect(const char* from, int port, bool block)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | (block ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        return -1;
    sockaddr_in local{};
    // The source address is bound before connecting so that the server sees the chosen client
    // address. The port stays 0 and the system picks one. On Linux the whole 127 range is local
    // without any setup.
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(std::uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Small writes go out at once and are not held back to be joined, which matters for single
    // header lines.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Ends its own line, or is empty without a token, so it can be put between other header lines in
// both cases.
std::string Auth(const Options& o) { return o.token.empty() ? "" : "Authorization: Bearer " + o.token + "\r\n"; }

// One answer read off a connection: status, the X-Frame header and the
// body length, once the whole body is in.
struct Reply {
    // Received and not yet used; it may hold part of an answer or the start of the next one.
    std::string bytes;
    int status = 0;
    std::string frame;
    // True once for each whole answer, whose bytes are then removed, so a caller that may have
    // several calls it in a loop. The status and frame are meant to be read only after true: they
    // are also set while the body is still coming in. An answer without a Content-Length counts as
    // having no body.
    bool Complete()
    {
        std::size_t end = bytes.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        std::string head = bytes.substr(0, end);
        frame.clear();
        // The status stands after the nine characters of HTTP/1.1 and a blank.
        status = std::atoi(head.c_str() + 9);
        std::size_t length = 0;
        std::istringstream lines(head);
        std::string line;
        while (std::getline(lines, line)) {
            // Header names are matched in lower case, but the values are cut from the line as
            // received.
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower.rfind("content-length:", 0) == 0)
                length = std::strtoul(line.c_str() + 15, nullptr, 10);
            // Takes the text after the colon up to the last character that is no blank or line
            // end. In "X-Frame: 12" that character is at 10, so three characters from 8 on give "
            // 12"; the blank is skipped when the number is read.
            if (lower.rfind("x-frame:", 0) == 0)
                frame = line.substr(8, line.find_last_not_of("\r ") - 7);
        }
        if (bytes.size() < end + 4 + length)
            return false;
        bytes.erase(0, end + 4 + length);
        return true;
    }
};

// The probe: a fresh connection from 127.0.0.1 for each GET /api/state.
class Probe {
public:
    Probe(const Options& o) : m_options(o) {}
    void Run(Clock::time_point until)
    {
        while (Clock::now() < until) {
            auto start = Clock::now();
            long frame = -1;
            bool ok = Ask(frame);
            double t = Seconds(Clock::now() - start);
            {
                std::lock_guard lock(m_mutex);
                (ok ? m_times : m_failed).push_back(t);
                if (frame >= 0) {
                    if (m_firstFrame < 0)
                        m_firstFrame = frame;
                    if (frame != m_lastFrame)
                        m_changed = Clock::now();
                    m_still = std::max(m_still, Seconds(Clock::now() - m_changed));
                    m_lastFrame = frame;
                }
            }
            std::this_thread::sleep_until(start + std::chrono::milliseconds(500));
        }
    }
    std::string Summary()
    {
        std::lock_guard lock(m_mutex);
        std::vector<double> t = m_times;
        std::sort(t.begin(), t.end());
        char buf[200];
        if (t.empty()) {
            std::snprintf(buf, sizeof buf, "/api/state: no answer in %zu probes", m_failed.size());
        } else {
            std::snprintf(buf, sizeof buf, "/api/state: median %.1f ms, max %.1f ms over %zu answers, %zu failed",
                          1000 * t[t.size() / 2], 1000 * t.back(), t.size(), m_failed.size());
        }
        std::string text = buf;
        if (m_firstFrame >= 0) {
            std::snprintf(buf, sizeof buf, "\n  screen: frames %ld to %ld, longest without a new frame %.1f s",
                          m_firstFrame, m_lastFrame, m_still);
            text += buf;
        }
        return text;
    }

private:
    bool Ask(long& frame)
    {
        int fd = Connect("127.0.0.1", m_options.port, true);
        if (fd < 0)
            return false;
        timeval tv{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string req =
            "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth(m_options) + "Connection: close\r\n\r\n";
        ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
        Reply r;
        char buf[4096];
        bool done = false;
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            r.bytes.append(buf, std::size_t(n));
            if (r.Complete()) {
                done = r.status == 200;
                break;
            }
        }
        ::close(fd);
        if (done)
            frame = NewestFrame();
        return done;
    }
    // The newest frame's number; asking for it keeps frames coming.
    long NewestFrame()
    {
        int fd = Connect("127.0.0.1", m_options.port, true);
        if (fd < 0)
            return -1;
        timeval tv{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string req =
            "GET /api/frame?after=0 HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth(m_options) + "Connection: close\r\n\r\n";
        ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
        Reply r;
        char buf[65536];
        long frame = -1;
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            r.bytes.append(buf, std::size_t(n));
            if (r.Complete()) {
                if (r.status == 200)
                    frame = std::atol(r.frame.c_str());
                break;
            }
        }
        ::close(fd);
        return frame;
    }

    const Options& m_options;
    std::mutex m_mutex;
    std::vector<double> m_times, m_failed;
    long m_firstFrame = -1, m_lastFrame = -1;
    Clock::time_point m_changed = Clock::now();
    double m_still = 0;
};

// Taps the screen every 200 ms from 127.0.0.1, as a person at the page
// would, so that there are new frames to send.
void Tap(const Options& o, Clock::time_point until)
{
    // One connection for each event. The answer is read to its end and thrown away, so the server
    // has dealt with "down" before "up" is sent.
    auto post = [&](const char* type) {
        int fd = Connect("127.0.0.1", o.port, true);
        if (fd < 0)
            return;
        timeval tv{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        std::string body = std::string("{\"type\":\"") + type + "\",\"x\":" + std::to_string(o.tapX) +
            ",\"y\":" + std::to_string(o.tapY) + "}";
        std::string req = "POST /api/input HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth(o) +
            "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body;
        ::send(fd, req.data(), req.size(), MSG_NOSIGNAL);
        char buf[1024];
        while (::recv(fd, buf, sizeof buf, 0) > 0) {}
        ::close(fd);
    };
    // The next time is counted from the plan and not from the end of the taps, so a slow server
    // does not stretch the rhythm: times already past are caught up without sleeping.
    for (auto next = Clock::now(); next < until; next += std::chrono::milliseconds(200)) {
        std::this_thread::sleep_until(next);
        post("down");
        post("up");
    }
}

// One connection of the load. Run() fills out and writes it as the socket takes it, while in
// gathers the answers. A connection marked done is passed over, and frame is the highest frame
// number it has received, sent as after in the next poll.
struct Conn {
    int fd = -1;
    std::string from;
    std::string out;  // still to send
    Reply in;
    Clock::time_point next;  // slow: the next header line
    int lines = 0;
    std::size_t headerLeft = 0;  // headers: bytes of header lines still to write
    bool done = false;
    std::uint64_t frame = 0;
};

// --sources 0: every connection from 127.0.0.1, the page's own address.
std::string FromAddress(int i, int sources)
{
    return sources == 0 ? "127.0.0.1" : "127.0.1." + std::to_string(1 + i % sources);
}

int Run(const Options& o)
{
    auto until = Clock::now() + std::chrono::seconds(o.seconds);
    auto [rss0, hwm0] = Rss(o.pid);
    double cpu0 = Cpu(o.pid);
    std::vector<Conn> conns(std::size_t(o.count));
    const std::string fill = "X-Fill: " + std::string(8000, 'f') + "\r\n";
    std::map<int, int> statuses;
    long frames = 0, reconnects = 0, refused = 0;
    std::string poll = "GET /api/frame?after=";
    const std::string textBody = "{\"type\":\"text\",\"text\":\"" + std::string(std::size_t(o.text), 'a') + "\"}";
    const std::string textPost = "POST /api/input HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth(o) +
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(textBody.size()) + "\r\n\r\n" + textBody;

    auto open = [&](Conn& c, int i) {
        std::uint64_t seen = c.frame;  // a viewer that reconnects still has its frame
        c = Conn{};
        c.frame = seen;
        c.from = FromAddress(i, o.sources);
        c.fd = Connect(c.from.c_str(), o.port, false);
        if (c.fd < 0) {
            c.done = true;
            ++refused;
            return;
        }
        if (o.load == "slow") {
            c.out = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            c.next = Clock::now() + std::chrono::seconds(2);
        } else if (o.load == "poll" || o.load == "viewers") {
            c.out = poll + std::to_string(c.frame) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth(o) + "\r\n";
        } else if (o.load == "headers") {
            c.out = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n";
            c.headerLeft = std::size_t(o.mb * 1024 * 1024);
        } else if (o.load == "input") {
            c.out = textPost;
        }
    };
    for (int i = 0; i < o.count; ++i)
        open(conns[std::size_t(i)], i);

    Probe probe(o);
    std::thread prober([&] { probe.Run(until); });
    std::thread tapper([&] {
        if (o.tapX >= 0)
            Tap(o, until);
    });
    double peak = rss0;
    auto nextRss = Clock::now();
    std::vector<pollfd> fds;
    while (Clock::now() < until) {
        fds.clear();
        for (Conn& c : conns) {
            short ev = POLLIN;
            if (!c.out.empty() || c.headerLeft)
                ev |= POLLOUT;
            fds.push_back({c.done ? -1 : c.fd, ev, 0});
        }
        ::poll(fds.data(), fds.size(), 50);
        auto now = Clock::now();
        for (std::size_t i = 0; i < conns.size(); ++i) {
            Conn& c = conns[i];
            if (c.done)
                continue;
            if (o.load == "slow" && now >= c.next) {
                c.out += "X-Slow-" + std::to_string(c.lines++) + ": 1\r\n";
                c.next = now + std::chrono::seconds(2);
            }
            if (o.load == "headers" && c.out.size() < 64 * 1024 && c.headerLeft) {
                std::size_t n = std::min(c.headerLeft, fill.size());
                c.out.append(fill, 0, n);
                c.headerLeft -= n;
                if (!c.headerLeft)
                    c.out += "\r\n";
            }
            bool closed = fds[i].revents & (POLLERR | POLLHUP);
            if (!c.out.empty() && (fds[i].revents & POLLOUT)) {
                ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                if (n > 0)
                    c.out.erase(0, std::size_t(n));
                else if (n < 0 && errno != EAGAIN)
                    closed = true;
            }
            if (fds[i].revents & POLLIN) {
                char buf[65536];
                ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n > 0)
                    c.in.bytes.append(buf, std::size_t(n));
                else if (n == 0 || errno != EAGAIN)
                    closed = true;
                while (c.in.Complete()) {
                    ++statuses[c.in.status];
                    std::uint64_t number = std::strtoull(c.in.frame.c_str(), nullptr, 10);
                    if (c.in.status == 200 && number > c.frame) {
                        ++frames;
                        c.frame = number;
                    }
                    if (o.load == "poll" || o.load == "viewers")
                        c.out += poll + std::to_string(c.frame) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Auth(o) + "\r\n";
                    else if (o.load == "input")
                        c.out += textPost;
                    else
                        closed = true;
                }
            }
            if (closed) {
                ::close(c.fd);
                c.fd = -1;
                c.done = true;
                if (o.load == "poll" || o.load == "viewers" || o.load == "input") {
                    ++reconnects;
                    open(c, int(i));
                }
            }
        }
        if (now >= nextRss) {
            peak = std::max(peak, Rss(o.pid).first);
            nextRss = now + std::chrono::milliseconds(200);
        }
    }
    prober.join();
    tapper.join();
    double cpu = Cpu(o.pid) - cpu0;
    for (Conn& c : conns) {
        if (c.fd >= 0)
            ::close(c.fd);
    }
    const int settle = o.load == "input" ? 10 : 2;
    std::this_thread::sleep_for(std::chrono::seconds(settle));
    auto [rss1, hwm1] = Rss(o.pid);
    (void)hwm0;
    std::printf("load %s x%d from %d addresses, %d s\n  %s\n", o.load.c_str(), o.count, o.sources, o.seconds,
                probe.Summary().c_str());
    if (o.pid > 0) {
        std::printf("  server RSS: %.1f MiB before, %.1f MiB at the peak seen (VmHWM %.1f), %.1f MiB %d s after "
                    "the load closed; CPU %.1f %% of one core\n",
                    rss0, peak, hwm1, rss1, settle, 100 * cpu / o.seconds);
    }
    std::printf("  answers to the load:");
    for (auto [status, n] : statuses)
        std::printf(" %d x%d", status, n);
    std::printf("; connections refused %ld, reopened %ld\n", refused, reconnects);
    if (o.load == "viewers" || o.load == "poll")
        std::printf("  frames: %.2f per second per viewer\n", double(frames) / o.count / o.seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tvk7-web-load: %s wants a value\n%s", a.c_str(), kUsage);
            return 2;
        }
        std::string v = argv[++i];
        if (a == "--port")
            o.port = std::atoi(v.c_str());
        else if (a == "--pid")
            o.pid = std::atoi(v.c_str());
        else if (a == "--load")
            o.load = v;
        else if (a == "--count")
            o.count = std::atoi(v.c_str());
        else if (a == "--seconds")
            o.seconds = std::clamp(std::atoi(v.c_str()), 1, 600);
        else if (a == "--sources")
            o.sources = std::clamp(std::atoi(v.c_str()), 0, 250);
        else if (a == "--mb")
            o.mb = std::atof(v.c_str());
        else if (a == "--token")
            o.token = v;
        else if (a == "--text")
            o.text = std::clamp(std::atoi(v.c_str()), 1, 1 << 20);
        else if (a == "--tap") {
            if (std::sscanf(v.c_str(), "%d,%d", &o.tapX, &o.tapY) != 2) {
                std::fprintf(stderr, "tvk7-web-load: --tap wants X,Y\n%s", kUsage);
                return 2;
            }
        } else {
            std::fprintf(stderr, "tvk7-web-load: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    const char* loads[] = {"idle", "slow", "poll", "headers", "viewers", "input"};
    if (std::find(std::begin(loads), std::end(loads), o.load) == std::end(loads) || o.count < 0 || o.count > 5000) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    return Run(o);
}
