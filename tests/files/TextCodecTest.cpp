/*
 * Checks the textcodec conversions between UTF-8, code points and UTF-16, where damaged UTF-8
 * gives U+FFFD in place of an error.
 */
#include "platform/files/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, CodePointsOfUtf8WithDamage)
{
    struct Case {
        std::string utf8;
        std::u32string codePoints;
    };
    // Damage is counted by the byte here: ED A0 80 gives three U+FFFD, not one.
    const Case cases[] = {
        {"aÖ€\xF0\x9F\x94\x8A", U"aÖ€\U0001F50A"},
        {"\xC3", U"\uFFFD"},                      // cut sequence
        {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"x\x80y", U"x\uFFFDy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textcodec::Utf8ToCodePoints(c.utf8), c.codePoints) << c.utf8;
        // Damaged bytes do not come back: C3 returns as the encoding of U+FFFD, so code points are
        // compared, not bytes.
        std::string back = textcodec::CodePointsToUtf8(c.codePoints);
        EXPECT_EQ(textcodec::Utf8ToCodePoints(back), c.codePoints);
    }
    EXPECT_EQ(textcodec::CodePointsToUtf8(U"\U0001F50A"), "\xF0\x9F\x94\x8A");
    EXPECT_EQ(textcodec::Utf16ToUtf8(textcodec::Utf8ToUtf16("aÖ€\xF0\x9F\x94\x8A")), "aÖ€\xF0\x9F\x94\x8A");
}

}  // namespace
