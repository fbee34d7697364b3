/*
 * Lets the user pick an input and set its calibration constant, working on public copies that the
 * caller fills beforehand and reads afterwards. A selection runs through SelectInput, which
 * refreshes the display, routes the device and hands the core its offset at once. Calibrate
 * combines the calibrator field with the newest interval, passes the result to TakeConstant and
 * logs it in `calibrations`. `changed` gathers whether anything was altered and decides if OnOK
 * asks first. Opening the calibration part with its button starts a timer that refreshes the
 * current level.
 */
#include "calibration/CSelectInputDlg.h"

#include "calibration/CalibratorValue.h"
#include "calibration/SelectInputLayout.h"
#include "device/CJacketDevice.h"
#include "meter/MeterCore.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/MessageBox.h"
#include "res/tables/ResourceIds.h"
#include "storage/PersistedSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <string>

// The radio ids must stay consecutive and in input order: one range entry serves them all, and the
// input number is the checked id less IDC_INPUT_FIRST.
BEGIN_MESSAGE_MAP(CSelectInputDlg, CTitledDialog)
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_VSCROLL()
    ON_COMMAND_RANGE(IDC_INPUT_FIRST, IDC_INPUT_LAST, &CSelectInputDlg::OnInput)
    ON_BN_CLICKED(IDC_CALIBRATE_TOGGLE, &CSelectInputDlg::OnToggleCalibration)
    ON_BN_CLICKED(IDC_CALIBRATE, &CSelectInputDlg::OnCalibrate)
    ON_BN_CLICKED(IDC_CLEAR, &CSelectInputDlg::OnClear)
    ON_EN_CHANGE(IDC_CALIBRATOR_SPL, &CSelectInputDlg::OnCalibratorChange)
    ON_EN_KILLFOCUS(IDC_CALIBRATOR_SPL, &CSelectInputDlg::OnCalibratorKillFocus)
END_MESSAGE_MAP()

namespace {

constexpr const char* kInputNames[CSelectInputDlg::kInputs] = {
    "JX7M", "JX7M - 2nd", "JX 4R - A", "JX 4R - B", "JX 4R - C", "Mic Dynamic", "RCA (Channel #1)", "JX 6R",
};
// Parallel to kInputNames, with the input number as index: input 6, the RCA input, routes as type
// 3. A new input needs an entry in both tables, since a short table would still compile and be
// filled up with zeros.
constexpr std::int32_t kDeviceTypes[CSelectInputDlg::kInputs] = {0, 0, 2, 2, 2, 0, 3, 2};

// Everything of the calibration part, which shows and hides as one.
constexpr int kCalibrationPart[] = {
    IDC_CAL_HEADING,    IDC_CONSTANTS_LABEL, IDC_CONSTANT,  IDC_CURRENT_LABEL, IDC_CURRENT_SPL,  IDC_CALIBRATOR_LABEL,
    IDC_CALIBRATOR_SPL, IDC_CALIBRATOR_SPIN, IDC_CALIBRATE, IDC_CLEAR,         IDC_INSTRUCTIONS,
};

}  // namespace

CSelectInputDlg::CSelectInputDlg(CWnd* parent, CMeterCore& core, CJacketDevice& device)
    : CTitledDialog(IDD_SELECT_INPUT, parent), m_core(core), m_device(device)
{
}

// An index outside the table gives type 0, the same as input 0, so a bad number never reads past
// the array.
std::int32_t CSelectInputDlg::DeviceTypeOf(int in) { return in >= 0 && in < kInputs ? kDeviceTypes[in] : 0; }

void CSelectInputDlg::DoDataExchange(CDataExchange* dx)
{
    CTitledDialog::DoDataExchange(dx);
    DDX_Control(dx, kTitleId, m_title);
    for (int i = 0; i < kInputs; ++i)
        DDX_Control(dx, IDC_INPUT_FIRST + i, m_inputButtons[i]);
    DDX_Control(dx, IDC_CALIBRATE_TOGGLE, m_toggle);
    DDX_Control(dx, IDOK, m_ok);
    DDX_Control(dx, IDCANCEL, m_cancel);
    DDX_Control(dx, IDC_CAL_HEADING, m_heading);
    DDX_Control(dx, IDC_CONSTANTS_LABEL, m_constantsLabel);
    DDX_Control(dx, IDC_CONSTANT, m_constant);
    DDX_Control(dx, IDC_CURRENT_LABEL, m_currentLabel);
    DDX_Control(dx, IDC_CURRENT_SPL, m_current);
    DDX_Control(dx, IDC_CALIBRATOR_LABEL, m_calibratorLabel);
    DDX_Control(dx, IDC_CALIBRATOR_SPL, m_calibrator);
    DDX_Control(dx, IDC_CALIBRATOR_SPIN, m_spin);
    DDX_Control(dx, IDC_CALIBRATE, m_calibrate);
    DDX_Control(dx, IDC_CLEAR, m_clear);
    DDX_Control(dx, IDC_INSTRUCTIONS, m_instructions);
    // The group is read by the radio handler, which keeps `input` when
    // nothing is checked.
    if (!dx->m_bSaveAndValidate)
        CheckRadioButton(IDC_INPUT_FIRST, IDC_INPUT_LAST, IDC_INPUT_FIRST + input);
}

BOOL CSelectInputDlg::OnInitDialog()
{
    // It indexes the constants.
    if (input < 0 || input >= kInputs)
        input = 0;
    // The base class runs the data exchange, which attaches the control members and checks the
    // radio button of `input`. So `input` has to be in range before this call, and the members can
    // be used only after it.
    CTitledDialog::OnInitDialog();
    // The range goes in before the position, because a spin control limits a position to the range
    // it has at that moment.
    m_spin.SetRange32(CalibratorValue::kSpinLowest, CalibratorValue::kSpinHighest);
    m_spin.SetPos32(CalibratorValue::kSpinStart);
    m_spin.SetBuddy(&m_calibrator);
    // The spin counts tenths, so the start of 940 is written as 94.0.
    m_calibrator.SetWindowText(CalibratorValue::Text(CalibratorValue::kSpinStart / 10.0));
    ApplyCalibratorRule(false, true);
    m_heading.SetFont(&m_smallBoldFont, TRUE);
    // Opening the dialog already routes the device and sends the constant, without setting
    // `changed`.
    SelectInput();
    return TRUE;
}

void CSelectInputDlg::OnSize(UINT type, int cx, int cy)
{
    CTitledDialog::OnSize(type, cx, cy);
    const CSize dpi = ScreenResolution();
    for (const SelectInputLayout::Place& p : SelectInputLayout::For(cx, cy)) {
        CWnd* control = GetDlgItem(p.id);
        // A size message can arrive before the controls exist, so an id without a window is passed
        // over.
        if (!control)
            continue;
        // Horizontal values scale with the horizontal resolution and vertical ones with the
        // vertical. At 192 dpi an offset of 6 units becomes 12 pixels.
        control->MoveWindow(SelectInputLayout::ToPixels(p.x, dpi.cx), SelectInputLayout::ToPixels(p.y, dpi.cy),
                            SelectInputLayout::ToPixels(p.cx, dpi.cx), SelectInputLayout::ToPixels(p.cy, dpi.cy), TRUE);
    }
}

// ---- Inputs and constants.

void CSelectInputDlg::OnInput(UINT)
{
    const int checked = GetCheckedRadioButton(IDC_INPUT_FIRST, IDC_INPUT_LAST);
    // Zero means that no button of the group is checked; the subtraction below would then give a
    // negative index.
    if (checked == 0)
        return;
    const int selected = checked - IDC_INPUT_FIRST;
    // Clicking the input already in use does not count as a change, but it is still routed and
    // sent again below.
    if (selected != input)
        changed = 1;
    input = selected;
    SelectInput();
}

void CSelectInputDlg::SelectInput()
{
    ShowConstant();
    ApplyShowHide();
    m_device.SetInput(DeviceTypeOf(input), 1);
    GiveAnalyzersTheConstant();
}

void CSelectInputDlg::ShowConstant()
{
    // A stored constant of 20.7 is displayed as 20.0; the stored value itself is never altered for
    // display.
    SetDlgItemText(IDC_CONSTANT, CalibratorValue::Text(constants[input] - kDisplayOffset));
}

void CSelectInputDlg::GiveAnalyzersTheConstant()
{
    // With a constant of 20.7 and a range gain of 10 the analyzers get 10.7. The constants stay
    // free of the range gain, so they hold for whichever range is in use.
    m_core.SetCalibration(static_cast<float>(constants[input]) - static_cast<float>(rangeGain));
}

// On refusal the constant, the analyzers and `changed` stay as they were, and the caller must stop
// on false.
bool CSelectInputDlg::TakeConstant(double db)
{
    if (!PersistedSettings::IsUsableCalibration(db)) {
        // The message is given once in the life of the dialog object; later refusals only return
        // false.
        if (!m_refusalTold) {
            m_refusalTold = true;
            MessageBox("The new calibration constant of " + std::string(kInputNames[input]) +
                           " is not a number and is not taken: the input keeps its constant of " +
                           CalibratorValue::Text(constants[input] - kDisplayOffset) + " dB.",
                       "Calibration", MB_OK | MB_ICONWARNING);
        }
        return false;
    }
    constants[input] = db;
    ShowConstant();
    // Restarts both analyzers: the next intervals are measured with it.
    GiveAnalyzersTheConstant();
    changed = 1;
    return true;
}

std::optional<CSelectInputDlg::Reading> CSelectInputDlg::NewestReading() const
{
    // The list is shared under this lock, so the fields are copied out while it is held and no
    // pointer to the record leaves the method.
    CriticalSection::Lock lock(m_core.m_listLock);
    const IntervalRecord* newest = m_core.m_intervalList;
    if (!newest)
        return std::nullopt;
    return Reading{newest->levelA.F, newest->under == 1, newest->over == 1};
}

void CSelectInputDlg::OnCalibrate()
{
    // Brings the field to its one-decimal form first, so that the value used is the one on view: a
    // typed 93.46 becomes 93.5 and is read back as that.
    ApplyCalibratorRule(false, true);
    const double s = CalibratorValue::Clamp(CalibratorValue::FromText(m_calibrator.GetWindowText()));
    // Reference for a value below kMeasuredFrom. Entering 25.0 with a stored 20.7 gives 20.7 +
    // (25.0 - 20.0) = 25.7, which displays as 25.0.
    double reference = constants[input] - kDisplayOffset;
    if (s >= kMeasuredFrom) {
        const std::optional<Reading> reading = NewestReading();
        if (!reading)
            return;
        // A clipped or silent input measures the range, not the calibrator.
        if (reading->over || reading->under) {
            MessageBox(std::string("The current reading is ") + (reading->over ? "over-range" : "under-range") +
                           ", so it cannot be calibrated against: the input keeps its constant of " +
                           CalibratorValue::Text(constants[input] - kDisplayOffset) +
                           " dB. Check the calibrator and the input, then tap Calibrate again.",
                       "Calibration", MB_OK | MB_ICONWARNING);
            return;
        }
        reference = reading->level;
    }
    // Moves the constant by the error of the reading: a calibrator at 94.0 that reads 92.5 raises
    // it by 1.5 dB.
    const double next = constants[input] + (s - reference);
    // A step of exactly 10 dB goes through unasked. A result that is not finite skips the
    // question, which could not state it sensibly, and is left to the test in TakeConstant.
    if (std::fabs(next - constants[input]) > kLargestUnaskedStep && std::isfinite(next)) {
        char question[256];
        std::snprintf(question, sizeof question,
                      "Calibrating would move the constant of %s by %.1f dB, from %.1f to %.1f dB. "
                      "Is the calibrator on the microphone and set to %.1f dB?",
                      kInputNames[input], next - constants[input], constants[input] - kDisplayOffset,
                      next - kDisplayOffset, s);
        if (MessageBox(question, "Calibration", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    // Kept now because TakeConstant overwrites the constant, and the entry needs both values.
    const double before = constants[input];
    if (!TakeConstant(next))
        return;
    // Reached only once the constant has been taken, so a declined or refused calibration leaves
    // no entry.
    CalibrationEntry entry;
    entry.time = static_cast<std::int64_t>(std::time(nullptr));
    entry.input = input;
    entry.inputName = kInputNames[input];
    entry.calibratorDb = s;
    // Below kMeasuredFrom the value is the constant itself: nothing was read.
    if (s >= kMeasuredFrom)
        entry.readingDb = reference;
    // Both are stored values, kDisplayOffset above what the dialog displays.
    entry.constantBefore = before;
    entry.constantAfter = next;
    calibrations.push_back(std::move(entry));
}

// An unknown index gives an empty string and not null, so the result can be used as text directly.
const char* CSelectInputDlg::InputName(int input) { return input >= 0 && input < kInputs ? kInputNames[input] : ""; }

void CSelectInputDlg::OnClear()
{
    // Zero is the stored value, so the field then shows -0.7. Clearing asks nothing and adds no
    // entry to `calibrations`.
    constants[input] = 0.0;
    ShowConstant();
    GiveAnalyzersTheConstant();
    changed = 1;
}

// ---- The calibration part.

void CSelectInputDlg::ApplyShowHide()
{
    m_toggle.SetWindowText(calibrationShown ? "Hide..." : "Calibrate...");
    // For the RCA input the part stays visible when opened, but its controls are disabled.
    const bool enabled = calibrationShown && input != kRcaInput;
    // A field that goes away takes the focus (and the input panel) with it.
    CWnd* focus = GetFocus();
    for (int id : kCalibrationPart) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            continue;
        // The focus moves before the control is hidden or disabled, since a disabled window that
        // kept it would leave keystrokes without a taker.
        if (!enabled && focus && focus->m_hWnd == control->m_hWnd)
            m_toggle.SetFocus();
        control->ShowWindow(calibrationShown ? SW_SHOW : SW_HIDE);
        control->EnableWindow(enabled ? TRUE : FALSE);
    }
}

void CSelectInputDlg::OnToggleCalibration()
{
    calibrationShown = calibrationShown ? 0 : 1;
    if (calibrationShown) {
        timer = SetTimer(kTimerId, kTimerMs);
    } else if (timer) {
        // A nonzero `timer` marks a running timer; resetting it keeps OnDestroy from killing it
        // again.
        KillTimer(kTimerId);
        timer = 0;
    }
    ApplyShowHide();
}

void CSelectInputDlg::OnTimer(UINT_PTR id)
{
    if (id != kTimerId) {
        CTitledDialog::OnTimer(id);
        return;
    }
    // Without any interval the field keeps its last text. The level is shown as measured, without
    // kDisplayOffset.
    if (const std::optional<Reading> reading = NewestReading())
        SetDlgItemText(IDC_CURRENT_SPL, CalibratorValue::Text(reading->level));
}

void CSelectInputDlg::OnDestroy()
{
    if (timer) {
        KillTimer(kTimerId);
        timer = 0;
    }
    CTitledDialog::OnDestroy();
}

// ---- The calibrator value.

void CSelectInputDlg::ApplyCalibratorRule(bool fromSpin, bool normalise)
{
    // Writing to the controls below can raise the edit's change notification, which leads back
    // here; the flag drops that nested call. The handle test covers notifications that come before
    // the edit is attached.
    if (m_inRule || !m_calibrator.m_hWnd)
        return;
    m_inRule = true;
    const std::string typed = m_calibrator.GetWindowText();
    const double read = fromSpin ? CalibratorValue::FromSpin(m_spin.GetPos32()) : CalibratorValue::FromText(typed);
    const double value = CalibratorValue::Clamp(read);
    // The spin follows even when the text is left alone, so its next step starts from the typed
    // value: 93.5 puts it at 935.
    m_spin.SetPos32(CalibratorValue::SpinPosition(value));
    const std::string text = CalibratorValue::Text(value);
    // What is being typed stays as typed while it is empty or a plain
    // number in range, so that the field can be cleared and "93.5" typed
    // a character at a time; leaving the field gives it its form.
    const bool typing = !fromSpin && !normalise && GetFocus() == &m_calibrator;
    // Comparing `read` with `value` tests the range, as clamping changes only what lies outside
    // it. "93." and an empty field pass and stay; 150 fails and is rewritten as "120.0".
    const bool plain = typed.find_first_not_of("0123456789.") == std::string::npos &&
        std::count(typed.begin(), typed.end(), '.') <= 1 && read == value;
    if (text != typed && !(typing && plain)) {
        m_calibrator.SetWindowText(text);
        if (typing) {
            const int end = static_cast<int>(text.size());
            // Replacing the text resets the caret, so it goes back to the end where typing
            // continues.
            m_calibrator.SetSel(end, end);
        }
    }
    m_inRule = false;
}

void CSelectInputDlg::OnCalibratorChange() { ApplyCalibratorRule(false, false); }

void CSelectInputDlg::OnCalibratorKillFocus() { ApplyCalibratorRule(false, true); }

void CSelectInputDlg::OnVScroll(UINT code, UINT, CScrollBar* scrollBar)
{
    // The pointer serves only to identify the sender and is not used as a scroll bar. The
    // end-of-scroll message carries another code and is ignored, as the position has been handled
    // by then.
    if (code == SB_THUMBPOSITION && reinterpret_cast<CWnd*>(scrollBar) == &m_spin)
        ApplyCalibratorRule(true, true);
}

// ---- Closing.

void CSelectInputDlg::OnOK()
{
    // The controls as they stand; every click on an input has been taken.
    if (const int checked = GetCheckedRadioButton(IDC_INPUT_FIRST, IDC_INPUT_LAST);
        checked != 0 && checked - IDC_INPUT_FIRST != input) {
        input = checked - IDC_INPUT_FIRST;
        changed = 1;
        SelectInput();
    }
    ApplyCalibratorRule(false, true);
    // `changed` records that something was touched, not that it differs now: going from input 0 to
    // 1 and back still asks. A different calibrator value alone does not count.
    if (!changed) {
        EndDialog(IDOK);
        return;
    }
    switch (MessageBox(kQuestion, "Select Input", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        EndDialog(IDOK);
        break;
    case IDNO:
        // The caller sees a cancel and leaves the copies, but the routing and the analyzers'
        // offset were applied live and still stand at this point.
        EndDialog(IDCANCEL);
        break;
    default:
        break;  // Cancel: the dialog stays
    }
}
