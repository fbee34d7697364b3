/*
 * Prints an HTML file to PDF by running a headless Chromium as a child process and watching it
 * until it ends or its time is up. The child gets a process group of its own, so that its helpers
 * can be killed with it, and a temporary folder that holds both its profile and its log. Success
 * takes an exit status of 0 and an output that begins like a PDF; otherwise the reason is put
 * together from the wait status and the log.
 */
#include "tools/report/ChromiumPdf.h"

#include "tools/cli/Diagnostics.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace report {
namespace {

std::optional<std::filesystem::path> OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // A shell would read an empty PATH entry as the current folder; here it is passed over.
        if (folder.empty())
            continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// The last line of Chromium's log that says something went wrong, for the
// message; its log is mostly noise about buses a headless run lacks.
std::string LastComplaint(const std::filesystem::path& log)
{
    std::ifstream in(log);
    std::string last, line;
    while (std::getline(in, line))
        if (!line.empty() && line.find("dbus") == std::string::npos)
            last = line;
    if (last.size() > 300)
        last.resize(300);
    return last;
}

bool StartsWithPdf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char head[5] = {};
    // A file shorter than five bytes fails the read and so counts as no PDF.
    return in.read(head, sizeof head) && std::string(head, sizeof head) == "%PDF-";
}

}  // namespace

std::string FileUrl(const std::filesystem::path& absolute)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char ch : absolute.string()) {
        // Where char is signed, a byte from 0x80 up would be negative and index outside kHex. As
        // unsigned, each half picks one digit: a space, 0x20, becomes %20. A # must be escaped
        // too, or the browser would take the rest of the path for a fragment.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

bool PrintToPdf(const std::filesystem::path& html, const std::filesystem::path& pdf, std::string& error,
                int timeoutSeconds)
{
    const std::optional<std::filesystem::path> chromium = OnPath(kChromium);
    if (!chromium) {
        error = "--pdf needs Chromium, and there is no chromium on the PATH: install Debian's package chromium "
                "(apt-get install chromium)";
        return false;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "tvk7-report-chromium-XXXXXX").string();
    // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name only
    // after this call.
    if (!::mkdtemp(pattern.data())) {
        error = "a folder for Chromium's profile cannot be made: " + cli::Reason(errno);
        return false;
    }
    const std::filesystem::path profile = pattern;
    const std::filesystem::path log = profile / "chromium.log";
    std::error_code ec;
    std::vector<std::string> args = {chromium->string(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--no-default-browser-check",
                                     "--disable-extensions",
                                     "--user-data-dir=" + (profile / "profile").string(),
                                     "--no-pdf-header-footer",
                                     "--print-to-pdf=" + std::filesystem::absolute(pdf).string(),
                                     FileUrl(std::filesystem::absolute(html))};
    // Chromium will not start its sandbox as root; the page it prints is
    // our own, without a script.
    if (::geteuid() == 0)
        args.insert(args.begin() + 1, "--no-sandbox");
    // The pointers lead into the strings of args, so args must not change from here on; that is
    // why --no-sandbox is inserted earlier. Building the list before the fork leaves the child
    // little more than system calls to make.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) {
        error = "Chromium cannot be started: " + cli::Reason(errno);
        std::filesystem::remove_all(profile, ec);
        return false;
    }
    // Parent and child both call setpgid, so the group exists whichever of them runs first. The
    // opened descriptors close at exec, but the copies made by dup2 stay open as Chromium's
    // standard streams. Status 127 reports that execv failed.
    if (pid == 0) {
        ::setpgid(0, 0);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        if (null >= 0)
            ::dup2(null, STDIN_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    int status = 0;
    bool finished = false;
    // A steady clock, so that setting the system time neither shortens nor stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!finished) {
        // With WNOHANG the call returns 0 while Chromium still runs, and the loop then checks the
        // deadline and sleeps 20 ms. An interrupted call is handled in the same way; any other
        // error leaves the loop with finished still false.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            finished = true;
        } else if (done < 0 && errno != EINTR) {
            break;
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // By now the whole group has been killed and the child reaped, so no zombie is left
            // and the folder can go.
            error = "Chromium did not finish the PDF within " + std::to_string(timeoutSeconds) + " s";
            std::filesystem::remove_all(profile, ec);
            return false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // What Chromium left running of its own is ended with it.
    ::kill(-pid, SIGKILL);
    // The log lies inside the profile folder, so it has to be read before the folder is removed.
    const std::string complaint = LastComplaint(log);
    std::filesystem::remove_all(profile, ec);
    const bool ok = finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // An exit status of 0 is not enough by itself: the file must also begin with %PDF-. The
    // messages go from the most specific case to the least, with 127 named before other failures
    // because the child uses it for a failed start.
    if (!ok || !StartsWithPdf(pdf)) {
        if (!finished)
            error = "Chromium could not be waited for";
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            error = "Chromium could not be run: " + chromium->string();
        else if (!ok)
            error = "Chromium failed (" +
                (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : "signal " + std::to_string(WTERMSIG(status))) +
                ")" + (complaint.empty() ? "" : ": " + complaint);
        else
            error = "Chromium wrote no PDF" + (complaint.empty() ? std::string() : ": " + complaint);
        return false;
    }
    return true;
}

}  // namespace report
