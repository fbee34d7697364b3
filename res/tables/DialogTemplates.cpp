/*
 * Holds the layouts of the program's dialogs as constant data. Each dialog is an array of control
 * entries plus a template that names the array, its id, caption, style, font and size. kDialogs
 * gathers the templates and TvkDialogTemplates hands them out, so a new dialog has to be entered
 * there too.
 */
#include "platform/ui/CSpinButtonCtrl.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"
#include "res/tables/ResourceIds.h"
#include "res/tables/TvkResources.h"

namespace {

// Shared by all control styles here; without WS_VISIBLE a control would start hidden.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kText = kChild | SS_LEFT;
constexpr DWORD kPush = kChild | WS_TABSTOP | BS_PUSHBUTTON;
// Has no WS_TABSTOP, because a radio group normally takes one tab stop; the first button of the
// group adds it together with WS_GROUP.
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;
// ES_AUTOHSCROLL lets a name or number grow longer than the field is wide.
constexpr DWORD kEdit = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// DS_SETFONT goes with the font name and size that each template gives.
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;

// About box, portrait: icon, then the two lines under it.
constexpr DialogItemTemplate kAboutItems[] = {
    {IDC_ABOUT_ICON, "STATIC", "", kChild | SS_ICON, 11, 17, 21, 20},
    {IDC_ABOUT_VERSION, "STATIC", "TVK-7 Version 1.5", kText, 40, 17, 119, 8},
    {IDC_ABOUT_LINE, "STATIC", "Sound level meter for the JX-7 jacket", kText, 40, 30, 119, 16},
};
// The icon ends at 11 + 21 = 32, left of the texts at 40, and the lower text ends at 30 + 16 = 46
// of 185.
constexpr DialogTemplate kAbout{IDD_ABOUTBOX, "About ceTVK", kDialog, "Tahoma", 8, 0, 0, 185, 185, kAboutItems};

// The same controls side by side, for a screen wider than tall.
constexpr DialogItemTemplate kAboutWideItems[] = {
    {IDC_ABOUT_ICON, "STATIC", "", kChild | SS_ICON, 11, 11, 21, 20},
    {IDC_ABOUT_VERSION, "STATIC", "TVK-7 Version 1.5", kText, 40, 11, 90, 8},
    {IDC_ABOUT_LINE, "STATIC", "Sound level meter for the JX-7 jacket", kText, 135, 11, 110, 16},
};
// The template has its own id, but its controls keep the ids of the portrait one, so code that
// finds them by id works with both. The first text ends at 40 + 90 = 130, just before the second
// at 135.
constexpr DialogTemplate kAboutWide{IDD_ABOUTBOX_WIDE, "About ceTVK", kDialog, "Tahoma", 8, 0, 0, 260, 100,
                                    kAboutWideItems};

// Select Input / Calibrate: the inputs in two columns, the buttons, then the
// calibration part.
constexpr DialogItemTemplate kSelectInputItems[] = {
    {IDC_TITLE, "STATIC", "Select Input / Calibrate", kText, 4, 2, 177, 10},
    {413, "BUTTON", "JX7M", kRadio | WS_GROUP | WS_TABSTOP, 7, 18, 85, 10},
    {414, "BUTTON", "JX7M - 2nd", kRadio, 7, 30, 85, 10},
    {415, "BUTTON", "JX 4R - A", kRadio, 7, 42, 85, 10},
    {416, "BUTTON", "JX 4R - B", kRadio, 7, 54, 85, 10},
    {417, "BUTTON", "JX 4R - C", kRadio, 95, 18, 85, 10},
    {418, "BUTTON", "Mic Dynamic", kRadio, 95, 30, 85, 10},
    {419, "BUTTON", "RCA (Channel #1)", kRadio, 95, 42, 85, 10},
    {420, "BUTTON", "JX 6R", kRadio, 95, 54, 85, 10},
    {IDC_CALIBRATE_TOGGLE, "BUTTON", "Calibrate...", kPush | WS_GROUP, 7, 69, 60, 14},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 84, 69, 45, 14},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 133, 69, 45, 14},
    {IDC_CAL_HEADING, "STATIC", "Calibration Settings (1kHz)", kText, 7, 89, 171, 9},
    {IDC_CONSTANTS_LABEL, "STATIC", "Constants:", kText, 7, 101, 60, 9},
    {IDC_CONSTANT, "STATIC", "0.0 dB", kText, 70, 101, 50, 9},
    {IDC_CURRENT_LABEL, "STATIC", "Current SPL:", kText, 7, 113, 60, 9},
    {IDC_CURRENT_SPL, "STATIC", "0.0 dB", kText, 70, 113, 50, 9},
    {IDC_CALIBRATOR_LABEL, "STATIC", "Calibrator SPL:", kText, 7, 127, 60, 9},
    {IDC_CALIBRATOR_SPL, "EDIT", "", kEdit | WS_GROUP, 70, 125, 45, 12},
    {IDC_CALIBRATOR_SPIN, UPDOWN_CLASS, "", kChild | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 115, 125, 10, 12},
    {IDC_CALIBRATE, "BUTTON", "Calibrate", kPush, 130, 124, 48, 14},
    {IDC_CLEAR, "BUTTON", "Clear", kPush, 130, 141, 48, 14},
    {IDC_INSTRUCTIONS, "STATIC",
     "Step 1 - Place calibrator over microphone\nStep 2 - Enter the calibrator SPL\nStep 3 - Tap [Calibrate].  The "
     "current SPL should now match the calibrator SPL.",
     kText, 7, 141, 120, 42},
};
// Order matters in this list. UDS_AUTOBUDDY pairs the spin control with the control before it, so
// the calibrator edit must stay directly ahead; it ends at 70 + 45 = 115, where the spin control
// starts. WS_GROUP on button 413 opens the radio group and the one on the toggle button closes it
// after 420.
constexpr DialogTemplate kSelectInput{IDD_SELECT_INPUT, "Select Input", kDialog, "Tahoma", 8, 0, 0, 185, 185,
                                      kSelectInputItems};

// Job / Area, in template (and tab) order.
constexpr DialogItemTemplate kJobAreaItems[] = {
    {IDC_JOB_NAME, "EDIT", "", kEdit, 7, 20, 171, 11},
    {IDC_AREA_NAME, "EDIT", "", kEdit, 7, 49, 171, 11},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 37, 68, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kPush, 93, 68, 50, 14},
    {-1, "STATIC", "Job Name:", kText | WS_GROUP, 7, 7, 35, 8},
    {-1, "STATIC", "Area Name:", kText | WS_GROUP, 7, 37, 39, 8},
};
// The edits come first, so tabbing starts at the job name. Both labels have the id -1 and cannot
// be told apart by id.
constexpr DialogTemplate kJobArea{IDD_JOB_AREA, "Job / Area Name", kDialog | DS_FIXEDSYS, "MS Shell Dlg", 8, 0, 0, 185,
                                  185,          kJobAreaItems};

constexpr const DialogTemplate* kDialogs[] = {&kAbout, &kAboutWide, &kSelectInput, &kJobArea};

}  // namespace

// The span refers to a static array, so it stays valid for the whole run.
std::span<const DialogTemplate* const> TvkDialogTemplates() { return kDialogs; }
