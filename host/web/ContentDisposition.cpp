/*
 * Builds the Content-Disposition value of a download from a UTF-8 name. Attachment joins two forms
 * of it: AsciiFallback goes between quotes and PercentEncoded follows without them. Both replace a
 * quote, a backslash or a line break, so the name can end neither the quoted text nor the header
 * line.
 */
#include "host/web/ContentDisposition.h"

namespace web {
namespace {

bool Alnum(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string ContentDisposition::AsciiFallback(std::string_view utf8Name)
{
    std::string out;
    for (std::size_t i = 0; i < utf8Name.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8Name[i]);
        if (Alnum(c) || std::string_view(" .-_()").find(char(c)) != std::string_view::npos) {
            out += char(c);
        } else {
            out += '_';
            // One "_" for a whole character, not one per byte.
            while (c >= 0x80 && i + 1 < utf8Name.size() && (static_cast<unsigned char>(utf8Name[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out.empty() ? "file" : out;
}

std::string ContentDisposition::PercentEncoded(std::string_view utf8Name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : utf8Name) {
        // Unsigned, because a negative char would make c >> 4 a negative index into kHex. The two
        // bytes C3 A9 of one letter give "%C3%A9".
        auto c = static_cast<unsigned char>(ch);
        if (Alnum(c) || std::string_view("!#$&+-.^_`|~").find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string ContentDisposition::Attachment(std::string_view utf8Name)
{
    return "attachment; filename=\"" + AsciiFallback(utf8Name) + "\"; filename*=UTF-8''" + PercentEncoded(utf8Name);
}

}  // namespace web
