#include "tools/analyze/AnalyzeOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool ParseFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 1e6)
        return false;
    out = static_cast<float>(v);
    return true;
}

bool ParseInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

const char* AnalyzeOptions::Usage()
{
    return "usage: tvk7-analyze INPUT [--cal DB] [--channel N] [--criterion DB] [--threshold DB]\n"
           "                    [--exchange-rate 3|4|5] [--csv FILE] [--tvk FILE [--job NAME] [--area NAME]]\n"
           "                    [--json]\n"
           "\n"
           "Analyses a 44 100 Hz recording as the meter does, in 100 ms intervals.\n"
           "  --cal DB            calibration constant in dB (default 42.8)\n"
           "  --channel N         channel of a multi-channel file, from 0 (default 0)\n"
           "  --criterion DB      dose criterion level (default 85)\n"
           "  --threshold DB      dose threshold level (default 80)\n"
           "  --exchange-rate R   dose exchange rate 3, 4 or 5 dB (default 5)\n"
           "  --csv FILE          one row of levels per interval\n"
           "  --tvk FILE          a measurement file with one test (--job, --area name it)\n"
           "  --json              the summary as one JSON object\n";
}

std::optional<AnalyzeOptions> AnalyzeOptions::Parse(const std::vector<std::string>& args, std::string& error)
{
    AnalyzeOptions o;
    bool jobOrArea = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--cal" || a == "--criterion" || a == "--threshold") {
            if (!value(v))
                return std::nullopt;
            float& target = a == "--cal" ? o.calibration : a == "--criterion" ? o.criterion : o.threshold;
            if (!ParseFloat(v, target)) {
                error = a + ": \"" + v + "\" is not a level in dB";
                return std::nullopt;
            }
        } else if (a == "--channel") {
            if (!value(v))
                return std::nullopt;
            if (!ParseInt(v, o.channel) || o.channel < 0) {
                error = "--channel: \"" + v + "\" is not a channel number (0, 1, ...)";
                return std::nullopt;
            }
        } else if (a == "--exchange-rate") {
            if (!value(v))
                return std::nullopt;
            if (!ParseInt(v, o.exchangeRate) || o.exchangeRate < 3 || o.exchangeRate > 5) {
                error = "--exchange-rate: \"" + v + "\" must be 3, 4 or 5";
                return std::nullopt;
            }
        } else if (a == "--csv" || a == "--tvk") {
            if (!value(a == "--csv" ? o.csvPath : o.tvkPath))
                return std::nullopt;
        } else if (a == "--job" || a == "--area") {
            if (!value(a == "--job" ? o.job : o.area))
                return std::nullopt;
            jobOrArea = true;
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            error = "more than one input: " + o.input + " and " + a;
            return std::nullopt;
        }
    }
    if (o.help)
        return o;
    if (o.input.empty()) {
        error = "no input recording given";
        return std::nullopt;
    }
    if (jobOrArea && o.tvkPath.empty()) {
        error = "--job and --area name the test of a --tvk file";
        return std::nullopt;
    }
    return o;
}
