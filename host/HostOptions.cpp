#include "host/HostOptions.h"

#include <cstdlib>

std::string HostOptions::Usage()
{
    return "usage: tvk7 [--root DIR] [--ui web|headless] [--listen HOST:PORT] [--script FILE]\n"
           "            [--jacket SOURCE] [--pace realtime|fast] [--jacket-trace FILE] [--token TOKEN]\n"
           "            [--max-client-connections N] [--max-viewers N] [--input-rate N] [--jacket-rate N]\n";
}

std::optional<HostOptions> HostOptions::Parse(const std::vector<std::string>& args, std::string* error)
{
    HostOptions o;
    auto fail = [&](std::string why) -> std::optional<HostOptions> {
        if (error)
            *error = std::move(why);
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        std::string* slot = nullptr;
        std::string number;
        if (name == "--root")
            slot = &o.root;
        else if (name == "--ui")
            slot = &o.ui;
        else if (name == "--listen")
            slot = &o.listen;
        else if (name == "--script")
            slot = &o.script;
        else if (name == "--jacket")
            slot = &o.jacket;
        else if (name == "--pace")
            slot = &o.pace;
        else if (name == "--jacket-trace")
            slot = &o.jacketTrace;
        else if (name == "--token")
            slot = &o.token;
        else if (name == "--max-client-connections" || name == "--max-viewers" || name == "--input-rate" ||
                 name == "--jacket-rate")
            slot = &number;
        else
            return fail("unknown option " + a);
        if (!inlineValue) {
            if (i + 1 >= args.size())
                return fail(name + " needs a value");
            value = args[++i];
        }
        if (value.empty())
            return fail(name + " needs a value");
        *slot = value;
        if (slot == &number) {
            char* end = nullptr;
            double v = std::strtod(number.c_str(), &end);
            if (!end || *end != '\0' || !(v >= 1 && v <= 100000))
                return fail(name + " must be a number from 1 to 100000, not " + number);
            if (name == "--max-client-connections")
                o.maxClientConnections = std::size_t(v);
            else if (name == "--max-viewers")
                o.maxViewers = std::size_t(v);
            else if (name == "--input-rate")
                o.inputRate = v;
            else
                o.jacketRate = v;
        }
    }
    if (o.ui != "web" && o.ui != "headless")
        return fail("--ui must be web or headless, not " + o.ui);
    if (o.pace != "realtime" && o.pace != "fast")
        return fail("--pace must be realtime or fast, not " + o.pace);
    auto colon = o.listen.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return fail("--listen must be HOST:PORT, not " + o.listen);
    char* end = nullptr;
    long port = std::strtol(o.listen.c_str() + colon + 1, &end, 10);
    if (!end || *end != '\0' || port < 1 || port > 65535)
        return fail("--listen has no valid port: " + o.listen);
    return o;
}
