#include "host/web/InputRequest.h"

#include "host/web/JsonValue.h"
#include "platform/gdi/ScreenMetrics.h"

#include <cmath>
#include <initializer_list>

namespace web {
namespace {

struct TypeName {
    const char* name;
    InputEvent::Kind kind;
};

constexpr TypeName kTypes[] = {
    {"down", InputEvent::Kind::Down}, {"up", InputEvent::Kind::Up},   {"dbl", InputEvent::Kind::DoubleTap},
    {"move", InputEvent::Kind::Move}, {"key", InputEvent::Kind::Key}, {"text", InputEvent::Kind::Text},
};

bool OnlyMembers(const JsonValue& v, std::initializer_list<const char*> allowed, std::string& error)
{
    for (const auto& [name, member] : v.Members()) {
        bool known = false;
        for (const char* a : allowed)
            known = known || name == a;
        if (!known) {
            error = "unknown member \"" + name + "\"";
            return false;
        }
    }
    return true;
}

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
    if (d < min || d > max) {
        error = std::string("\"") + name + "\" must be from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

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
    std::optional<JsonValue> doc = JsonValue::Parse(body, error);
    if (!doc)
        return std::nullopt;
    if (!doc->IsObject()) {
        error = "expected a JSON object";
        return std::nullopt;
    }
    const JsonValue* type = doc->Find("type");
    if (!type || type->type() != JsonValue::Type::String) {
        error = "missing \"type\" (down, up, dbl, move, key or text)";
        return std::nullopt;
    }
    InputEvent e;
    bool found = false;
    for (const auto& t : kTypes) {
        if (type->AsString() == t.name) {
            e.kind = t.kind;
            found = true;
        }
    }
    if (!found) {
        error = "unknown type \"" + type->AsString() + "\" (down, up, dbl, move, key or text)";
        return std::nullopt;
    }

    bool ok = true;
    switch (e.kind) {
    case InputEvent::Kind::Key:
        ok = OnlyMembers(*doc, {"type", "vk", "ctrl", "shift"}, error) && Integer(*doc, "vk", 1, 254, e.vk, error) &&
             OptionalBool(*doc, "ctrl", e.ctrl, error) && OptionalBool(*doc, "shift", e.shift, error);
        break;
    case InputEvent::Kind::Text: {
        ok = OnlyMembers(*doc, {"type", "text"}, error);
        const JsonValue* text = doc->Find("text");
        if (ok && (!text || text->type() != JsonValue::Type::String || text->AsString().empty())) {
            error = "\"text\" must be a non-empty string";
            ok = false;
        } else if (ok && text->AsString().size() > kMaxTextBytes) {
            error = "\"text\" is longer than " + std::to_string(kMaxTextBytes) + " bytes";
            ok = false;
        } else if (ok) {
            for (char c : text->AsString()) {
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
        ok = OnlyMembers(*doc, {"type", "x", "y"}, error) && Integer(*doc, "x", 0, screen::kWidth - 1, e.x, error) &&
             Integer(*doc, "y", 0, screen::kHeight - 1, e.y, error);
        break;
    }
    if (!ok)
        return std::nullopt;
    return e;
}

}  // namespace web
