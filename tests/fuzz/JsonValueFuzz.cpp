// The web requests' JSON parser over any bytes: a value within the nesting
// limit, written out again as JSON that parses, or a refusal that says why.
#include "formats/JsonValue.h"
#include "formats/JsonWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using formats::JsonValue;
using formats::JsonWriter;

// Parses the input, writes an accepted value out again and parses that, aborting on any broken
// promise so that the run fails on that input. Write copies the value tree recursively into the
// writer and checks the depth on the way. Scalars count as a level too: [[1]] reaches depth 3 from
// the root's 1.
void Write(const JsonValue& v, JsonWriter& out, int depth)
{
    if (depth > JsonValue::kMaxDepth)
        std::abort();
    switch (v.type()) {
    case JsonValue::Type::Null:
        out.Null();
        break;
    case JsonValue::Type::Bool:
        out.Bool(v.AsBool());
        break;
    case JsonValue::Type::Number:
        out.Double(v.AsNumber());
        break;
    case JsonValue::Type::String:
        out.String(v.AsString());
        break;
    case JsonValue::Type::Array:
        out.BeginArray();
        for (const JsonValue& item : v.Items())
            Write(item, out, depth + 1);
        out.EndArray();
        break;
    case JsonValue::Type::Object:
        out.BeginObject();
        for (const auto& [name, member] : v.Members()) {
            out.Key(name);
            Write(member, out, depth + 1);
        }
        out.EndObject();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<JsonValue> value = JsonValue::Parse(text, error);
    if (!value) {
        if (error.empty())
            std::abort();
        return 0;
    }
    JsonWriter out;
    Write(*value, out, 1);
    std::string again;
    // Only that the output parses is checked, not that it holds equal values.
    if (!JsonValue::Parse(out.Text(), again))
        std::abort();
    std::string objectError;
    // ParseObject must agree with Parse on text that is valid JSON: it takes {} but refuses [1],
    // which Parse accepts.
    if (JsonValue::ParseObject(text, objectError).has_value() != value->IsObject())
        std::abort();
    return 0;
}
