#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stretches of a test the user cut out of its figures, in seconds from the
// test's start. The stored intervals stay as they are: a span only says
// which of them the figures leave out.
struct ExcludedSpan {
    double from_s = 0;
    double to_s = 0;
    std::string reason;
};

class ExcludedSpans {
public:
    static constexpr double kIntervalSeconds = 0.1;

    ExcludedSpans() = default;
    explicit ExcludedSpans(std::vector<ExcludedSpan> spans);

    // Interval i (from 0) covers [0.1·i, 0.1·(i+1)) s; it is left out when
    // its middle lies in [from_s, to_s) of any span.
    bool Excludes(std::int64_t interval) const;
    bool Empty() const { return m_spans.empty(); }
    const std::vector<ExcludedSpan>& Spans() const { return m_spans; }

    // "FROM-TO" in seconds (decimals allowed, FROM < TO); nothing with the
    // reason otherwise.
    static bool ParseRange(const std::string& text, ExcludedSpan& out, std::string& error);

private:
    std::vector<ExcludedSpan> m_spans;  // sorted by from_s
};
