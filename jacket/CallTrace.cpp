#include "jacket/CallTrace.h"

#include "platform/kernel/Clock.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

std::shared_ptr<CallTrace> CallTrace::Open(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "jacket trace " + path + ": cannot be written (" + std::strerror(errno) + ")";
        return nullptr;
    }
    return std::make_shared<CallTrace>(file);
}

CallTrace::~CallTrace()
{
    if (m_file)
        std::fclose(m_file);
}

void CallTrace::Line(std::string_view text)
{
    if (!m_file)
        return;
    std::lock_guard lock(m_mutex);
    // Read under the lock, so that the times in the file only go forward.
    std::int64_t us = Clock::NowUs();
    std::fprintf(m_file, "%" PRId64 ".%06" PRId64 " %.*s\n", us / 1000000, us % 1000000, static_cast<int>(text.size()),
                 text.data());
    // Each line goes out at once: a test or a person may be reading along.
    std::fflush(m_file);
}
