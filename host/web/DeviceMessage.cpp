/*
 * Rewrites host paths inside a message for a client. FromHost searches for the root's host path,
 * lets PathEnd find where the path stops and puts the device path, or else the bare file name, in
 * its place. ForPage first cuts the text from the list of accepted forms onward, then does the
 * same.
 */
#include "host/web/DeviceMessage.h"

namespace web {
namespace {

// Where a path written into a message ends: at the quote, bracket or
// ": " that follows it, or at the end.
std::size_t PathEnd(const std::string& s, std::size_t from)
{
    for (std::size_t i = from; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'' || c == '(' || c == ')' || c == '\n' || c == ',')
            return i;
        // A colon ends the path only before a space or at the end of the text, so one inside a
        // name is kept.
        if (c == ':' && (i + 1 == s.size() || s[i + 1] == ' '))
            return i;
    }
    return s.size();
}

}  // namespace

std::string DeviceMessage::FromHost(std::string message, const DeviceRoot& root)
{
    std::string prefix = root.HostRoot().string();
    while (!prefix.empty() && prefix.back() == '/')
        prefix.pop_back();
    // An empty prefix would match at every position.
    if (prefix.empty())
        return message;
    for (std::size_t at = message.find(prefix); at != std::string::npos; at = message.find(prefix, at)) {
        std::size_t end = PathEnd(message, at + prefix.size());
        while (end > at && message[end - 1] == ' ')
            --end;
        std::string host = message.substr(at, end - at);
        std::optional<std::string> device = root.ToDevice(host);
        // The root itself comes back as "\.".
        if (device && (device->empty() || *device == "\\."))
            device = "\\";
        std::string shown = device ? *device : std::filesystem::path(host).filename().string();
        message.replace(at, end - at, shown);
        // The search goes on behind the inserted text, so a replacement is not scanned again.
        at += shown.size();
    }
    return message;
}

std::string DeviceMessage::ForPage(std::string message, const DeviceRoot& root)
{
    std::size_t list = message.find("; accepted forms: ");
    if (list != std::string::npos)
        message.erase(list);
    return FromHost(std::move(message), root);
}

}  // namespace web
