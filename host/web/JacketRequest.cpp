/*
 * Reads a request to the jacket panel and translates signal sources between the page's form and
 * the jacket's. Parse checks only the shape of the body and that a source comes with its own
 * action; the form itself is checked later, in ResolveSource, which must run before the source
 * goes to the jacket. ShownSource goes the other way, from the jacket's form to one fit to show.
 * The limits in the class serve the checks, their messages and WriteLimits alike, so a change
 * there reaches all three.
 */
#include "host/web/JacketRequest.h"

#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace web {

using formats::JsonValue;
namespace {

// Parallel to kActions: the index of the name found is the index of the action, so the order must
// match.
constexpr const char* kActionNames[] = {"attach", "detach", "codec-loss", "source"};
constexpr JacketRequest::Action kActions[] = {JacketRequest::Action::Attach, JacketRequest::Action::Detach,
                                              JacketRequest::Action::CodecLoss, JacketRequest::Action::Source};

// The refusal in CheckForm lists these names by hand; a scene added here has to be added there
// too.
constexpr const char* kScenes[] = {"quiet", "office", "street", "factory"};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The whole text must be the number: "94dB" stops at the d and fails, "1e3" passes as 1000.
// from_chars ignores the locale and skips no leading blanks; it does read "inf" and "nan", which
// isfinite turns away.
bool Number(const std::string& text, double min, double max)
{
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && std::isfinite(v) && v >= min &&
        v <= max;
}

// %g drops trailing zeros, so the limits read as "22000" and "-20" in the messages.
std::string Plain(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool Level(const std::string& text, std::string& error)
{
    if (Number(text, JacketRequest::kMinLevelDb, JacketRequest::kMaxLevelDb))
        return true;
    error = "the level must be a number of dB from " + Plain(JacketRequest::kMinLevelDb) + " to " +
        Plain(JacketRequest::kMaxLevelDb);
    return false;
}

// A form with no file in it, checked as the page's form checks it.
bool CheckForm(const std::string& form, std::string& error)
{
    if (form == "silence")
        return true;
    if (StartsWith(form, "scene:")) {
        for (const char* scene : kScenes) {
            if (form.substr(6) == scene)
                return true;
        }
        error = "the jacket has no scene \"" + form.substr(6) + "\" (it has quiet, office, street and factory)";
        return false;
    }
    if (StartsWith(form, "tone:")) {
        // In "tone:1000:94" the second colon is at 9, so the frequency is the four characters from
        // 5 and the level is "94". Without a second colon the form is refused with the frequency's
        // message.
        std::size_t colon = form.find(':', 5);
        if (colon == std::string::npos ||
            !Number(form.substr(5, colon - 5), JacketRequest::kMinToneHz, JacketRequest::kMaxToneHz)) {
            error = "the frequency must be a number of Hz from " + Plain(JacketRequest::kMinToneHz) + " to " +
                Plain(JacketRequest::kMaxToneHz);
            return false;
        }
        return Level(form.substr(colon + 1), error);
    }
    if (StartsWith(form, "noise:")) {
        std::size_t colon = form.find(':', 6);
        // "noise:pink" has no second colon: the colour is the rest of the form, and the empty
        // level passed below is then refused by Level.
        std::string colour = form.substr(6, colon == std::string::npos ? std::string::npos : colon - 6);
        if (colour != "pink" && colour != "white") {
            error = "noise is pink or white";
            return false;
        }
        return Level(colon == std::string::npos ? "" : form.substr(colon + 1), error);
    }
    if (StartsWith(form, "calibrator:")) {
        // Compared as text, not as a number: "calibrator:94.0" is refused.
        if (form == "calibrator:94" || form == "calibrator:114")
            return true;
        error = "a calibrator gives 94 or 114 dB";
        return false;
    }
    error = "\"" + form + "\" is not a source the page can choose";
    return false;
}

}  // namespace

std::optional<JacketRequest> JacketRequest::Parse(std::string_view body, std::string& error)
{
    std::optional<JsonValue> doc = JsonValue::ParseObject(body, error);
    if (!doc || !doc->OnlyMembers({"action", "source"}, error))
        return std::nullopt;
    std::optional<std::size_t> action = doc->Choice("action", kActionNames, error);
    if (!action)
        return std::nullopt;
    JacketRequest r;
    r.action = kActions[*action];
    const JsonValue* source = doc->Find("source");
    if (r.action == Action::Source) {
        if (!source || source->type() != JsonValue::Type::String || source->AsString().empty()) {
            error = "\"source\" must name a signal source";
            return std::nullopt;
        }
        r.source = source->AsString();
    } else if (source) {
        // A source sent with another action is refused rather than ignored.
        error = "\"source\" belongs to the action \"source\" only";
        return std::nullopt;
    }
    return r;
}

std::optional<std::string> JacketRequest::ResolveSource(const std::string& form, const FileCatalog& files,
                                                        std::string& error)
{
    // Recordings are looked up in the catalog and never reach CheckForm, which knows no "wav:"
    // form and would refuse it.
    if (StartsWith(form, "wav:")) {
        std::optional<std::filesystem::path> host = files.Source(form.substr(4), error);
        if (!host)
            return std::nullopt;
        return "wav:" + host->string();
    }
    if (!CheckForm(form, error))
        return std::nullopt;
    return form;
}

void JacketRequest::WriteLimits(formats::JsonWriter& j)
{
    j.Key("toneHz").BeginObject().Member("min", kMinToneHz).Member("max", kMaxToneHz).EndObject();
    j.Key("levelDb").BeginObject().Member("min", kMinLevelDb).Member("max", kMaxLevelDb).EndObject();
}

std::string JacketRequest::ShownSource(const std::string& form, const DeviceRoot& root)
{
    if (!StartsWith(form, "wav:"))
        return form;
    // With no device path for "wav:/a/b.wav", the form shown is "wav:b.wav".
    std::optional<std::string> device = root.ToDevice(form.substr(4));
    // A recording given on the command line: its name, not where it lives.
    return device ? "wav:" + *device : "wav:" + std::filesystem::path(form.substr(4)).filename().string();
}

}  // namespace web
