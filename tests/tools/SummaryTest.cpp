#include "tools/analyze/Summary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A small negative figure that rounds to zero prints as 0.0, never -0.0;
// one that does not round to zero keeps its sign.
TEST(Summary, AFigureThatRoundsToZeroHasNoSign)
{
    Summary s;
    s.intervals = 10;
    s.LAeq = -0.04f;
    s.LCeq = -0.0f;
    s.LZeq = -1.26f;
    s.TWA = -0.049f;
    s.dose = -0.00001f;
    const std::string text = s.ToText();
    EXPECT_EQ(text.find("-0.0"), std::string::npos) << text;
    EXPECT_NE(text.find("LAeq                  0.0 dB"), std::string::npos) << text;
    EXPECT_NE(text.find("LCeq                  0.0 dB"), std::string::npos) << text;
    EXPECT_NE(text.find("LZeq                 -1.3 dB"), std::string::npos) << text;
    EXPECT_NE(text.find("Dose               0.0000 %"), std::string::npos) << text;
}

}  // namespace
