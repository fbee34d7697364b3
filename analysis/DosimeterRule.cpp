/*
 * Turns a text such as niosh:criterion=90,ult=110 into a dosimeter rule and writes a rule out in
 * that form. Parse copies the preset named before the colon and hands each key=value pair in turn
 * to SetKey, which checks the value's range and changes that one field. The first bad pair ends
 * the parse with a reason and no rule.
 */
#include "analysis/DosimeterRule.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

using W = DosimeterRule::Weighting;

// Hours and the upper level are not set here, so each preset keeps the defaults of DosimeterRule
// for them.
DosimeterRule Make(const char* name, double criterion, std::optional<double> threshold, int rate, W weighting)
{
    DosimeterRule r;
    r.name = name;
    r.criterion = criterion;
    r.threshold = threshold;
    r.exchangeRate = rate;
    r.weighting = weighting;
    return r;
}

// A plain decimal number: digits with at most one point, an optional sign.
bool Decimal(std::string_view text, double& out)
{
    // The characters are checked first because from_chars alone would also take 1e3, inf and nan.
    // A plus sign is refused; .5 is accepted.
    std::size_t digits = 0, points = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else if (!(c == '-' && i == 0))
            return false;
    }
    if (digits == 0 || points > 1)
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

bool SetKey(DosimeterRule& r, std::string_view key, std::string_view value, std::string& error)
{
    const std::string about = std::string(key) + "=" + std::string(value);
    double v = 0;
    if (key == "weighting") {
        if (value == "slow")
            r.weighting = W::slow;
        else if (value == "fast")
            r.weighting = W::fast;
        else if (value == "leq")
            r.weighting = W::leq;
        else {
            error = about + ": the weighting is slow, fast or leq";
            return false;
        }
        return true;
    }
    // Must come before the number check, which would refuse the word none. Without a threshold,
    // every interval counts towards the dose.
    if (key == "threshold" && value == "none") {
        r.threshold.reset();
        return true;
    }
    // The key is judged before its value, so a misspelt key is reported as such even when the
    // value is bad too.
    const bool known = key == "criterion" || key == "threshold" || key == "exchange" || key == "hours" || key == "ult";
    if (!known) {
        error = about + ": unknown key (criterion, threshold, exchange, weighting, hours, ult)";
        return false;
    }
    if (!Decimal(value, v)) {
        error = about + ": \"" + std::string(value) + "\" is not a decimal number";
        return false;
    }
    if (key == "criterion") {
        if (!(v >= 60 && v <= 140)) {
            error = about + ": the criterion is 60 to 140 dB";
            return false;
        }
        r.criterion = v;
    } else if (key == "threshold") {
        if (!(v >= 40 && v <= 140)) {
            error = about + ": the threshold is none or 40 to 140 dB";
            return false;
        }
        r.threshold = v;
    } else if (key == "exchange") {
        // Exact comparison is right for these small whole numbers: 5.0 passes, 3.5 does not, and
        // the cast to int below loses nothing.
        if (!(v == 3 || v == 4 || v == 5 || v == 6)) {
            error = about + ": the exchange rate is 3, 4, 5 or 6 dB";
            return false;
        }
        r.exchangeRate = static_cast<int>(v);
    } else if (key == "ult") {
        if (!(v >= 80 && v <= 150)) {
            error = about + ": the upper level is 80 to 150 dB";
            return false;
        }
        r.upperLevel = v;
    } else {
        // Only hours can arrive here, since known let no other key through; a new key needs its
        // own branch above. Zero is refused because CDosimeter::Read divides by this time.
        if (!(v > 0 && v <= 24)) {
            error = about + ": the criterion time is above 0 and up to 24 hours";
            return false;
        }
        r.hours = v;
    }
    return true;
}

}  // namespace

const std::vector<DosimeterRule>& DosimeterRule::Presets()
{
    // Built once, on the first call, and shared by all callers. The two osha rules differ only in
    // threshold: an interval at 85 dB counts for osha-hc and not for osha-pel.
    static const std::vector<DosimeterRule> presets = {
        Make("osha-pel", 90, 90.0, 5, W::slow),   Make("osha-hc", 90, 80.0, 5, W::slow),
        Make("niosh", 85, 80.0, 3, W::slow),      Make("acgih", 85, 80.0, 3, W::slow),
        Make("iso", 85, std::nullopt, 3, W::leq), Make("custom", 85, 80.0, 3, W::slow),
    };
    return presets;
}

std::optional<DosimeterRule> DosimeterRule::Preset(std::string_view name)
{
    for (const DosimeterRule& r : Presets())
        if (r.name == name)
            return r;
    return std::nullopt;
}

std::optional<DosimeterRule> DosimeterRule::Parse(std::string_view spec, std::string& error)
{
    const std::size_t colon = spec.find(':');
    const std::string_view name = spec.substr(0, colon);
    // This is a copy, so the pairs below change neither the shared presets nor, when a later pair
    // fails, anything the caller sees.
    std::optional<DosimeterRule> rule = Preset(name);
    if (!rule) {
        error = "\"" + std::string(name) + "\": no such dosimeter (osha-pel, osha-hc, niosh, acgih, iso, custom)";
        return std::nullopt;
    }
    if (colon == std::string_view::npos)
        return rule;
    std::string_view rest = spec.substr(colon + 1);
    // Pairs apply from left to right, so the last of a repeated key wins. An empty pair is an
    // error, which refuses both a bare colon as in niosh: and a trailing comma.
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            error = std::string(spec) + ": \"" + std::string(pair) + "\" is no key=value";
            return std::nullopt;
        }
        std::string why;
        if (!SetKey(*rule, pair.substr(0, equals), pair.substr(equals + 1), why)) {
            error = std::string(name) + ": " + why;
            return std::nullopt;
        }
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return rule;
}

std::string DosimeterRule::Spec() const
{
    // Every key is written, even where it equals the preset's value, so the text shows the whole
    // rule.
    return name + ":criterion=" + Number(criterion) + ",threshold=" + (threshold ? Number(*threshold) : "none") +
        ",exchange=" + std::to_string(exchangeRate) + ",weighting=" + WeightingName(weighting) +
        ",hours=" + Number(hours) + ",ult=" + Number(upperLevel);
}

const char* DosimeterRule::WeightingName(Weighting w)
{
    switch (w) {
    case W::fast:
        return "fast";
    case W::leq:
        return "leq";
    // Slow leaves the switch so that the function still returns a name for a value outside the
    // enumeration. The names must stay the words SetKey accepts.
    case W::slow:
        break;
    }
    return "slow";
}
