/*
 * Decodes a script's text into commands that are ready to play. ParseScript takes the lines in
 * order, splits off the command word and checks the arguments that belong to it, so mistakes in
 * form are found before anything is played. Key names go through ParseKeyName, and release counts
 * through JacketHost, which applies the same rule when the action is carried out.
 */
#include "host/ScriptCommand.h"

#include "host/JacketHost.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/ui/Messages.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

std::string Lower(std::string s)
{
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Leaves *out alone on failure.
bool ParseInt(const std::string& s, long* out)
{
    // strtol would read an empty text as 0 and stop at its terminator, which looks like success.
    if (s.empty())
        return false;
    char* end = nullptr;
    // Base 0 takes the base from the prefix: "0x1B" is 27, and "010" is octal 8.
    long v = std::strtol(s.c_str(), &end, 0);
    if (!end || *end != '\0')
        return false;
    *out = v;
    return true;
}

}  // namespace

// Prefixes are stripped first, then the rest is tried as a name, a single character and a number.
// On failure *key is untouched, but *ctrl and *shift may already be set.
bool ParseKeyName(const std::string& nameIn, unsigned* key, bool* ctrl, bool* shift)
{
    std::string name = nameIn;
    *ctrl = *shift = false;
    // Goes round until no prefix is left, so the two may come in either order: "Shift+Ctrl+a" sets
    // both flags and leaves "a".
    for (;;) {
        std::string l = Lower(name);
        if (l.rfind("ctrl+", 0) == 0) {
            *ctrl = true;
            name = name.substr(5);
        } else if (l.rfind("shift+", 0) == 0) {
            *shift = true;
            name = name.substr(6);
        } else {
            break;
        }
    }
    std::string l = Lower(name);
    static const struct {
        const char* name;
        unsigned vk;
    } kNames[] = {{"up", VK_UP},        {"down", VK_DOWN},      {"left", VK_LEFT},     {"right", VK_RIGHT},
                  {"enter", VK_RETURN}, {"return", VK_RETURN},  {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
                  {"tab", VK_TAB},      {"backspace", VK_BACK}, {"back", VK_BACK},     {"delete", VK_DELETE},
                  {"space", VK_SPACE},  {"home", VK_HOME},      {"end", VK_END},       {"app1", 0xC1},
                  {"app2", 0xC2},       {"app3", 0xC3},         {"app4", 0xC4},        {"app5", 0xC5},
                  {"app6", 0xC6}};
    for (const auto& k : kNames) {
        if (l == k.name) {
            *key = k.vk;
            return true;
        }
    }
    // Tested before the number, so "5" is the digit key, code 0x35, and not code 5. Letters are
    // raised because their virtual keys are the capitals' codes: "a" gives 0x41.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
        *key = unsigned(std::toupper(static_cast<unsigned char>(name[0])));
        return true;
    }
    long v;
    // Longer numbers are codes as they stand: "13" is Enter. Zero and anything above 255 are
    // refused.
    if (ParseInt(name, &v) && v > 0 && v < 256) {
        *key = unsigned(v);
        return true;
    }
    return false;
}

// All or nothing: the first bad line discards the commands read so far. The error pointer may be
// null.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& source, std::string* error)
{
    std::vector<ScriptCommand> out;
    std::istringstream in(source);
    std::string raw;
    int lineNo = 0;
    // Holds lineNo by reference, so the message names the line being read when it is called.
    auto fail = [&](const std::string& why) -> std::optional<std::vector<ScriptCommand>> {
        if (error)
            *error = std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // getline removes the line feed but not the carriage return of a Windows line ending,
        // which would otherwise end up in texts and file names.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        std::size_t start = raw.find_first_not_of(" \t");
        // A "#" starts a comment only as the first character after the blanks; further on it is
        // part of the arguments.
        if (start == std::string::npos || raw[start] == '#')
            continue;
        std::string line = raw.substr(start);
        std::size_t sp = line.find_first_of(" \t");
        // Only the command word is lowered; the arguments keep their case. Without a blank sp is
        // npos, and the word is the whole line.
        std::string word = Lower(line.substr(0, sp));
        std::string rest;
        if (sp != std::string::npos) {
            std::size_t r = line.find_first_not_of(" \t", sp);
            if (r != std::string::npos)
                rest = line.substr(r);
        }
        // The arguments are kept in two forms: parts, split at blanks, for counting and numbers,
        // and rest, which keeps inner and trailing blanks, for free text.
        std::istringstream args(rest);
        std::vector<std::string> parts;
        for (std::string p; args >> p;)
            parts.push_back(p);
        ScriptCommand c;
        c.line = lineNo;
        // Shared by the four stylus commands. The values stay long until the range is checked, so
        // a huge number is not cut down to a valid coordinate.
        auto point = [&]() -> bool {
            long x, y;
            if (parts.size() != 2 || !ParseInt(parts[0], &x) || !ParseInt(parts[1], &y))
                return false;
            // The size itself is outside: on a screen 480 wide, 479 is the last x accepted.
            if (x < 0 || y < 0 || x >= screen::kWidth || y >= screen::kHeight)
                return false;
            c.x = int(x);
            c.y = int(y);
            return true;
        };
        if (word == "tap" || word == "down" || word == "up" || word == "dbl") {
            c.kind = word == "tap" ? ScriptCommand::Kind::Tap
                : word == "down"   ? ScriptCommand::Kind::Down
                : word == "up"     ? ScriptCommand::Kind::Up
                                   : ScriptCommand::Kind::DoubleTap;
            if (!point())
                return fail(word + " needs X Y on the 480 x 640 screen, got \"" + rest + "\"");
        } else if (word == "key") {
            c.kind = ScriptCommand::Kind::Key;
            if (parts.size() != 1 || !ParseKeyName(parts[0], &c.key, &c.ctrl, &c.shift)) {
                return fail("unknown key \"" + rest + "\"");
            }
        } else if (word == "text") {
            c.kind = ScriptCommand::Kind::Text;
            if (rest.empty())
                return fail("text needs a string");
            c.text = rest;
        } else if (word == "menu") {
            c.kind = ScriptCommand::Kind::Menu;
            if (rest.empty())
                return fail("menu needs a path such as File/Save As");
            c.text = rest;
        } else if (word == "wait") {
            c.kind = ScriptCommand::Kind::Wait;
            if (parts.size() != 1 || !ParseInt(parts[0], &c.waitMs) || c.waitMs < 0) {
                return fail("wait needs a number of milliseconds");
            }
        } else if (word == "snapshot") {
            c.kind = ScriptCommand::Kind::Snapshot;
            // The name is taken from the split words, so it cannot hold a blank.
            if (parts.size() != 1)
                return fail("snapshot needs one file name");
            c.text = parts[0];
        } else if (word == "jacket") {
            c.kind = ScriptCommand::Kind::Jacket;
            const std::string kActions = "attach, detach, codec-loss, source SOURCE, hold, release N or resume";
            if (parts.empty())
                return fail("jacket needs " + kActions);
            const std::string& a = parts[0];
            // Action words are compared as typed, so "Attach" is refused. A release is left out
            // here because it gets its own message about the count.
            bool ok = ((a == "attach" || a == "detach" || a == "codec-loss" || a == "hold" || a == "resume") &&
                       parts.size() == 1) ||
                (a == "source" && parts.size() == 2);
            if (a == "release" && (parts.size() != 2 || !JacketHost::ReleaseCount("release " + parts[1])))
                return fail("jacket release needs a number of chunks from 1 to " +
                            std::to_string(JacketHost::kMostReleased) + ", got \"" + rest + "\"");
            if (!ok && a != "release")
                return fail("jacket needs " + kActions + ", got \"" + rest + "\"");
            // A release is put together again with one blank, the form ReleaseCount looks for:
            // "release   5" is stored as "release 5".
            c.text = a == "release" ? "release " + parts[1] : rest;
        } else if (word == "click" || word == "set") {
            // set ID TEXT: the text is the rest of the line after the id and
            // one blank, as typed (it may hold blanks, or be empty).
            c.kind = word == "click" ? ScriptCommand::Kind::Click : ScriptCommand::Kind::Set;
            // Plain digits only, unlike ParseInt: "010" is control 10 and "0x10" is refused. Five
            // digits at most keep the conversion far from overflow, and 99999 is then caught by
            // the range test.
            const bool decimal = !parts.empty() && !parts[0].empty() && parts[0].size() <= 5 &&
                parts[0].find_first_not_of("0123456789") == std::string::npos;
            // -1 stands for a malformed id, so one test covers both bad form and bad range.
            const long id = decimal ? std::strtol(parts[0].c_str(), nullptr, 10) : -1;
            if (id < 0 || id > 0xFFFF)
                return fail(word + " needs a control id from 0 to 65535" + (word == "set" ? " and the text" : "") +
                            ", got \"" + rest + "\"");
            if (word == "click" && parts.size() != 1)
                return fail("click takes one control id, got \"" + rest + "\"");
            c.id = int(id);
            if (word == "set") {
                // Only one blank is dropped: "set 12  abc" gives the text " abc". With no blank
                // after the id the text stays empty, which empties the field.
                std::size_t gap = rest.find_first_of(" \t");
                if (gap != std::string::npos)
                    c.text = rest.substr(gap + 1);
            }
        } else if (word == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
            // Lines after a quit are still read and checked, so a mistake there fails the whole
            // script.
            if (!parts.empty())
                return fail("quit takes nothing");
        } else {
            return fail("unknown command \"" + word + "\"");
        }
        out.push_back(std::move(c));
    }
    return out;
}
