/*
 * Feeds JSON bodies to InputRequest::Parse and checks what comes out: the event for a good body,
 * or the reason for a bad one. The cases sit in two tables, and each row runs as a test of its
 * own, so a new rule for the parser mostly means a new row. The length limit on text has a
 * separate test because its bodies are built from the constant at run time.
 */
#include "host/web/InputRequest.h"

#include <gtest/gtest.h>

namespace {

using web::InputEvent;
using web::InputRequest;
using Kind = InputEvent::Kind;

// One good body and the event expected from it. Members the body leaves out are expected as 0,
// false or the empty string, so a row also proves that a key event carries no position and a tap
// no key code.
struct Accepted {
    const char* body;
    Kind kind;
    int x, y, vk;
    bool ctrl;
    const char* text;
};

class InputAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(InputAccepted, BecomesTheEvent)
{
    const Accepted& c = GetParam();
    std::string error;
    auto e = InputRequest::Parse(c.body, error);
    // Stops this row here when parsing fails, since the checks below dereference the result.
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
    ::testing::Values(Accepted{R"({"type":"down","x":10,"y":20})", Kind::Down, 10, 20, 0, false, ""},
                      Accepted{R"({"y":639,"type":"up","x":479})", Kind::Up, 479, 639, 0, false, ""},
                      Accepted{R"({"type":"dbl","x":0,"y":0})", Kind::DoubleTap, 0, 0, 0, false, ""},
                      Accepted{R"({"type":"move","x":5.0,"y":6})", Kind::Move, 5, 6, 0, false, ""},
                      Accepted{R"({"type":"key","vk":38})", Kind::Key, 0, 0, 38, false, ""},
                      Accepted{R"({"type":"key","vk":83,"ctrl":true,"shift":false})", Kind::Key, 0, 0, 83, true, ""},
                      Accepted{R"({"type":"text","text":"abc \u00e9"})", Kind::Text, 0, 0, 0, false, "abc \xC3\xA9"}));

struct Refused {
    const char* body;
    // A piece of the message, not the whole of it, so the wording around it can change without
    // breaking the row.
    const char* why;
};

class InputRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(InputRefused, GivesTheReason)
{
    std::string error;
    EXPECT_FALSE(InputRequest::Parse(GetParam().body, error)) << GetParam().body;
    EXPECT_NE(error.find(GetParam().why), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Table, InputRefused,
                         ::testing::Values(Refused{"{\"type\":\"down\",\"x\":1", "expected"},
                                           Refused{"[1]", "JSON object"},
                                           Refused{R"({"x":1,"y":2})", "missing \"type\""},
                                           Refused{R"({"type":7})", "missing \"type\""},
                                           Refused{R"({"type":"tap","x":1,"y":2})", "unknown type \"tap\""},
                                           Refused{R"({"type":"down","x":1})", "missing \"y\""},
                                           Refused{R"({"type":"down","x":"1","y":2})", "integer"},
                                           Refused{R"({"type":"down","x":1.5,"y":2})", "integer"},
                                           Refused{R"({"type":"down","x":480,"y":2})", "from 0 to 479"},
                                           Refused{R"({"type":"down","x":-1,"y":2})", "from 0 to 479"},
                                           Refused{R"({"type":"move","x":1,"y":640})", "from 0 to 639"},
                                           Refused{R"({"type":"down","x":1e300,"y":2})", "from 0 to 479"},
                                           Refused{R"({"type":"down","x":1,"y":2,"z":3})", "unknown member \"z\""},
                                           Refused{R"({"type":"key"})", "missing \"vk\""},
                                           Refused{R"({"type":"key","vk":0})", "from 1 to 254"},
                                           Refused{R"({"type":"key","vk":255})", "from 1 to 254"},
                                           Refused{R"({"type":"key","vk":38,"ctrl":1})", "true or false"},
                                           Refused{R"({"type":"key","vk":38,"x":1})", "unknown member"},
                                           Refused{R"({"type":"text"})", "non-empty string"},
                                           Refused{R"({"type":"text","text":""})", "non-empty"},
                                           Refused{R"({"type":"text","text":5})", "non-empty string"},
                                           Refused{R"({"type":"text","text":"a\nb"})", "control character"},
                                           Refused{R"({"type":"text","text":"a\u0000b"})", "control character"}));

TEST(InputRequest, TextIsBounded)
{
    std::string error;
    // Each 'a' is one byte, so this text is exactly at the limit; the second body below adds one
    // more and must fail.
    std::string longest(InputRequest::kMaxTextBytes, 'a');
    EXPECT_TRUE(InputRequest::Parse(R"({"type":"text","text":")" + longest + "\"}", error)) << error;
    EXPECT_FALSE(InputRequest::Parse(R"({"type":"text","text":")" + longest + "a\"}", error));
    EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

}  // namespace
