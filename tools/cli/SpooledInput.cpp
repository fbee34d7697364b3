/*
 * Gives a reader the path of a regular file, whatever the argument was. Open uses a named regular
 * file where it lies and hands other streams to Spool, which copies them to a temporary file and
 * asks settled now and then whether to go on. The destructor removes that copy, so a spooled path
 * is good only while the object lives.
 */
#include "tools/cli/SpooledInput.h"

#include "tools/cli/Diagnostics.h"
#include "tools/cli/TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cli {

SpooledInput::~SpooledInput()
{
    if (m_spooled)
        ::unlink(m_path.c_str());
    TemporaryFiles::Release(m_slot);
}

bool SpooledInput::Open(const std::string& argument, std::string& error, const Settled& settled)
{
    // Standard input is copied even when it is redirected from a regular file, as there is no name
    // to put in m_path.
    const bool standardInput = argument == "-";
    m_name = standardInput ? "standard input" : argument;
    int fd = standardInput ? STDIN_FILENO : ::open(argument.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = m_name + ": " + Reason(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = m_name + ": " + Reason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        error = m_name + ": is a directory";
        ok = false;
    } else if (S_ISREG(st.st_mode) && !standardInput) {
        m_path = argument;
    } else {
        ok = Spool(fd, error, settled);
    }
    // Standard input was not opened here, so it stays open.
    if (!standardInput)
        ::close(fd);
    return ok;
}

bool SpooledInput::Spool(int fd, std::string& error, const Settled& settled)
{
    std::error_code ec;
    std::filesystem::path directory = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : directory) / "tvk-input.XXXXXX").string();
    int out = ::mkstemp(pattern.data());
    if (out < 0) {
        error = m_name + ": no room to read it: " + Reason(errno);
        return false;
    }
    // Recorded before the copying starts, so that the destructor also removes a copy that failed
    // halfway.
    m_path = pattern;
    m_spooled = true;
    m_slot = TemporaryFiles::Claim(m_path);
    std::vector<char> buffer(1 << 16);
    std::uint64_t length = 0, nextCheck = 4096;
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = m_name + ": " + Reason(errno);
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // Checked before writing, so the copy never grows past the limit; a stream of exactly 1
        // GiB still passes.
        if (length + static_cast<std::uint64_t>(n) > kStreamLimit) {
            error = m_name + ": longer than 1 GiB; give a file this long by its name";
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n && ok;) {
            ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                error = m_name + ": no room to read it: " + Reason(w < 0 ? errno : ENOSPC);
                ok = false;
            }
            done += w > 0 ? w : 0;
        }
        if (!ok)
            break;
        length += static_cast<std::uint64_t>(n);
        if (settled && length >= nextCheck) {
            // Doubling keeps the checks few on a long stream: one made at 5000 bytes puts the next
            // at 10000 or later.
            nextCheck = length * 2;
            if (settled(m_path, length)) {
                m_stoppedEarly = true;
                break;
            }
        }
    }
    ::close(out);
    return ok;
}

}  // namespace cli
