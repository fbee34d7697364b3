/*
 * Parses JSON text into a tree of JsonValue objects and offers lookups and checks on the result.
 * Parse runs a JsonReader, whose Document calls Value, which picks the reader for the next
 * character; Object and Array call Value again for their contents. These methods share one
 * position, m_pos, and return false on failure, which each caller passes straight up. The first
 * failure's message, with its offset, becomes the error that Parse hands out, and the partly
 * filled value is discarded.
 */
#include "formats/JsonValue.h"

#include <charconv>
#include <cmath>

namespace formats {

// The recursive-descent reader behind JsonValue::Parse.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : m_text(text) {}

    // Space is allowed on both sides of the value, but anything else after it is refused, so "1 2"
    // fails at offset 2.
    bool Document(JsonValue& out)
    {
        SkipSpace();
        if (!Value(out, 0))
            return false;
        SkipSpace();
        if (m_pos != m_text.size())
            return Fail("unexpected text after the JSON value");
        return true;
    }

    const std::string& Error() const { return m_error; }

private:
    // Keeps only the first message and returns false, so that callers can write return Fail(...).
    // The offset is m_pos at the time of the call, so the position must still stand at the fault.
    bool Fail(const std::string& why)
    {
        if (m_error.empty())
            m_error = why + " at offset " + std::to_string(m_pos);
        return false;
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end matches no JSON character, which lets the readers compare without a
    // bounds check. A NUL byte in the text looks the same, so only AtEnd tells the two apart.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

    void SkipSpace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++m_pos;
    }

    bool Literal(std::string_view word)
    {
        // substr shortens the piece at the end of the text, so a cut-off word such as "tru" simply
        // compares unequal.
        if (m_text.substr(m_pos, word.size()) != word)
            return Fail("invalid value");
        m_pos += word.size();
        return true;
    }

    bool Value(JsonValue& out, int depth)
    {
        // Bounds the recursion. The outermost value has depth 0, so sixteen nested arrays are
        // accepted if the innermost is empty; a value inside it would be at depth 16 and is
        // refused.
        if (depth >= JsonValue::kMaxDepth)
            return Fail("nesting too deep");
        switch (Peek()) {
        case '{':
            return Object(out, depth);
        case '[':
            return Array(out, depth);
        case '"':
            out.m_type = JsonValue::Type::String;
            return String(out.m_string);
        case 't':
            out.m_type = JsonValue::Type::Bool;
            out.m_bool = true;
            return Literal("true");
        case 'f':
            out.m_type = JsonValue::Type::Bool;
            out.m_bool = false;
            return Literal("false");
        case 'n':
            out.m_type = JsonValue::Type::Null;
            return Literal("null");
        default:
            if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9'))
                return Number(out);
            return AtEnd() ? Fail("unexpected end of the text") : Fail("invalid value");
        }
    }

    bool Object(JsonValue& out, int depth)
    {
        out.m_type = JsonValue::Type::Object;
        ++m_pos;
        SkipSpace();
        if (Peek() == '}') {
            ++m_pos;
            return true;
        }
        for (;;) {
            // After a comma the loop insists on another name, so {"a":1,} fails here at the
            // closing brace.
            SkipSpace();
            if (Peek() != '"')
                return Fail("expected a member name");
            std::string name;
            if (!String(name))
                return false;
            SkipSpace();
            if (Peek() != ':')
                return Fail("expected ':'");
            ++m_pos;
            SkipSpace();
            JsonValue member;
            if (!Value(member, depth + 1))
                return false;
            if (!out.m_members.emplace(std::move(name), std::move(member)).second)
                return Fail("duplicate member name");
            SkipSpace();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == '}') {
                ++m_pos;
                return true;
            }
            return Fail("expected ',' or '}'");
        }
    }

    bool Array(JsonValue& out, int depth)
    {
        out.m_type = JsonValue::Type::Array;
        ++m_pos;
        SkipSpace();
        if (Peek() == ']') {
            ++m_pos;
            return true;
        }
        for (;;) {
            SkipSpace();
            JsonValue item;
            // A trailing comma fails here: in [1,] Value meets the bracket, which starts no value.
            if (!Value(item, depth + 1))
                return false;
            out.m_items.push_back(std::move(item));
            SkipSpace();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            if (Peek() == ']') {
                ++m_pos;
                return true;
            }
            return Fail("expected ',' or ']'");
        }
    }

    // Walks over the number by JSON's grammar first and converts afterwards, since from_chars
    // alone would accept forms that JSON forbids, such as "1.".
    bool Number(JsonValue& out)
    {
        std::size_t start = m_pos;
        auto digits = [&] {
            std::size_t from = m_pos;
            while (Peek() >= '0' && Peek() <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (Peek() == '-')
            ++m_pos;
        // A leading zero stands alone. In "01" the number ends after the 0, and the caller then
        // refuses the 1.
        if (Peek() == '0')
            ++m_pos;
        else if (!digits())
            return Fail("invalid number");
        if (Peek() == '.') {
            ++m_pos;
            if (!digits())
                return Fail("invalid number");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_pos;
            if (Peek() == '+' || Peek() == '-')
                ++m_pos;
            if (!digits())
                return Fail("invalid number");
        }
        double v = 0;
        // from_chars does not depend on the locale, so the point is the decimal sign everywhere. A
        // value too large for a double, such as 1e999, is refused and not turned into infinity.
        auto [end, ec] = std::from_chars(m_text.data() + start, m_text.data() + m_pos, v);
        if (ec != std::errc() || end != m_text.data() + m_pos || !std::isfinite(v))
            return Fail("number out of range");
        out.m_type = JsonValue::Type::Number;
        out.m_number = v;
        return true;
    }

    // Writes the code point in one to four bytes: the lead byte holds the length and top bits,
    // each later byte six more bits. U+20AC, for example, becomes E2 82 AC.
    static void AppendUtf8(std::string& s, std::uint32_t cp)
    {
        if (cp < 0x80) {
            s += char(cp);
        } else if (cp < 0x800) {
            s += char(0xC0 | (cp >> 6));
            s += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += char(0xE0 | (cp >> 12));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        } else {
            s += char(0xF0 | (cp >> 18));
            s += char(0x80 | ((cp >> 12) & 0x3F));
            s += char(0x80 | ((cp >> 6) & 0x3F));
            s += char(0x80 | (cp & 0x3F));
        }
    }

    bool Hex4(std::uint32_t& v)
    {
        v = 0;
        // m_pos moves on only after a good digit, so the error offset points at the bad one. The
        // end of the text reads as '\0' and fails too.
        for (int i = 0; i < 4; ++i, ++m_pos) {
            char c = Peek();
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= std::uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= std::uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= std::uint32_t(c - 'A' + 10);
            else
                return Fail("invalid \\u escape");
        }
        return true;
    }

    bool Escape(std::string& s)
    {
        ++m_pos;  // the backslash
        char c = Peek();
        ++m_pos;
        switch (c) {
        case '"':
            s += '"';
            return true;
        case '\\':
            s += '\\';
            return true;
        case '/':
            s += '/';
            return true;
        case 'b':
            s += '\b';
            return true;
        case 'f':
            s += '\f';
            return true;
        case 'n':
            s += '\n';
            return true;
        case 'r':
            s += '\r';
            return true;
        case 't':
            s += '\t';
            return true;
        case 'u':
            break;
        default:
            // Steps back so that the offset names the offending character; at the end of the text
            // this also brings m_pos back within bounds.
            --m_pos;
            return Fail("invalid escape");
        }
        std::uint32_t cp;
        if (!Hex4(cp))
            return false;
        // A low surrogate is valid only as the second half of a pair, which is read below together
        // with its high half.
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            return Fail("lone low surrogate");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (m_text.substr(m_pos, 2) != "\\u")
                return Fail("lone high surrogate");
            m_pos += 2;
            std::uint32_t low;
            if (!Hex4(low))
                return false;
            if (low < 0xDC00 || low > 0xDFFF)
                return Fail("lone high surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(s, cp);
        return true;
    }

    // One UTF-8 sequence, checked for overlong forms and surrogates.
    bool Utf8(std::string& s)
    {
        // char may be signed, so bytes are made unsigned before they are compared with values from
        // 0x80 up.
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(m_text[i]); };
        unsigned char b0 = byte(m_pos);
        int extra;
        std::uint32_t cp;
        // C0 and C1 could only start overlong forms, and bytes above F4 would exceed U+10FFFF, so
        // neither is taken as a lead byte; nor is a stray continuation byte.
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            cp = b0 & 0x07;
        } else {
            return Fail("invalid UTF-8");
        }
        // m_pos + extra is the index of the sequence's last byte, which must lie within the text
        // before it is read.
        if (m_pos + std::size_t(extra) >= m_text.size())
            return Fail("invalid UTF-8");
        for (int i = 1; i <= extra; ++i) {
            unsigned char b = byte(m_pos + std::size_t(i));
            if ((b & 0xC0) != 0x80)
                return Fail("invalid UTF-8");
            cp = (cp << 6) | (b & 0x3F);
        }
        // Indexed by the number of extra bytes: the smallest code point that needs that length. E0
        // 81 81 decodes to 0x41, below 0x800, and is refused as overlong.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return Fail("invalid UTF-8");
        s.append(m_text.substr(m_pos, std::size_t(extra) + 1));
        m_pos += std::size_t(extra) + 1;
        return true;
    }

    // Appends to s without clearing it, so callers pass an empty string. On success m_pos stands
    // just after the closing quote.
    bool String(std::string& s)
    {
        ++m_pos;  // the opening quote
        for (;;) {
            if (AtEnd())
                return Fail("unterminated string");
            // Unsigned, since with a signed char the bytes from 0x80 up would be negative and be
            // taken for control characters below.
            auto c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                ++m_pos;
                return true;
            }
            if (c == '\\') {
                if (!Escape(s))
                    return false;
            } else if (c < 0x20) {
                return Fail("control character in string");
            } else if (c < 0x80) {
                s += char(c);
                ++m_pos;
            } else if (!Utf8(s)) {
                return false;
            }
        }
    }

    // Only a view: the text must outlive the reader. Parse keeps to this by using the reader
    // within its own call.
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_error;
};

std::optional<JsonValue> JsonValue::Parse(std::string_view text, std::string& error)
{
    JsonReader reader(text);
    JsonValue value;
    if (!reader.Document(value)) {
        error = reader.Error();
        return std::nullopt;
    }
    return value;
}

// A value that is no object has an empty member map, so the lookup gives null for it without a
// type check. The pointer refers into this value and lasts no longer than it.
const JsonValue* JsonValue::Find(const std::string& name) const
{
    auto it = m_members.find(name);
    return it == m_members.end() ? nullptr : &it->second;
}

std::optional<JsonValue> JsonValue::ParseObject(std::string_view text, std::string& error)
{
    std::optional<JsonValue> doc = Parse(text, error);
    // When Parse itself failed, doc is empty and its error is kept.
    if (doc && !doc->IsObject()) {
        error = "expected a JSON object";
        return std::nullopt;
    }
    return doc;
}

bool JsonValue::OnlyMembers(std::initializer_list<const char*> allowed, std::string& error) const
{
    // The map is sorted by name, so the stranger reported is the first by name, not by place in
    // the text. A value that is no object has no members and passes.
    for (const auto& [name, member] : m_members) {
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

std::optional<std::size_t> JsonValue::Choice(const char* name, std::span<const char* const> choices,
                                             std::string& error) const
{
    std::string list;
    // Joins the choices for the messages: three read "a, b or c", two read "a or b". Testing for
    // the first before the last keeps a single choice free of " or ".
    for (std::size_t i = 0; i < choices.size(); ++i)
        list += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + std::string(choices[i]);
    const JsonValue* m = Find(name);
    if (!m || m->type() != Type::String) {
        error = std::string("missing \"") + name + "\" (" + list + ")";
        return std::nullopt;
    }
    // The match is exact, including case. The index follows the caller's order of choices, so
    // callers that compare it with a number depend on that order.
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (m->AsString() == choices[i])
            return i;
    error = std::string("unknown ") + name + " \"" + m->AsString() + "\" (" + list + ")";
    return std::nullopt;
}

// The names carry their article so that they fit into a sentence.
const char* JsonValue::TypeName(Type type)
{
    switch (type) {
    case Type::Null:
        return "null";
    case Type::Bool:
        return "a boolean";
    case Type::Number:
        return "a number";
    case Type::String:
        return "a string";
    case Type::Array:
        return "an array";
    case Type::Object:
        return "an object";
    }
    return "?";
}

}  // namespace formats
