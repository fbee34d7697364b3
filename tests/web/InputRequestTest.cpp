/*
 * Feeds JSON bodies to the input request parser and checks the event or the refusal that comes
 * out. Two tables drive the parameterised tests: accepted bodies with every field expected of the
 * event, and refused bodies with a fragment of the reason. A last test builds its bodies at run
 * time, because the text limit is a constant of the parser.
 */
#include "host/web/InputRequest.h"

#include <gtest/gtest.h>

namespace {

using web::InputEvent;
using web::InputRequest;
using Kind = InputEvent::Kind;

// One accepted body and the event it must give. Fields that the kind does not use are expected to
// be zero, false or empty, so a value leaking into them fails the test.
struct Accepted {
    const char* name;
    const char* body;
    Kind kind;
    int x, y, vk;
    bool ctrl;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it the
// struct would be shown as raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.name; }

class InputAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(InputAccepted, BecomesTheEvent)
{
    const Accepted& c = GetParam();
    std::string error;
    auto e = InputRequest::Parse(c.body, error);
    ASSERT_TRUE(e) << c.body << ": " << error;
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_EQ(e->x, c.x);
    EXPECT_EQ(e->y, c.y);
    EXPECT_EQ(e->vk, c.vk);
    EXPECT_EQ(e->ctrl, c.ctrl);
    EXPECT_EQ(e->text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputAccepted,
    ::testing::Values(
        Accepted{"down", R"({"type":"down","x":10,"y":20})", Kind::Down, 10, 20, 0, false, ""},
        Accepted{"membersInAnyOrder", R"({"y":639,"type":"up","x":479})", Kind::Up, 479, 639, 0, false, ""},
        Accepted{"doubleTap", R"({"type":"dbl","x":0,"y":0})", Kind::DoubleTap, 0, 0, 0, false, ""},
        Accepted{"moveWithAWholeFraction", R"({"type":"move","x":5.0,"y":6})", Kind::Move, 5, 6, 0, false, ""},
        Accepted{"key", R"({"type":"key","vk":38})", Kind::Key, 0, 0, 38, false, ""},
        Accepted{"keyWithCtrl", R"({"type":"key","vk":83,"ctrl":true,"shift":false})", Kind::Key, 0, 0, 83, true, ""},
        Accepted{"textInUtf8", R"({"type":"text","text":"abc \u00e9"})", Kind::Text, 0, 0, 0, false, "abc \xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    const char* body;
    const char* why;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class InputRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(InputRefused, GivesTheReason)
{
    std::string error;
    EXPECT_FALSE(InputRequest::Parse(GetParam().body, error)) << GetParam().body;
    // Only a fragment is compared, so the wording around it can change without breaking the table.
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InputRefused,
    ::testing::Values(Refused{"cutShort", "{\"type\":\"down\",\"x\":1", "expected"},
                      Refused{"notAnObject", "[1]", "JSON object"},
                      Refused{"noType", R"({"x":1,"y":2})", "missing \"type\""},
                      Refused{"typeNotAString", R"({"type":7})", "missing \"type\""},
                      Refused{"unknownType", R"({"type":"tap","x":1,"y":2})", "unknown type \"tap\""},
                      Refused{"noY", R"({"type":"down","x":1})", "missing \"y\""},
                      Refused{"xAString", R"({"type":"down","x":"1","y":2})", "integer"},
                      Refused{"xAFraction", R"({"type":"down","x":1.5,"y":2})", "integer"},
                      Refused{"xPastTheRight", R"({"type":"down","x":480,"y":2})", "from 0 to 479"},
                      Refused{"xNegative", R"({"type":"down","x":-1,"y":2})", "from 0 to 479"},
                      Refused{"yPastTheBottom", R"({"type":"move","x":1,"y":640})", "from 0 to 639"},
                      Refused{"xHuge", R"({"type":"down","x":1e300,"y":2})", "from 0 to 479"},
                      Refused{"unknownMember", R"({"type":"down","x":1,"y":2,"z":3})", "unknown member \"z\""},
                      Refused{"keyWithoutVk", R"({"type":"key"})", "missing \"vk\""},
                      Refused{"vkZero", R"({"type":"key","vk":0})", "from 1 to 254"},
                      Refused{"vkPastTheTable", R"({"type":"key","vk":255})", "from 1 to 254"},
                      Refused{"ctrlNotABool", R"({"type":"key","vk":38,"ctrl":1})", "true or false"},
                      Refused{"keyWithX", R"({"type":"key","vk":38,"x":1})", "unknown member"},
                      Refused{"textMissing", R"({"type":"text"})", "non-empty string"},
                      Refused{"textEmpty", R"({"type":"text","text":""})", "non-empty"},
                      Refused{"textNotAString", R"({"type":"text","text":5})", "non-empty string"},
                      Refused{"textWithALineFeed", R"({"type":"text","text":"a\nb"})", "control character"},
                      Refused{"textWithANul", R"({"type":"text","text":"a\u0000b"})", "control character"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputRequest, TextIsBounded)
{
    std::string error;
    // Each 'a' is one byte in UTF-8, so this text is exactly at the limit and passes; the second
    // body adds one more and must be refused.
    std::string longest(InputRequest::kMaxTextBytes, 'a');
    EXPECT_TRUE(InputRequest::Parse(R"({"type":"text","text":")" + longest + "\"}", error)) << error;
    EXPECT_FALSE(InputRequest::Parse(R"({"type":"text","text":")" + longest + "a\"}", error));
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

}  // namespace
