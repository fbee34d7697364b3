#include "calibration/SelectInputLayout.h"

#include "platform/ui/Messages.h"
#include "res/tables/ResourceIds.h"

namespace {

using Place = SelectInputLayout::Place;

// 240 x 268 units at 192 dpi. The calibrator field and its buttons stay
// above the soft input panel, which covers the lowest 80 units.
constexpr Place kPortrait[] = {
    {413, 6, 26, 112, 16},
    {414, 6, 42, 112, 16},
    {415, 6, 58, 112, 16},
    {416, 6, 74, 112, 16},
    {417, 122, 26, 112, 16},
    {418, 122, 42, 112, 16},
    {419, 122, 58, 112, 16},
    {420, 122, 74, 112, 16},
    {IDC_CALIBRATE_TOGGLE, 6, 94, 80, 22},
    {IDOK, 118, 94, 56, 22},
    {IDCANCEL, 178, 94, 56, 22},
    {IDC_CAL_HEADING, 6, 122, 228, 13},
    {IDC_CONSTANTS_LABEL, 6, 139, 80, 13},
    {IDC_CONSTANT, 90, 139, 70, 13},
    {IDC_CURRENT_LABEL, 6, 155, 80, 13},
    {IDC_CURRENT_SPL, 90, 155, 70, 13},
    {IDC_CALIBRATOR_LABEL, 6, 172, 80, 13},
    {IDC_CALIBRATOR_SPL, 90, 169, 52, 18},
    {IDC_CALIBRATOR_SPIN, 142, 169, 14, 18},
    {IDC_CALIBRATE, 166, 137, 68, 22},
    {IDC_CLEAR, 166, 163, 68, 22},
    {IDC_INSTRUCTIONS, 6, 194, 228, 72},
};

// 320 units wide and about 214 high: the inputs and the buttons at the
// left, the calibration part at the right.
constexpr Place kLandscape[] = {
    {413, 6, 26, 78, 16},
    {414, 6, 42, 78, 16},
    {415, 6, 58, 78, 16},
    {416, 6, 74, 78, 16},
    {417, 86, 26, 78, 16},
    {418, 86, 42, 78, 16},
    {419, 86, 58, 78, 16},
    {420, 86, 74, 78, 16},
    {IDC_CALIBRATE_TOGGLE, 6, 96, 74, 22},
    {IDOK, 84, 96, 36, 22},
    {IDCANCEL, 124, 96, 40, 22},
    {IDC_CAL_HEADING, 172, 26, 142, 13},
    {IDC_CONSTANTS_LABEL, 172, 42, 70, 13},
    {IDC_CONSTANT, 244, 42, 70, 13},
    {IDC_CURRENT_LABEL, 172, 58, 70, 13},
    {IDC_CURRENT_SPL, 244, 58, 70, 13},
    {IDC_CALIBRATOR_LABEL, 172, 76, 70, 13},
    {IDC_CALIBRATOR_SPL, 244, 73, 52, 18},
    {IDC_CALIBRATOR_SPIN, 296, 73, 14, 18},
    {IDC_CALIBRATE, 172, 96, 68, 22},
    {IDC_CLEAR, 246, 96, 68, 22},
    {IDC_INSTRUCTIONS, 172, 124, 142, 86},
};

}  // namespace

std::span<const Place> SelectInputLayout::Portrait() { return kPortrait; }
std::span<const Place> SelectInputLayout::Landscape() { return kLandscape; }
