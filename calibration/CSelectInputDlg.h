#pragma once

#include "skin/CDlgButton.h"
#include "skin/CDlgEdit.h"
#include "skin/CDlgSpinButton.h"
#include "skin/CDlgStatic.h"
#include "skin/CTitledDialog.h"
#include "storage/CalibrationRecord.h"

#include <cstdint>
#include <optional>
#include <vector>

class CJacketDevice;
struct CMeterCore;

// Select Input / Calibrate (template 101): which of the eight inputs the
// jacket measures, and the calibration constant of each against an
// acoustic calibrator. It works on copies of the input and the constants,
// applies every change at once to the jacket's routing and to both
// analyzers so that its effect shows live, and leaves the copies to the
// caller, who takes them on OK.
class CSelectInputDlg : public CTitledDialog {
public:
    static constexpr int kInputs = 8;
    static constexpr int kRcaInput = 6;  // a line input: nothing to calibrate
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kTimerMs = 200;
    // A constant is shown this much below its stored value.
    static constexpr double kDisplayOffset = 0.7;
    // From this calibrator level on, the measured level is the reference;
    // below it the calibrator value is the displayed constant itself.
    static constexpr double kMeasuredFrom = 80.0;
    // Calibrate asks before it moves a constant further than this, dB: a
    // calibrator that is off or set wrong shows as a large step.
    static constexpr double kLargestUnaskedStep = 10.0;
    static constexpr const char* kQuestion = "You have changed either the current input, or a calibration constant.  "
                                             "Are you sure you want to continue with the new settings?";

    CSelectInputDlg(CWnd* parent, CMeterCore& core, CJacketDevice& device);

    // The jacket's device type for an input, as this dialog routes it.
    static std::int32_t DeviceTypeOf(int input);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnVScroll(UINT code, UINT pos, CScrollBar* scrollBar);
    void OnInput(UINT id);
    void OnToggleCalibration();
    void OnCalibrate();
    void OnClear();
    void OnCalibratorChange();
    void OnCalibratorKillFocus();

    // The dialog's copies, given by the caller before DoModal.
    std::int32_t input = 0;
    double constants[kInputs] = {};
    std::uint8_t changed = 0;
    std::uint8_t calibrationShown = 0;
    UINT_PTR timer = 0;
    // The gain of the display range in use, dB: the analyzers take each
    // constant less it, as the range keys give it to them.
    std::int32_t rangeGain = 0;
    // Each calibration made, as the record keeps it, for the caller to
    // record when it takes the constants.
    std::vector<CalibrationEntry> calibrations;

    static const char* InputName(int input);

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Input selection: the constant shown, the calibration part, the
    // jacket's routing and the analyzers' offset for `input`.
    void SelectInput();
    void ApplyShowHide();
    void ShowConstant();
    void GiveAnalyzersTheConstant();
    // The calibrator value rule, from the spin's position or the edit's
    // text. While the field has the focus a plain number within range is
    // left as typed (the spin follows it); `normalise` writes it "%.1f".
    void ApplyCalibratorRule(bool fromSpin, bool normalise);
    // The newest recorded interval as Calibrate measures against it: its
    // A-weighted Fast level and whether the input was out of its range.
    struct Reading {
        float level;
        bool under;
        bool over;
    };
    std::optional<Reading> NewestReading() const;
    // Takes a new constant for `input`, or refuses one that is no number.
    bool TakeConstant(double db);

    CMeterCore& m_core;
    CJacketDevice& m_device;
    CDlgStatic m_title;
    CDlgButton m_inputButtons[kInputs];
    CDlgButton m_toggle;
    CDlgButton m_ok;
    CDlgButton m_cancel;
    CDlgStatic m_heading;
    CDlgStatic m_constantsLabel;
    CDlgStatic m_constant;
    CDlgStatic m_currentLabel;
    CDlgStatic m_current;
    CDlgStatic m_calibratorLabel;
    CDlgEdit m_calibrator;
    CDlgSpinButton m_spin;
    CDlgButton m_calibrate;
    CDlgButton m_clear;
    CDlgStatic m_instructions;
    bool m_inRule = false;
    bool m_refusalTold = false;
};
