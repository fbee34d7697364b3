#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// A parsed JSON document. Parsing is strict (RFC 8259): no comments, no
// trailing commas, no duplicate member names, valid UTF-8 only, nesting at
// most kMaxDepth deep, so that whatever a client sends either parses to
// exactly one meaning or is refused with a reason.
class JsonValue {
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    static constexpr int kMaxDepth = 16;

    static std::optional<JsonValue> Parse(std::string_view text, std::string& error);
    // A document that must be an object.
    static std::optional<JsonValue> ParseObject(std::string_view text, std::string& error);

    Type type() const { return m_type; }
    bool IsObject() const { return m_type == Type::Object; }
    bool AsBool() const { return m_bool; }
    double AsNumber() const { return m_number; }
    const std::string& AsString() const { return m_string; }
    const std::vector<JsonValue>& Items() const { return m_items; }
    const std::map<std::string, JsonValue>& Members() const { return m_members; }
    // The member of an object, or null when absent.
    const JsonValue* Find(const std::string& name) const;
    // False, naming the first stranger, when the object has members other
    // than the allowed ones.
    bool OnlyMembers(std::initializer_list<const char*> allowed, std::string& error) const;
    // The index of the choice that the string member `name` holds, or
    // nothing with a reason that lists the choices.
    std::optional<std::size_t> Choice(const char* name, std::span<const char* const> choices, std::string& error) const;

    static const char* TypeName(Type type);

private:
    friend class JsonReader;
    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_string;
    std::vector<JsonValue> m_items;
    std::map<std::string, JsonValue> m_members;
};

}  // namespace formats
