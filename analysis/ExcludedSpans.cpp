/*
 * Tells whether an interval of a test falls in a cut span, and reads one span from text. The
 * constructor sorts the spans by start, and Excludes relies on that order to stop early.
 */
#include "analysis/ExcludedSpans.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A plain decimal: digits with an optional fraction, nothing else.
bool ParseDecimal(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    // from_chars alone would also take a minus sign, an exponent or "inf"; this scan refuses them,
    // and ".5", "5." and "1.2.3" too.
    std::size_t dots = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.') {
            if (++dots > 1 || i == 0 || i + 1 == text.size())
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

ExcludedSpans::ExcludedSpans(std::vector<ExcludedSpan> spans) : m_spans(std::move(spans))
{
    // Spans with the same start keep the order they were given in.
    std::stable_sort(m_spans.begin(), m_spans.end(),
                     [](const ExcludedSpan& a, const ExcludedSpan& b) { return a.from_s < b.from_s; });
}

bool ExcludedSpans::Excludes(std::int64_t interval) const
{
    // (i + 0.5) / 10 is the double nearest the decimal middle, so that a
    // span typed as "1.05-2" holds interval 10 whose middle is 1.05.
    const double middle = (static_cast<double>(interval) + 0.5) / 10.0;
    for (const ExcludedSpan& span : m_spans) {
        // Later spans start later still, so none can hold the middle. A span that ended earlier
        // does not stop the search, since a longer one may overlap it.
        if (span.from_s > middle)
            break;
        if (middle < span.to_s)
            return true;
    }
    return false;
}

bool ExcludedSpans::ParseRange(const std::string& text, ExcludedSpan& out, std::string& error)
{
    // Splits at the first dash, so "1-2-3" fails on "2-3". The output is written only when
    // everything holds.
    const std::size_t dash = text.find('-');
    double from = 0;
    double to = 0;
    if (dash == std::string::npos || !ParseDecimal(text.substr(0, dash), from) ||
        !ParseDecimal(text.substr(dash + 1), to)) {
        error = "\"" + text + "\" is not a span FROM-TO in seconds";
        return false;
    }
    if (!(from < to)) {
        error = "the span \"" + text + "\" ends before it starts";
        return false;
    }
    out.from_s = from;
    out.to_s = to;
    return true;
}
