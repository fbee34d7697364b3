/*
 * Builds JSON text by appending to one string and puts in the commas where they are due. Names,
 * containers and scalars go through BeforeValue before they append anything; it decides from the
 * stack of open containers and the after-key flag. Calls must come in document order and each End
 * call must close the container opened last, because the writer does not check either.
 */
#include "formats/JsonWriter.h"

#include "formats/NumberText.h"

#include <cmath>
#include <cstdio>

namespace formats {

void JsonWriter::BeforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_filled.empty()) {
        // In {"a":1,"b":2} the key a finds false and sets true, the value 1 has returned above on
        // the flag, and the key b finds true and gets the comma.
        if (m_filled.back())
            m_out += ',';
        m_filled.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject()
{
    BeforeValue();
    m_out += '{';
    m_filled.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    m_out += '}';
    m_filled.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    BeforeValue();
    m_out += '[';
    m_filled.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    m_out += ']';
    m_filled.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name)
{
    BeforeValue();
    m_out += Quoted(name);
    m_out += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8)
{
    BeforeValue();
    m_out += Quoted(utf8);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) { return Raw(value ? "true" : "false"); }

JsonWriter& JsonWriter::Null() { return Raw("null"); }

JsonWriter& JsonWriter::Int(std::int64_t value) { return Raw(std::to_string(value)); }

JsonWriter& JsonWriter::Uint(std::uint64_t value) { return Raw(std::to_string(value)); }

JsonWriter& JsonWriter::Float(float value)
{
    if (!std::isfinite(value))
        return Null();
    return Raw(General(value, kFloatDigits));
}

JsonWriter& JsonWriter::Double(double value)
{
    if (!std::isfinite(value))
        return Null();
    return Raw(General(value, kDoubleDigits));
}

JsonWriter& JsonWriter::Raw(std::string_view number)
{
    BeforeValue();
    m_out += number;
    return *this;
}

std::string JsonWriter::Quoted(std::string_view utf8)
{
    std::string j = "\"";
    for (char c : utf8) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            j += '\\';
            j += c;
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            j += buf;
        } else {
            j += c;
        }
    }
    return j + "\"";
}

}  // namespace formats
