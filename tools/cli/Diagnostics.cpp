/*
 * Prints a tool's messages and hands back the matching exit code, so that a caller can return the
 * result of Usage, Fail or Version directly; Warn returns nothing and leaves the outcome open.
 */
#include "tools/cli/Diagnostics.h"

#include "tools/cli/ExitCodes.h"
#include "tools/cli/Version.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {

int Diagnostics::Usage(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", m_program.c_str(), message.c_str(),
                 m_program.c_str());
    return kUsageError;
}

int Diagnostics::Fail(const std::string& message) const
{
    // The message is an argument, not the format, so a "%" in a file name prints as it is.
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), message.c_str());
    return kFileOrDataError;
}

void Diagnostics::Warn(const std::string& message) const
{
    std::fprintf(stderr, "%s: warning: %s\n", m_program.c_str(), message.c_str());
}

int Diagnostics::Version() const
{
    std::printf("%s (TVK-7 for Linux) %s\n", m_program.c_str(), kVersion);
    return kSuccess;
}

std::string Reason(int errnoValue)
{
    if (errnoValue == ENOENT)
        return "no such file";
    std::string text = std::strerror(errnoValue);
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace cli
