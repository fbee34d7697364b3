#pragma once

#include <span>

// Where the Select Input / Calibrate dialog puts its controls, in design
// units (pixels at 96 dots per inch): one arrangement for a portrait
// client area and one for a landscape one. Both keep the template's
// grouping: the eight inputs in two columns in their order, the buttons,
// then the calibration part (below them upright, beside them on its side).
struct SelectInputLayout {
    struct Place {
        int id;
        short x, y, cx, cy;
    };

    static std::span<const Place> Portrait();
    static std::span<const Place> Landscape();
    // The arrangement for a client area cx x cy pixels.
    static std::span<const Place> For(int cx, int cy) { return cx > cy ? Landscape() : Portrait(); }
    // Design units to pixels at `dpi`.
    static int ToPixels(int designUnits, int dpi) { return (designUnits * dpi + 48) / 96; }
};
