/*
 * Turns the settings of one analysis into the wording that the text summary, the JSON and the
 * CSV's first line show. The methods only read the fields and return new text, so they can be
 * called in any order once the struct is filled in. Shortest writes the floats that must keep
 * their exact value, and file names pass through JsonWriter::Quoted in the plain text too.
 */
#include "tools/analyze/RunSettings.h"

#include "formats/JsonWriter.h"
#include "tools/analyze/Resampler.h"
#include "tools/cli/Version.h"

#include <charconv>
#include <cstdio>

// to_chars without a precision gives the fewest digits that read back as the same float, whatever
// the locale. It writes no terminator, so the string ends at result.ptr. No float needs 32
// characters, so the result's error code is not looked at.
std::string RunSettings::Shortest(float v)
{
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

const char* RunSettings::CalSourceName() const
{
    switch (calSource) {
    case AnalyzeOptions::CalSource::option:
        return "option";
    case AnalyzeOptions::CalSource::calibrator:
        return "calibrator";
    case AnalyzeOptions::CalSource::settings:
        return "settings";
    case AnalyzeOptions::CalSource::clip:
        return "clip";
    case AnalyzeOptions::CalSource::standard:
        break;
    }
    // Reached for standard, and for a value outside the enum.
    return "default";
}

std::string RunSettings::CalibrationText() const
{
    char value[48];
    // Two fixed decimals for reading: 42.8 shows as 42.80 here but as 42.8 in CommentLine.
    std::snprintf(value, sizeof value, "%.2f dB", static_cast<double>(calibration));
    std::string text = value;
    switch (calSource) {
    case AnalyzeOptions::CalSource::standard:
        return text + " (default)";
    case AnalyzeOptions::CalSource::option:
        return text + " (--cal)";
    case AnalyzeOptions::CalSource::calibrator:
        return text + " (from the calibrator recording " + formats::JsonWriter::Quoted(calFile) + " at " +
            Shortest(calibratorDb) + " dB)";
    case AnalyzeOptions::CalSource::settings:
        return text + " (input " + std::to_string(settingsInput) + " of the settings file " +
            formats::JsonWriter::Quoted(calFile) + ")";
    case AnalyzeOptions::CalSource::clip:
        return text + " (the clip's own, from its note)";
    }
    return text;
}

std::string RunSettings::InputText() const
{
    std::string text = std::to_string(sampleRate) + " Hz";
    if (resampled)
        text += std::string(", resampled to 44100 Hz (") + Resampler::kDescription + ")";
    return text + "; channel " + std::to_string(channel) + " of " + std::to_string(channels);
}

std::string RunSettings::CommentLine() const
{
    std::string line = std::string("# tvk7-analyze ") + cli::kVersion + ": input " +
        formats::JsonWriter::Quoted(input) + ", cal " + Shortest(calibration) + " dB (" + CalSourceName() +
        "), channel " + std::to_string(channel) + " of " + std::to_string(channels) + ", sampleRate " +
        std::to_string(sampleRate) + " Hz";
    if (resampled)
        line += " (resampled to 44100 Hz)";
    return line + ", exchangeRate " + std::to_string(exchangeRate) + " dB, criterion " + Shortest(criterion) +
        " dB, threshold " + Shortest(threshold) + " dB\n";
}
