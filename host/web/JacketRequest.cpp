#include "host/web/JacketRequest.h"

#include "app/formats/JsonValue.h"

namespace web {

using formats::JsonValue;
namespace {

constexpr const char* kActionNames[] = {"attach", "detach", "codec-loss", "source"};
constexpr JacketRequest::Action kActions[] = {JacketRequest::Action::Attach, JacketRequest::Action::Detach,
                                              JacketRequest::Action::CodecLoss, JacketRequest::Action::Source};

// Kinds whose parameters the jacket itself checks and cannot name a file.
constexpr const char* kPassedKinds[] = {"scene:", "tone:", "noise:", "calibrator:"};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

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
        error = "\"source\" belongs to the action \"source\" only";
        return std::nullopt;
    }
    return r;
}

std::optional<std::string> JacketRequest::ResolveSource(const std::string& form, const FileCatalog& files,
                                                        std::string& error)
{
    if (form == "silence")
        return form;
    for (const char* kind : kPassedKinds) {
        if (StartsWith(form, kind))
            return form;
    }
    if (StartsWith(form, "wav:")) {
        std::optional<std::filesystem::path> host = files.Source(form.substr(4), error);
        if (!host)
            return std::nullopt;
        return "wav:" + host->string();
    }
    error = "\"" + form +
        "\" is not a source the page can choose (scene:NAME, tone:HZ:DB, noise:pink:DB, noise:white:DB, "
        "calibrator:94, calibrator:114, silence, wav:\\Sources\\FILE.wav)";
    return std::nullopt;
}

std::string JacketRequest::ShownSource(const std::string& form, const DeviceRoot& root)
{
    if (!StartsWith(form, "wav:"))
        return form;
    std::optional<std::string> device = root.ToDevice(form.substr(4));
    // A recording given on the command line: its name, not where it lives.
    return device ? "wav:" + *device : "wav:" + std::filesystem::path(form.substr(4)).filename().string();
}

}  // namespace web
