#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Writes compact JSON (RFC 8259) in one pass. Commas and nesting are kept
// here, so callers only say what comes next. Numbers that JSON cannot hold
// (NaN, infinities) are written as null; strings are escaped as UTF-8.
class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the current object.
    JsonWriter& Key(std::string_view name);

    JsonWriter& String(std::string_view utf8);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Uint(std::uint64_t value);
    // A single-precision value with the nine digits that restore it exactly.
    JsonWriter& Float(float value);
    // A double with the seventeen digits that restore it exactly.
    JsonWriter& Double(double value);
    // A number already formatted by the caller (a fixed number of decimals).
    JsonWriter& Raw(std::string_view number);

    // Key then value, for the common case.
    template <class T> JsonWriter& Member(std::string_view name, const T& value) { return Key(name).Value(value); }

    const std::string& Text() const { return m_out; }
    std::string Take() { return std::move(m_out); }

    static std::string Quoted(std::string_view utf8);

private:
    JsonWriter& Value(const std::string& v) { return String(v); }
    JsonWriter& Value(const char* v) { return String(v); }
    JsonWriter& Value(std::string_view v) { return String(v); }
    JsonWriter& Value(bool v) { return Bool(v); }
    JsonWriter& Value(float v) { return Float(v); }
    JsonWriter& Value(double v) { return Double(v); }
    JsonWriter& Value(int v) { return Int(v); }
    JsonWriter& Value(long v) { return Int(v); }
    JsonWriter& Value(long long v) { return Int(v); }
    JsonWriter& Value(unsigned v) { return Uint(v); }
    JsonWriter& Value(unsigned long v) { return Uint(v); }
    JsonWriter& Value(unsigned long long v) { return Uint(v); }

    void BeforeValue();

    std::string m_out;
    // One entry per open container: whether it holds a value yet.
    std::vector<bool> m_filled;
    bool m_afterKey = false;
};

}  // namespace formats
