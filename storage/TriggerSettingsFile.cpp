/*
 * Turns event triggers into a short text file and back. Load reads the bounded text and hands it
 * to Parse, which splits it into lines and lets ParseLine fill one EventTriggers that began with
 * its defaults. Save goes the other way through Text and a whole-file replacement. Both directions
 * ask Problem() about the finished set, so values it objects to are neither taken from a file nor
 * written to one.
 */
#include "storage/TriggerSettingsFile.h"

#include "platform/files/File.h"
#include "storage/SmallFile.h"

#include <charconv>
#include <set>
#include <sstream>
#include <vector>

namespace triggerfile {

namespace {

// Files of this kind are a hundred bytes; anything much longer is not one.
constexpr std::size_t kLongest = 4096;

// Without a precision, to_chars gives the shortest text that reads back as the same double,
// whatever the locale; 32 characters hold the longest one.
std::string Number(double v)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::optional<double> ParseNumber(const std::string& word)
{
    double v = 0;
    const char* end = word.data() + word.size();
    auto result = std::from_chars(word.data(), end, v);
    // The number must use up the whole word: "12x" stops at the x and is refused, and so is a
    // value too large for a double.
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return v;
}

std::optional<bool> ParseSwitch(const std::string& word)
{
    if (word == "on")
        return true;
    if (word == "off")
        return false;
    return std::nullopt;
}

const char* Switch(bool on) { return on ? "on" : "off"; }

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// One setting line into t; "" or what is wrong.
std::string ParseLine(const std::vector<std::string>& w, EventTriggers& t)
{
    const std::string& key = w[0];
    if (key == "level") {
        if (w.size() != 6)
            return "level needs on|off, A|C|Z, F|S|I, a level and a duration";
        auto on = ParseSwitch(w[1]);
        auto level = ParseNumber(w[4]);
        auto seconds = ParseNumber(w[5]);
        if (!on || !level || !seconds)
            return "level needs on|off, A|C|Z, F|S|I, a level and a duration";
        // A letter's position is its enum value, so "C" at index 1 becomes Weighting 1. Text
        // indexes the same letters in the same order; all three must change together.
        static const std::string kWeightings = "ACZ", kTimes = "FSI";
        // The length is checked before the letter is looked up, so "AC" is refused instead of
        // being read as A.
        if (w[2].size() != 1 || kWeightings.find(w[2][0]) == std::string::npos)
            return "the weighting must be A, C or Z";
        if (w[3].size() != 1 || kTimes.find(w[3][0]) == std::string::npos)
            return "the time weighting must be F, S or I";
        // Nothing is stored until every word of the line has passed, so a refused line leaves t as
        // it was.
        t.levelOn = *on;
        t.weighting = static_cast<EventTriggers::Weighting>(kWeightings.find(w[2][0]));
        t.time = static_cast<EventTriggers::Time>(kTimes.find(w[3][0]));
        t.level = *level;
        t.seconds = *seconds;
        return "";
    }
    if (key == "peak") {
        // The word count is tested before w[1] and w[2] are touched; a wrong count ends in the
        // same message as a bad word.
        auto on = w.size() == 3 ? ParseSwitch(w[1]) : std::nullopt;
        auto level = w.size() == 3 ? ParseNumber(w[2]) : std::nullopt;
        if (!on || !level)
            return "peak needs on|off and a level";
        t.peakOn = *on;
        t.peak = *level;
        return "";
    }
    if (key == "marker") {
        auto on = w.size() == 2 ? ParseSwitch(w[1]) : std::nullopt;
        if (!on)
            return "marker needs on|off";
        t.markerOn = *on;
        return "";
    }
    if (key == "pre" || key == "post") {
        auto seconds = w.size() == 2 ? ParseNumber(w[1]) : std::nullopt;
        if (!seconds)
            return key + " needs a time in seconds";
        (key == "pre" ? t.pre_s : t.post_s) = *seconds;
        return "";
    }
    return "unknown setting \"" + key + "\"";
}

}  // namespace

std::string Text(const EventTriggers& t)
{
    return std::string(kFirstLine) + "\n" + "level " + Switch(t.levelOn) + " " + "ACZ"[t.weighting] + " " +
        "FSI"[t.time] + " " + Number(t.level) + " " + Number(t.seconds) + "\n" + "peak " + Switch(t.peakOn) + " " +
        Number(t.peak) + "\n" + "marker " + Switch(t.markerOn) + "\n" + "pre " + Number(t.pre_s) + "\n" + "post " +
        Number(t.post_s) + "\n";
}

std::optional<EventTriggers> Parse(const std::string& text, std::string& error)
{
    EventTriggers t;
    std::set<std::string> seen;
    std::size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string content = text.substr(start, end - start);
        // Without a final newline, end is the text's size and start moves one past it, which ends
        // the loop. A final newline adds no empty line.
        start = end + 1;
        ++line;
        const std::string where = "line " + std::to_string(line) + ": ";
        if (line == 1) {
            // The first line must match to the character, even in trailing blanks; later lines are
            // split at white space, so extra blanks there do no harm.
            if (content != kFirstLine) {
                error = where + "not a triggers file";
                return std::nullopt;
            }
            continue;
        }
        const std::vector<std::string> words = Words(content);
        if (words.empty())
            continue;
        // The key is noted before its line is parsed, so a second "pre" is refused even when it
        // repeats the same value.
        if (!seen.insert(words[0]).second) {
            error = where + words[0] + " is set twice";
            return std::nullopt;
        }
        if (std::string why = ParseLine(words, t); !why.empty()) {
            error = where + why;
            return std::nullopt;
        }
    }
    if (line == 0) {
        error = "empty";
        return std::nullopt;
    }
    // Checked once all lines are in, so their order is free and defaults count for settings left
    // out. This error therefore carries no line number.
    if (std::string why = t.Problem(); !why.empty()) {
        error = why;
        return std::nullopt;
    }
    return t;
}

bool Load(const std::string& programDirectory, EventTriggers& out, std::string& error)
{
    // Set first, so that every failing return below leaves the defaults in out.
    out = EventTriggers{};
    const std::string path = programDirectory + kFileName;
    CFile file;
    // Any failure to open counts as having no file, not just a missing one.
    if (!file.Open(path, CFile::modeRead))
        return true;
    std::string text, why;
    std::optional<EventTriggers> triggers;
    if (smallfile::Read(file, kLongest, "triggers file", text, why))
        triggers = Parse(text, why);
    if (!triggers) {
        error = path + ": " + why;
        return false;
    }
    out = *triggers;
    return true;
}

bool Save(const EventTriggers& triggers, const std::string& programDirectory, std::string& error)
{
    if (std::string why = triggers.Problem(); !why.empty()) {
        error = why;
        return false;
    }
    const std::string path = programDirectory + kFileName;
    if (std::string why; !smallfile::Replace(path, Text(triggers), why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace triggerfile
