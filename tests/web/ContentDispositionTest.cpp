#include "host/web/ContentDisposition.h"

#include <gtest/gtest.h>

namespace {

// Every name arrives whole as filename*; the plain filename is for old
// clients and can never end the header's quotes.
TEST(ContentDisposition, AnyNameTravelsWholeAndSafely)
{
    struct Case {
        std::string name, header;
    } cases[] = {
        {"a.tvk", "attachment; filename=\"a.tvk\"; filename*=UTF-8''a.tvk"},
        {"Street 1.tvk", "attachment; filename=\"Street 1.tvk\"; filename*=UTF-8''Street%201.tvk"},
        {"Zoë's \"loud\" room; 100%.csv",
         "attachment; filename=\"Zo__s _loud_ room_ 100_.csv\"; "
         "filename*=UTF-8''Zo%C3%AB%27s%20%22loud%22%20room%3B%20100%25.csv"},
        {"日本.tvk", "attachment; filename=\"__.tvk\"; filename*=UTF-8''%E6%97%A5%E6%9C%AC.tvk"},
        {"a\r\nSet-Cookie: x=1.tvk",
         "attachment; filename=\"a__Set-Cookie_ x_1.tvk\"; filename*=UTF-8''a%0D%0ASet-Cookie%3A%20x%3D1.tvk"},
        {"back\\slash.tvk", "attachment; filename=\"back_slash.tvk\"; filename*=UTF-8''back%5Cslash.tvk"},
        {"", "attachment; filename=\"file\"; filename*=UTF-8''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::ContentDisposition::Attachment(c.name), c.header) << c.name;
}

TEST(ContentDisposition, FallbackReplacesOneCharacterWithOneMark)
{
    EXPECT_EQ(web::ContentDisposition::AsciiFallback("ë€😀x"), "___x");
    // A broken sequence is still one mark per byte it leaves.
    EXPECT_EQ(web::ContentDisposition::AsciiFallback(std::string("\xC3") + "x"), "_x");
}

}  // namespace
