#pragma once

#include <string>
#include <string_view>

// The level of the acoustic calibrator as the dialog keeps it: 0.0 to
// 120.0 dB, shown with one decimal, the spin at ten steps a decibel.
struct CalibratorValue {
    static constexpr double kLowest = 0.0;
    static constexpr double kHighest = 120.0;
    static constexpr int kSpinLowest = 0;
    static constexpr int kSpinHighest = 1200;
    static constexpr int kSpinStart = 940;

    // The edit text read as a decimal number as far as it is one ("94.5 dB"
    // reads 94.5); a text that does not start with one (empty, a letter,
    // "nan", "inf") reads 0.0. A number too large for a double reads as
    // the largest of its sign, one too small as 0.
    static double FromText(std::string_view text);
    static double FromSpin(int position) { return position * 0.1; }
    // Into 0.0 to 120.0; -0.0 becomes 0.0.
    static double Clamp(double db);
    // The spin position of a value: ten per decibel, truncated.
    static int SpinPosition(double db) { return static_cast<int>(db * 10.0); }
    // "%.1f".
    static std::string Text(double db);
};
