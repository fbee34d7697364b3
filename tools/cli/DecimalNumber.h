#pragma once

#include <cstdint>
#include <string_view>

namespace cli {

// Numbers on a command line are plain decimals: an optional sign, digits,
// an optional fraction. No exponent, no hexadecimal, no "inf" or "nan", no
// blanks, so that a typing slip is an error instead of a strange value.
bool ParseDecimal(std::string_view text, double& out);
// Digits only, without a sign; false beyond max.
bool ParseCount(std::string_view text, std::int64_t max, std::int64_t& out);

}  // namespace cli
