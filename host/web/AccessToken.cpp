/*
 * Makes, checks and compares the bearer token, keeping nothing between calls. A token from
 * Generate, 64 hex digits, also meets the limits Valid sets. FromAuthorization returns an empty
 * string for a header without a token, which Equal never accepts.
 */
#include "host/web/AccessToken.h"

#include "host/web/HeaderText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace web {
namespace {

bool TokenChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~';
}

}  // namespace

std::optional<std::string> AccessToken::Generate(std::string& error)
{
    unsigned char bytes[32];
    std::FILE* f = std::fopen("/dev/urandom", "rb");
    if (!f) {
        error = std::string("/dev/urandom: ") + std::strerror(errno);
        return std::nullopt;
    }
    std::size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    // After a short read part of the buffer would be uninitialised, so no token is made from it.
    if (n != sizeof bytes) {
        error = "/dev/urandom: short read";
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

bool AccessToken::Valid(std::string_view token, std::string& error)
{
    if (token.size() < kMinLength || token.size() > kMaxLength) {
        error = "the access token must be " + std::to_string(kMinLength) + " to " + std::to_string(kMaxLength) +
            " characters long";
        return false;
    }
    for (char c : token) {
        if (!TokenChar(c)) {
            error = "the access token may hold only letters, digits and - _ . ~";
            return false;
        }
    }
    return true;
}

bool AccessToken::Equal(std::string_view a, std::string_view b)
{
    // Every byte of the expected token is looked at whatever the offer is.
    volatile unsigned char diff = a.size() == b.size() ? 0 : 1;
    // The rounds follow b, so b must be the expected token and a the offer.
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Past the end of a, zero fills in; diff is already 1 from the lengths, so abc never
        // equals abcd.
        unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        diff = static_cast<unsigned char>(diff | (x ^ static_cast<unsigned char>(b[i])));
    }
    // Without the second test an empty expected token would match an empty offer.
    return diff == 0 && !b.empty();
}

std::string AccessToken::FromAuthorization(std::string_view header)
{
    header = TrimBlanks(header);
    constexpr std::string_view kScheme = "Bearer ";
    // Also keeps header[i] in range in the loop below.
    if (header.size() <= kScheme.size())
        return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        char c = header[i];
        // HTTP scheme names ignore case; folding ASCII by hand keeps the locale out of it.
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        char w = kScheme[i];
        if (w >= 'A' && w <= 'Z')
            w = char(w - 'A' + 'a');
        if (c != w)
            return {};
    }
    return std::string(TrimBlanks(header.substr(kScheme.size())));
}

}  // namespace web
