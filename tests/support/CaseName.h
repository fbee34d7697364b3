#pragma once

#include <cctype>
#include <cstdio>
#include <string>

// A number as a part of a parameterised test's name, which holds letters,
// digits and underscores only: 31.5 gives "31_5", -10.5 "minus10_5", to six
// significant digits (a float reads as it was written); the unit follows.
inline std::string NumberName(double value, const char* unit = "")
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value < 0 ? -value : value);
    std::string name = value < 0 ? "minus" : "";
    for (const char* p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name + unit;
}

// A text (a source form, a command) as a part of a test's name: every
// character other than a letter or a digit becomes an underscore; an empty
// text is "empty".
inline std::string TextName(const std::string& text)
{
    if (text.empty())
        return "empty";
    std::string name;
    for (char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
