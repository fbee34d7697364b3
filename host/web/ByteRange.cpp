/*
 * Turns a Range header into the first byte and the length to send. Parse strips the unit, splits
 * at the first dash and lets Number judge each side. What it cannot read falls back to the whole
 * file, while a readable range that covers no byte of the file is Unsatisfiable.
 */
#include "host/web/ByteRange.h"

#include "host/web/HeaderText.h"

#include <charconv>
#include <optional>

namespace web {
namespace {

std::optional<std::uint64_t> Number(std::string_view text)
{
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Overflow sets ec, and text left over, as in "5x" or the "6-7" of "5-6-7", leaves end short
    // of the end.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

}  // namespace

ByteRange ByteRange::Parse(std::string_view header, std::uint64_t size)
{
    ByteRange whole{Kind::Whole, 0, size};
    header = TrimBlanks(header);
    constexpr std::string_view kUnit = "bytes=";
    if (header.substr(0, kUnit.size()) != kUnit)
        return whole;
    std::string_view spec = TrimBlanks(header.substr(kUnit.size()));
    std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos)
        return whole;
    std::string_view from = TrimBlanks(spec.substr(0, dash)), to = TrimBlanks(spec.substr(dash + 1));
    if (from.empty()) {
        std::optional<std::uint64_t> suffix = Number(to);
        if (!suffix)
            return whole;
        if (*suffix == 0 || size == 0)
            return {Kind::Unsatisfiable, 0, 0};
        // Of 1000 bytes, a suffix of 300 gives first 700; one of 5000 is cut to 1000, so the
        // subtraction cannot wrap.
        std::uint64_t n = std::min(*suffix, size);
        return {Kind::Part, size - n, n};
    }
    std::optional<std::uint64_t> first = Number(from);
    std::optional<std::uint64_t> last = to.empty() ? std::optional<std::uint64_t>(UINT64_MAX) : Number(to);
    if (!first || !last || *last < *first)
        return whole;
    if (*first >= size)
        return {Kind::Unsatisfiable, 0, 0};
    // size is at least 1 here, so size - 1 cannot wrap. For 900-2000 of 1000 bytes, end is 999 and
    // the length 100.
    std::uint64_t end = std::min(*last, size - 1);
    return {Kind::Part, *first, end - *first + 1};
}

}  // namespace web
