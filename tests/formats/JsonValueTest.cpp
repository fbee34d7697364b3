/*
 * Gives JSON texts to JsonValue::Parse and checks what comes back. The texts that must be refused
 * are rows of one table, where a row carries a part of the message expected for it, and one
 * parameterized test runs them all. Two plain tests cover the texts that must be read: one
 * document with every kind of value in it, and an array nested as far as kMaxDepth lets it go.
 */
#include "formats/JsonValue.h"

#include <gtest/gtest.h>

namespace {

using formats::JsonValue;

// The name becomes the end of the test's name, so it must be unique in the table and hold letters
// and digits only. The text ends at its first NUL, so a row cannot test one.
struct Refused {
    const char* name;
    const char* text;
    const char* why;  // part of the message
};

// gtest finds this by the argument's type. Without it a failure would print the struct's raw
// bytes, which are pointers.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class JsonRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(JsonRefused, GivesTheReason)
{
    std::string error;
    EXPECT_FALSE(JsonValue::Parse(GetParam().text, error)) << GetParam().text;
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

// "01" is refused for what follows the value: 0 is a whole number by itself, and the 1 is left
// over. The UTF-8 rows are C0 AF, a two-byte form of a character that fits in one; ED A0 80, which
// would be the surrogate D800; E2 82, which lacks its third byte; and F5, which starts beyond
// 10FFFF.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonRefused,
    ::testing::Values(
        Refused{"empty", "", "unexpected end"}, Refused{"openObject", "{", "expected a member name"},
        Refused{"trailingCommaInObject", "{\"a\":1,}", "expected a member name"},
        Refused{"trailingCommaInArray", "[1,]", "invalid value"},
        Refused{"textAfterTheValue", "{\"a\":1}x", "after the JSON value"},
        Refused{"singleQuotes", "{'a':1}", "member name"}, Refused{"duplicateMember", "{\"a\":1,\"a\":2}", "duplicate"},
        Refused{"leadingZero", "01", "after the JSON value"}, Refused{"pointWithoutDigits", "1.", "invalid number"},
        Refused{"minusAlone", "-", "invalid number"}, Refused{"exponentWithoutDigits", "1e", "invalid number"},
        Refused{"numberOutOfRange", "1e999", "out of range"}, Refused{"cutLiteral", "tru", "invalid value"},
        Refused{"notANumber", "NaN", "invalid value"}, Refused{"lineFeedInString", "\"a\nb\"", "control character"},
        Refused{"unknownEscape", "\"\\x\"", "invalid escape"}, Refused{"shortUnicodeEscape", "\"\\u12\"", "\\u escape"},
        Refused{"loneHighSurrogate", "\"\\ud800\"", "high surrogate"},
        Refused{"loneLowSurrogate", "\"\\udc00\"", "low surrogate"}, Refused{"overlongUtf8", "\"\xC0\xAF\"", "UTF-8"},
        Refused{"utf8Surrogate", "\"\xED\xA0\x80\"", "UTF-8"}, Refused{"cutUtf8", "\"\xE2\x82\"", "UTF-8"},
        Refused{"utf8PastTheLastCodePoint", "\"\xF5\x80\x80\x80\"", "UTF-8"},
        Refused{"unterminatedString", "\"abc", "unterminated"},
        Refused{"tooDeep", "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]", "too deep"},
        Refused{"missingColon", "{\"a\" 1}", "expected ':'"}, Refused{"comment", "/*c*/1", "invalid value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Json, ReadsEveryKindOfValue)
{
    std::string error;
    // The accented letter comes once as an escape and once as raw UTF-8, and both must give C3 A9.
    // The pair d83d, de00 joins to the one code point 1F600, which is F0 9F 98 80.
    auto v = JsonValue::Parse(" {\"n\":-12.5e1,\"s\":\"a\\\"\\u00e9\\ud83d\\ude00\xC3\xA9\",\"t\":true,\"f\":false,"
                              "\"z\":null,\"a\":[1,[],{}]} ",
                              error);
    ASSERT_TRUE(v) << error;
    ASSERT_TRUE(v->IsObject());
    EXPECT_EQ(v->Find("n")->AsNumber(), -125.0);
    EXPECT_EQ(v->Find("s")->AsString(), "a\"\xC3\xA9\xF0\x9F\x98\x80\xC3\xA9");
    EXPECT_TRUE(v->Find("t")->AsBool());
    EXPECT_EQ(v->Find("f")->type(), JsonValue::Type::Bool);
    EXPECT_FALSE(v->Find("f")->AsBool());
    EXPECT_EQ(v->Find("z")->type(), JsonValue::Type::Null);
    ASSERT_EQ(v->Find("a")->Items().size(), 3u);
    EXPECT_EQ(v->Find("a")->Items()[2].type(), JsonValue::Type::Object);
    EXPECT_EQ(v->Find("missing"), nullptr);
}

TEST(Json, NestingUpToTheLimitIsRead)
{
    // One array fewer than the limit, because the 0 inside them is a level of its own.
    std::string text(JsonValue::kMaxDepth - 1, '[');
    text += "0" + std::string(JsonValue::kMaxDepth - 1, ']');
    std::string error;
    EXPECT_TRUE(JsonValue::Parse(text, error)) << error;
}

}  // namespace
