/*
 * Turns the JSON body of an input request into one InputEvent, or says why it is refused. Parse
 * narrows step by step: the text must be an object, its type picks the kind, and the kind decides
 * which members may appear and in what range. The helpers return false with the reason set, so a
 * chain of && stops at the first failure and keeps its reason. Weight works on a finished event.
 */
#include "host/web/InputRequest.h"

#include "formats/JsonValue.h"
#include "platform/gdi/ScreenMetrics.h"

#include <cmath>

namespace web {

using formats::JsonValue;
namespace {

// The index Choice finds here picks the kind from kTypeKinds, so both arrays must keep the same
// order: "move" is index 3 in each.
constexpr const char* kTypeNames[] = {"down", "up", "dbl", "move", "key", "text"};
constexpr InputEvent::Kind kTypeKinds[] = {InputEvent::Kind::Down, InputEvent::Kind::Up,  InputEvent::Kind::DoubleTap,
                                           InputEvent::Kind::Move, InputEvent::Kind::Key, InputEvent::Kind::Text};

bool Integer(const JsonValue& v, const char* name, int min, int max, int& out, std::string& error)
{
    const JsonValue* m = v.Find(name);
    if (!m) {
        error = std::string("missing \"") + name + "\"";
        return false;
    }
    double d = m->AsNumber();
    if (m->type() != JsonValue::Type::Number || d != std::floor(d)) {
        error = std::string("\"") + name + "\" must be an integer";
        return false;
    }
    // Compared as a double, before the cast: 1e12 is refused here, while converting it to int
    // would be undefined.
    if (d < min || d > max) {
        error = std::string("\"") + name + "\" must be from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

// A missing member is no error and leaves `out` as it was.
bool OptionalBool(const JsonValue& v, const char* name, bool& out, std::string& error)
{
    const JsonValue* m = v.Find(name);
    if (!m)
        return true;
    if (m->type() != JsonValue::Type::Bool) {
        error = std::string("\"") + name + "\" must be true or false";
        return false;
    }
    out = m->AsBool();
    return true;
}

}  // namespace

std::optional<InputEvent> InputRequest::Parse(std::string_view body, std::string& error)
{
    std::optional<JsonValue> doc = JsonValue::ParseObject(body, error);
    if (!doc)
        return std::nullopt;
    std::optional<std::size_t> type = doc->Choice("type", kTypeNames, error);
    if (!type)
        return std::nullopt;
    InputEvent e;
    e.kind = kTypeKinds[*type];

    bool ok = true;
    switch (e.kind) {
    case InputEvent::Kind::Key:
        ok = doc->OnlyMembers({"type", "vk", "ctrl", "shift"}, error) && Integer(*doc, "vk", 1, 254, e.vk, error) &&
            OptionalBool(*doc, "ctrl", e.ctrl, error) && OptionalBool(*doc, "shift", e.shift, error);
        break;
    case InputEvent::Kind::Text: {
        ok = doc->OnlyMembers({"type", "text"}, error);
        const JsonValue* text = doc->Find("text");
        // Each branch tests ok first, so that a refusal by OnlyMembers keeps its own reason. The
        // later branches may use text, since this one has ruled out null.
        if (ok && (!text || text->type() != JsonValue::Type::String || text->AsString().empty())) {
            error = "\"text\" must be a non-empty string";
            ok = false;
        } else if (ok && text->AsString().size() > kMaxTextBytes) {
            error = "\"text\" is longer than " + std::to_string(kMaxTextBytes) + " bytes";
            ok = false;
        } else if (ok) {
            for (char c : text->AsString()) {
                // Where char is signed, bytes from 0x80 up are negative; without the cast they
                // would pass for control characters.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    error = "\"text\" holds a control character; send it as a key";
                    ok = false;
                    break;
                }
            }
            if (ok)
                e.text = text->AsString();
        }
        break;
    }
    default:
        ok = doc->OnlyMembers({"type", "x", "y"}, error) && Integer(*doc, "x", 0, screen::kWidth - 1, e.x, error) &&
            Integer(*doc, "y", 0, screen::kHeight - 1, e.y, error);
        break;
    }
    if (!ok)
        return std::nullopt;
    return e;
}

std::size_t InputRequest::Weight(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::Kind::Key:
        // Press and release make 2, and each modifier adds its own 2: a key with ctrl and shift
        // weighs 6.
        return 2 + (event.ctrl ? 2 : 0) + (event.shift ? 2 : 0);
    case InputEvent::Kind::Text: {
        // Counts the bytes that do not continue a UTF-8 sequence: 0xC3 0xA9 is one character and
        // adds 1.
        std::size_t points = 0;
        for (char c : event.text)
            points += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return points;
    }
    default:
        return 1;
    }
}

}  // namespace web
