#include "formats/JsonValue.h"

#include <gtest/gtest.h>

namespace {

using formats::JsonValue;

struct Refused {
    const char* text;
    const char* why;  // part of the message
};

class JsonRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(JsonRefused, GivesTheReason)
{
    std::string error;
    EXPECT_FALSE(JsonValue::Parse(GetParam().text, error)) << GetParam().text;
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonRefused,
    ::testing::Values(Refused{"", "unexpected end"}, Refused{"{", "expected a member name"},
                      Refused{"{\"a\":1,}", "expected a member name"}, Refused{"[1,]", "invalid value"},
                      Refused{"{\"a\":1}x", "after the JSON value"}, Refused{"{'a':1}", "member name"},
                      Refused{"{\"a\":1,\"a\":2}", "duplicate"}, Refused{"01", "after the JSON value"},
                      Refused{"1.", "invalid number"}, Refused{"-", "invalid number"}, Refused{"1e", "invalid number"},
                      Refused{"1e999", "out of range"}, Refused{"tru", "invalid value"},
                      Refused{"NaN", "invalid value"}, Refused{"\"a\nb\"", "control character"},
                      Refused{"\"\\x\"", "invalid escape"}, Refused{"\"\\u12\"", "\\u escape"},
                      Refused{"\"\\ud800\"", "high surrogate"}, Refused{"\"\\udc00\"", "low surrogate"},
                      Refused{"\"\xC0\xAF\"", "UTF-8"}, Refused{"\"\xED\xA0\x80\"", "UTF-8"},
                      Refused{"\"\xE2\x82\"", "UTF-8"}, Refused{"\"\xF5\x80\x80\x80\"", "UTF-8"},
                      Refused{"\"abc", "unterminated"}, Refused{"[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]", "too deep"},
                      Refused{"{\"a\" 1}", "expected ':'"}, Refused{"/*c*/1", "invalid value"}));

TEST(Json, ReadsEveryKindOfValue)
{
    std::string error;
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
    std::string text(JsonValue::kMaxDepth - 1, '[');
    text += "0" + std::string(JsonValue::kMaxDepth - 1, ']');
    std::string error;
    EXPECT_TRUE(JsonValue::Parse(text, error)) << error;
}

}  // namespace
