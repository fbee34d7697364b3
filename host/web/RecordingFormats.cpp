/*
 * Asks libsndfile once which formats it reads, turns the answer into a sorted list of lower-case
 * extensions, and judges file names against it. Extensions holds that list for the whole run, and
 * IsRecording searches it for one path. CheckName goes through a name character by character,
 * decoding UTF-8 as it goes, and asks IsRecording last, so a refusal carries the first reason met.
 */
#include "host/web/RecordingFormats.h"

#include <sndfile.h>

#include <algorithm>

namespace web {
namespace {

// Folds only A to Z, so the result does not depend on the locale and the bytes of longer UTF-8
// characters pass unchanged.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

// Other names the same formats go by; libsndfile tells one per format.
constexpr const char* kAliases[] = {"aif", "aifc", "snd", "ogg", "opus", "mp3", "mp2", "svx", "sph", "nist", "ircam"};

std::vector<std::string> Ask()
{
    std::vector<std::string> found;
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // The index goes in through `format`, and the call writes the format's code over it.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0 || !info.extension)
            continue;
        // A file without a header cannot be told from any other file.
        if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW)
            continue;
        found.push_back(Lower(info.extension));
    }
    // The list grows in the loop below, but no name asked for there is itself an alias, so one
    // alias never lets in another.
    auto has = [&](std::string_view e) { return std::find(found.begin(), found.end(), e) != found.end(); };
    // An alias counts only when libsndfile reads its format.
    for (const char* alias : kAliases) {
        std::string_view a = alias;
        bool known = (a == "aif" || a == "aifc") ? has("aiff")
            : a == "snd"                         ? has("au")
            : (a == "ogg" || a == "opus")        ? has("oga")
            : (a == "mp3" || a == "mp2")         ? has("m1a")
            : a == "svx"                         ? has("iff")
            : (a == "sph" || a == "nist")        ? has("wav")
                                                 : has("sf");
        if (known)
            found.emplace_back(alias);
    }
    // Sorted first because both unique and the binary search in IsRecording need it; formats that
    // share an extension leave repeats.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// The length of the UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t Utf8Length(std::string_view s, std::size_t i)
{
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    // The lead byte's top bits give the length: 0xC3 shifted by 5 is 6, so two bytes. A
    // continuation byte such as 0x80 fits no case and gives 0.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size())
        return 0;
    std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; k < n; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and beyond U+10FFFF are no characters.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 AF decode to 0x2F, a slash, which is below the 0x80 that two bytes must reach,
    // so they are refused.
    if (cp < kLeast[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return n;
}

// The marks and embeddings that make a name read otherwise than it is
// stored ("evil\u202Evaw.exe"): U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069.
bool BidiControl(std::string_view utf8)
{
    static constexpr std::string_view kControls[] = {"\xD8\x9C",     "\xE2\x80\x8E", "\xE2\x80\x8F", "\xE2\x80\xAA",
                                                     "\xE2\x80\xAB", "\xE2\x80\xAC", "\xE2\x80\xAD", "\xE2\x80\xAE",
                                                     "\xE2\x81\xA6", "\xE2\x81\xA7", "\xE2\x81\xA8", "\xE2\x81\xA9"};
    for (std::string_view control : kControls) {
        if (utf8 == control)
            return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string>& RecordingFormats::Extensions()
{
    // Filled on the first call, and by one thread only even when several arrive together.
    static const std::vector<std::string> extensions = Ask();
    return extensions;
}

bool RecordingFormats::IsRecording(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    // No extension, or a dot alone, leaves nothing to look up.
    if (ext.size() < 2)
        return false;
    const auto& known = Extensions();
    return std::binary_search(known.begin(), known.end(), Lower(ext.substr(1)));
}

bool RecordingFormats::CheckName(std::string_view name, std::string& error)
{
    if (name.empty()) {
        error = "the recording needs a file name";
        return false;
    }
    if (name.size() > kMaxNameBytes) {
        error = "the name of a recording may be " + std::to_string(kMaxNameBytes) + " bytes long at most";
        return false;
    }
    for (std::size_t i = 0; i < name.size();) {
        std::size_t n = Utf8Length(name, i);
        if (n == 0) {
            error = "the name of a recording must be text (UTF-8)";
            return false;
        }
        unsigned char c = static_cast<unsigned char>(name[i]);
        // Those controls all take two or three bytes, so plain ASCII needs no look at the table.
        if (n > 1 && BidiControl(name.substr(i, n))) {
            error = "a recording's name may not hold characters that turn the direction of text (such as U+202E)";
            return false;
        }
        if (n == 1 &&
            (c < 0x20 || c == 0x7F || std::string_view("\\/:*?\"<>|").find(char(c)) != std::string_view::npos)) {
            error = "a recording's name is a plain file name, without \\ / : * ? \" < > | or control characters";
            return false;
        }
        // n is at least 1 here, so the loop moves on by a whole character and comes to an end.
        i += n;
    }
    // The check for an empty name above makes front and back valid here.
    if (name.front() == '.' || name.front() == ' ' || name.back() == '.' || name.back() == ' ') {
        error = "a recording's name may not begin or end with a dot or a space";
        return false;
    }
    if (!IsRecording(std::string(name))) {
        error = "\"" + std::string(name) +
            "\" is not named as a sound file the jacket can play (such as .wav, .flac or .aiff)";
        return false;
    }
    return true;
}

}  // namespace web
