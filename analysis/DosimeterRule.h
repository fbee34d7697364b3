#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One dosimeter's rule: the criterion level reached in the criterion time
// is a 100 % dose, each exchange rate above it halves the allowed time,
// levels below the threshold count for nothing. The level is the
// A-weighted Slow or Fast level at each 100 ms interval's end, or the
// interval's Leq.
struct DosimeterRule {
    enum class Weighting { slow, fast, leq };

    std::string name = "custom";             // the preset it came from
    double criterion = 85.0;                 // dB
    std::optional<double> threshold = 80.0;  // dB; none counts every level
    int exchangeRate = 3;                    // dB
    Weighting weighting = Weighting::slow;
    double hours = 8.0;         // the criterion time
    double upperLevel = 115.0;  // ULT: the time above it is counted, dB

    // The presets by name: osha-pel, osha-hc, niosh, acgih, iso; custom is
    // 85 dB, threshold 80, 3 dB, Slow, 8 h until its keys say otherwise.
    static const std::vector<DosimeterRule>& Presets();
    static std::optional<DosimeterRule> Preset(std::string_view name);
    // PRESET or PRESET:key=value,... (keys criterion, threshold, exchange,
    // weighting, hours, ult), as the command line and the settings file
    // write it; nothing, with the reason, for an unknown name or a value out
    // of range (criterion 60-140, threshold none or 40-140, exchange 3-6,
    // weighting slow, fast or leq, hours above 0 up to 24, ult 80-150).
    static std::optional<DosimeterRule> Parse(std::string_view spec, std::string& error);
    // The form Parse reads back: the name and every value.
    std::string Spec() const;

    static const char* WeightingName(Weighting w);
    bool operator==(const DosimeterRule&) const = default;
};
