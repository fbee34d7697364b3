#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions at the file boundary: text is UTF-8 inside the program.
namespace textcodec {

// Code points of a UTF-8 string; invalid bytes become U+FFFD.
std::u32string Utf8ToCodePoints(std::string_view utf8);
// UTF-16 code units of a UTF-8 string; invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-8 of code points; surrogates and values past U+10FFFF become U+FFFD.
std::string CodePointsToUtf8(std::u32string_view codePoints);
// UTF-8 of UTF-16 code units; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// UTF-8 of Windows-1252 bytes (the device's code page).
std::string Cp1252ToUtf8(std::string_view bytes);

}  // namespace textcodec
