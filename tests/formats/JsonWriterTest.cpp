/*
 * Chains JsonWriter calls into a document and checks it in one of two ways: against the exact text
 * where layout and escapes matter, or parsed back through JsonValue where the values matter.
 */
#include "formats/JsonWriter.h"
#include "formats/JsonValue.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using formats::JsonValue;
using formats::JsonWriter;

TEST(JsonWriter, NestsAndSeparatesWithoutHelpFromTheCaller)
{
    JsonWriter j;
    // The array opened here is still open in the next statement, so the comma before "x" must come
    // from state kept in the writer.
    j.BeginObject().Member("a", 1).Key("b").BeginArray().Int(1).BeginObject().EndObject().BeginArray().EndArray();
    j.String("x").EndArray().Member("c", true).Key("d").Null().EndObject();
    EXPECT_EQ(j.Text(), R"({"a":1,"b":[1,{},[],"x"],"c":true,"d":null})");
}

TEST(JsonWriter, NumbersRestoreTheirValuesAndNonFiniteOnesBecomeNull)
{
    const float f = 94.0312347f;
    const double d = 0.1;
    JsonWriter j;
    j.BeginArray().Float(f).Double(d).Float(std::numeric_limits<float>::quiet_NaN());
    j.Double(std::numeric_limits<double>::infinity()).Float(-std::numeric_limits<float>::infinity());
    j.Float(3.4e38f).Int(-5).Uint(18446744073709551615ull).EndArray();
    std::string error;
    auto v = JsonValue::Parse(j.Text(), error);
    ASSERT_TRUE(v) << error << ": " << j.Text();
    const auto& items = v->Items();
    ASSERT_EQ(items.size(), 8u);
    // The parser gives a double. Narrowing it must give the very same float, so the text needs
    // enough digits.
    EXPECT_EQ(static_cast<float>(items[0].AsNumber()), f);
    EXPECT_EQ(items[1].AsNumber(), d);
    for (int i : {2, 3, 4})
        EXPECT_EQ(items[i].type(), JsonValue::Type::Null) << i;
    EXPECT_EQ(static_cast<float>(items[5].AsNumber()), 3.4e38f);
    // Looked for in the text, since a double has 53 bits of precision and this number needs 64.
    EXPECT_NE(j.Text().find("18446744073709551615"), std::string::npos);
}

TEST(JsonWriter, EscapesWhatAStringCannotHoldAndKeepsUtf8)
{
    // The NUL is added as a char, because a literal converted to a string would end there.
    std::string text = std::string("q\"b\\n\x01 ") + '\0' + "\xc3\xa9";
    JsonWriter j;
    j.BeginObject().Member("s", text).EndObject();
    EXPECT_EQ(j.Text(), "{\"s\":\"q\\\"b\\\\n\\u0001 \\u0000\xc3\xa9\"}");
    std::string error;
    auto v = JsonValue::Parse(j.Text(), error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->Find("s")->AsString(), text);
}

}  // namespace
