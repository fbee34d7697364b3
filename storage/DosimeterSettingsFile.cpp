/*
 * Converts a fixed-size list of dosimeter rules to text and back, and moves that text to and from
 * files. Text and Parse are the two halves of the format: the fixed first line, then one rule a
 * line. Load and ReadHost both go through the size-limited read and then Parse, but differ when
 * the file does not open: Load keeps the defaults and succeeds, ReadHost reports an error. Save
 * expects exactly kChosen rules, since Parse refuses any other count when the file is read back.
 */
#include "storage/DosimeterSettingsFile.h"

#include "platform/files/File.h"
#include "storage/SmallFile.h"

namespace dosimeterfile {

namespace {

// Files of this kind are a few hundred bytes; anything much longer is not one.
constexpr std::size_t kLongest = 4096;

}  // namespace

std::vector<DosimeterRule> Defaults()
{
    // Each preset is dereferenced unchecked, so these three names must stay known to
    // DosimeterRule.
    return {*DosimeterRule::Preset("osha-pel"), *DosimeterRule::Preset("niosh"), *DosimeterRule::Preset("iso")};
}

std::string Text(const std::vector<DosimeterRule>& rules)
{
    std::string t = std::string(kFirstLine) + "\n";
    for (const DosimeterRule& r : rules)
        t += r.Spec() + "\n";
    return t;
}

std::optional<std::vector<DosimeterRule>> Parse(const std::string& text, std::string& error)
{
    std::vector<DosimeterRule> rules;
    std::size_t start = 0;
    int line = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts. With one, start lands on text.size() and the
        // loop ends, so "a\n" is one line, not two.
        if (end == std::string::npos)
            end = text.size();
        const std::string content = text.substr(start, end - start);
        start = end + 1;
        ++line;
        if (line == 1) {
            if (content != kFirstLine) {
                error = "line 1: not a dosimeters file";
                return std::nullopt;
            }
            continue;
        }
        std::string why;
        std::optional<DosimeterRule> rule = DosimeterRule::Parse(content, why);
        if (!rule) {
            error = "line " + std::to_string(line) + ": " + why;
            return std::nullopt;
        }
        if (rules.size() == kChosen) {
            error = "line " + std::to_string(line) + ": more than " + std::to_string(kChosen) + " dosimeters";
            return std::nullopt;
        }
        rules.push_back(*rule);
    }
    if (line == 0) {
        error = "empty";
        return std::nullopt;
    }
    // Only too few rules can get here, as the loop has already refused a surplus one.
    if (rules.size() != kChosen) {
        error = std::to_string(rules.size()) + " dosimeters where there are " + std::to_string(kChosen);
        return std::nullopt;
    }
    return rules;
}

bool Load(const std::string& programDirectory, std::vector<DosimeterRule>& out, std::string& error)
{
    // Set first, so that out holds usable rules on every return, including the failing one.
    out = Defaults();
    const std::string path = programDirectory + kFileName;
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return true;
    std::string text, why;
    std::optional<std::vector<DosimeterRule>> rules;
    // A failed read leaves rules empty with the reason in why, just as a failed Parse does, so one
    // test below covers both.
    if (smallfile::Read(file, kLongest, "dosimeters file", text, why))
        rules = Parse(text, why);
    if (!rules) {
        error = path + ": " + why;
        return false;
    }
    out = *rules;
    return true;
}

std::optional<std::vector<DosimeterRule>> ReadHost(const std::filesystem::path& path, std::string& error)
{
    CFile file;
    if (!file.OpenHost(path, CFile::modeRead)) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::string text, why;
    std::optional<std::vector<DosimeterRule>> rules;
    if (smallfile::Read(file, kLongest, "dosimeters file", text, why))
        rules = Parse(text, why);
    if (!rules)
        error = path.string() + ": " + why;
    return rules;
}

bool Save(const std::vector<DosimeterRule>& rules, const std::string& programDirectory, std::string& error)
{
    return smallfile::Replace(programDirectory + kFileName, Text(rules), error);
}

}  // namespace dosimeterfile
