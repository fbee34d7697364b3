#pragma once

#include <string>

// Numbers as printf's %.Ng writes them in the C locale (the same bytes:
// "nan", "-inf", "1e-05", "-0"), through std::to_chars, which neither
// reads the locale nor parses a format on every call.
namespace formats {

// %.9g of a float: the digits that give back the stored value exactly.
constexpr int kFloatDigits = 9;
// %.17g of a double, likewise.
constexpr int kDoubleDigits = 17;

void AppendGeneral(std::string& out, double v, int digits);
// The fewest digits that read back as the same value ("60.1", "450",
// "1.675e+08"); "" for NaN and the infinities.
std::string Shortest(double v);
std::string Shortest(float v);
std::string General(double v, int digits);

}  // namespace formats
