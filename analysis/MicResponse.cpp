/*
 * Turns the text of a calibration file into rising frequency and deviation pairs and interpolates
 * between them. Load reads the file whole and hands it to Parse, which takes it line by line: a
 * sensitivity line is looked for first, then comments are skipped, then two or three numbers are
 * demanded. The first bad line ends the parse with its number in the error, so a caller gets a
 * complete response or none. DeviationAt relies on what Parse enforces: frequencies above zero and
 * strictly rising, with one deviation for each.
 */
#include "analysis/MicResponse.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

constexpr double kLargestDeviation = 60.0;  // dB; beyond it a file is no microphone's

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// The numbers of a line split by spaces, tabs, commas or semicolons; false
// when a field is no number.
bool Numbers(std::string_view line, std::vector<double>& out)
{
    out.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        std::size_t end = line.find_first_of(" \t,;", at);
        if (end == std::string_view::npos)
            end = line.size();
        std::string_view field = line.substr(at, end - at);
        at = end + 1;
        // Runs of separators give empty fields, which are skipped, so "20, 1.5" is two numbers and
        // not three.
        if (field.empty())
            continue;
        // from_chars takes a minus sign but not a plus, and calibration files may write +0.5.
        if (field.front() == '+')
            field.remove_prefix(1);
        double v = 0.0;
        auto [stop, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
        // The whole field must be used up, so "1.5dB" fails. from_chars also reads "inf" and
        // "nan", which the last test refuses.
        if (ec != std::errc() || stop != field.data() + field.size() || !std::isfinite(v))
            return false;
        out.push_back(v);
    }
    return true;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// "Sens Factor =X dB" within a line: true when the line has one, with
// `ok` false when its value is no number.
bool SensFactor(std::string_view line, double& db, bool& ok)
{
    // Lowered once, so that the label, the unit and an exponent match in either case.
    const std::string lower = Lower(line);
    std::size_t at = lower.find("sens factor");
    if (at == std::string::npos)
        return false;
    // Set before the first return that reports a line found, so each early exit below means
    // "present but unreadable".
    ok = false;
    std::size_t eq = lower.find('=', at);
    if (eq == std::string::npos)
        return true;
    std::string_view rest = Trim(std::string_view(lower).substr(eq + 1));
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    auto [stop, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), db);
    if (ec != std::errc() || !std::isfinite(db) || std::fabs(db) > kLargestDeviation)
        return true;
    std::string_view unit = Trim(rest.substr(static_cast<std::size_t>(stop - rest.data())));
    // rfind at position 0 is a prefix test: "=-1.5dB" leaves "db", and further text after the unit
    // is let through.
    ok = unit.empty() || unit.rfind("db", 0) == 0;
    return true;
}

std::string Hz(double v)
{
    char text[32];
    // %g keeps the messages short: 1000 prints as "1000", where std::to_string would give
    // "1000.000000".
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::optional<MicResponse> MicResponse::Parse(std::string_view text, const std::string& name, std::string& error)
{
    MicResponse response;
    std::vector<double> numbers;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) -> std::optional<MicResponse> {
        error = name + ":" + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        // The file is opened in binary, so trimming is also what takes off the carriage return of
        // a CRLF line.
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty())
            continue;
        double sens = 0.0;
        bool sensOk = false;
        // Tested before the comment check, because the factor may stand inside a line that starts
        // with * or a quote.
        if (SensFactor(line, sens, sensOk)) {
            if (!sensOk)
                return fail("the Sens Factor is not a number of dB from -60 to 60");
            if (response.sensFactorDb)
                return fail("a second Sens Factor");
            response.sensFactorDb = sens;
            continue;
        }
        if (line.front() == '*' || line.front() == '"')
            continue;
        // A third field has to be a number as well, though its value is then dropped.
        if (!Numbers(line, numbers) || numbers.size() < 2 || numbers.size() > 3)
            return fail("cannot read \"" + std::string(line) + "\" as a frequency in Hz and a deviation in dB");
        if (numbers[0] <= 0.0)
            return fail("the frequency " + Hz(numbers[0]) + " Hz is not above 0");
        // Equal frequencies are refused too: they would make the divisor in DeviationAt log(1),
        // which is 0.
        if (!response.hz.empty() && numbers[0] <= response.hz.back())
            return fail("the frequencies do not rise (" + Hz(numbers[0]) + " Hz after " + Hz(response.hz.back()) +
                        " Hz)");
        if (std::fabs(numbers[1]) > kLargestDeviation)
            return fail("a deviation beyond 60 dB");
        response.hz.push_back(numbers[0]);
        response.db.push_back(numbers[1]);
    }
    if (response.hz.empty())
        return fail("no frequency and dB lines in the file");
    return response;
}

std::optional<MicResponse> MicResponse::Load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return Parse(text, path, error);
}

double MicResponse::DeviationAt(double frequency) const
{
    if (hz.empty())
        return 0.0;
    // The two end tests also cover a file with one point, where there is no pair to interpolate
    // between.
    if (frequency <= hz.front())
        return db.front();
    if (frequency >= hz.back())
        return db.back();
    auto upper = std::upper_bound(hz.begin(), hz.end(), frequency);
    // A frequency strictly between the ends puts upper past the first point and before the end, so
    // k - 1 and k both exist.
    const auto k = static_cast<std::size_t>(upper - hz.begin());
    // With 0 dB at 100 Hz and 2 dB at 1000 Hz, 316.2 Hz gives t = 0.5 and so 1 dB.
    const double t = std::log(frequency / hz[k - 1]) / std::log(hz[k] / hz[k - 1]);
    return db[k - 1] + t * (db[k] - db[k - 1]);
}
