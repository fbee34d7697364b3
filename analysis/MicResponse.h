#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A measurement microphone's calibration file: per line a frequency in Hz
// and the microphone's deviation from flat in dB (a third column, the
// phase, is allowed and left alone), the frequencies rising; lines that
// start with * or " are comments, and one of them (or a line of its own)
// may say "Sens Factor =X dB": the microphone gives X dB more than the
// reference sensitivity.
struct MicResponse {
    std::vector<double> hz;
    std::vector<double> db;
    std::optional<double> sensFactorDb;

    // The response of a file's text; nothing, with "NAME:LINE: what is
    // wrong", for a malformed one (no numbers, frequencies not rising, a
    // line it cannot read).
    static std::optional<MicResponse> Parse(std::string_view text, const std::string& name, std::string& error);
    // The same from a file; "PATH: why" when it cannot be read.
    static std::optional<MicResponse> Load(const std::string& path, std::string& error);

    // The deviation at a frequency: linear in dB over the logarithm of the
    // frequency between the file's points, flat beyond its ends.
    double DeviationAt(double frequency) const;
};
