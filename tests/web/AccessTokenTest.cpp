/*
 * Checks the access token's life: generating it, validating one supplied by the user, comparing
 * two, and reading one out of an Authorization header. Failed generation or validation explains
 * itself through the shared error string, which the assertions print.
 */
#include "host/web/AccessToken.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using web::AccessToken;

TEST(AccessToken, GeneratedTokensAreLongHexAndDiffer)
{
    std::string error;
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        auto t = AccessToken::Generate(error);
        ASSERT_TRUE(t) << error;
        // 64 hex digits at 4 bits each carry 256 bits.
        EXPECT_EQ(t->size(), 64u);
        EXPECT_EQ(t->find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_TRUE(AccessToken::Valid(*t, error)) << error;
        seen.insert(*t);
    }
    // A set drops duplicates, so four entries mean four different tokens.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(AccessToken, EqualOnlyForTheSameToken)
{
    const std::string token = "0123456789abcdef";
    EXPECT_TRUE(AccessToken::Equal(token, token));
    // One letter's case, one character fewer and one more must each break the match.
    EXPECT_FALSE(AccessToken::Equal("0123456789abcdeF", token));
    EXPECT_FALSE(AccessToken::Equal("0123456789abcde", token));
    EXPECT_FALSE(AccessToken::Equal("0123456789abcdef0", token));
    EXPECT_FALSE(AccessToken::Equal("", token));
    EXPECT_FALSE(AccessToken::Equal("", ""));  // no token is never a match
}

TEST(AccessToken, GivenTokensMustBeLongAndSafeInAHeader)
{
    std::string error;
    EXPECT_TRUE(AccessToken::Valid("abcdefghij-_.~0123", error)) << error;
    EXPECT_FALSE(AccessToken::Valid("short", error));
    // This and the next have the same 18 characters as the accepted token above, so only the
    // semicolon or the space can be the reason for refusal.
    EXPECT_FALSE(AccessToken::Valid("abcdefghijklmnop;x", error));
    EXPECT_FALSE(AccessToken::Valid("abcdefghijklmnop x", error));
    EXPECT_FALSE(AccessToken::Valid(std::string(AccessToken::kMaxLength + 1, 'a'), error));
}

TEST(AccessToken, ReadFromTheHeader)
{
    struct Case {
        const char* header;
        const char* authorization;
    } cases[] = {
        {"Bearer abc", "abc"}, {"bearer  abc ", "abc"}, {"Basic abc", ""}, {"Bearer", ""}, {"tvk7_token=abc", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessToken::FromAuthorization(c.header), c.authorization) << c.header;
}

}  // namespace
