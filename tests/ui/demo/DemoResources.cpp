/*
 * Describes the demo's dialog, menu and strings as constant tables, each built from the ones above
 * it and gathered in kTables, which Tables() hands out by reference. The ids come from the header,
 * so these entries reach the handlers in the view's and the dialog's message maps.
 */
#include "DemoResources.h"

#include "platform/ui/CSpinButtonCtrl.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Styles.h"

namespace demo {

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The order of the items matters. WS_GROUP on Slow opens the radio group and on the Count label
// closes it, so just the three buttons exclude one another. UDS_AUTOBUDDY attaches the spin to the
// control before it, so kSpin must directly follow the kCount edit. The radio ids must run on from
// kModeFirst, since the dialog stores the choice as an offset: Impulse is 1112 - 1110 = 2.
constexpr DialogItemTemplate kSettingsItems[] = {
    {-1, "STATIC", "Name:", kChild | SS_LEFT, 7, 7, 40, 8},
    {kName, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 17, 171, 11},
    {-1, "STATIC", "Place:", kChild | SS_LEFT, 7, 32, 40, 8},
    {kPlace, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 42, 171, 11},
    {kModeFirst, "BUTTON", "Slow", kChild | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 7, 60, 70, 10},
    {kModeFirst + 1, "BUTTON", "Fast", kChild | BS_AUTORADIOBUTTON, 7, 72, 70, 10},
    {kModeFirst + 2, "BUTTON", "Impulse", kChild | BS_AUTORADIOBUTTON, 7, 84, 70, 10},
    {-1, "STATIC", "Count:", kChild | SS_LEFT | WS_GROUP, 95, 60, 40, 8},
    {kCount, "EDIT", "", kChild | WS_BORDER | WS_TABSTOP, 95, 70, 50, 12},
    {kSpin, "msctls_updown32", "", kChild | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 0, 0, 11, 12},
    {kApply, "BUTTON", "Apply", kChild | WS_TABSTOP | BS_PUSHBUTTON, 95, 86, 50, 14},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 37, 108, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 93, 108, 50, 14},
};
constexpr DialogTemplate kSettings{
    kSettingsDlg, "Settings", WS_POPUP | WS_CAPTION | DS_SETFONT, "MS Shell Dlg", 8, 0, 0, 185, 130, kSettingsItems};
constexpr const DialogTemplate* kDialogs[] = {&kSettings};

constexpr MenuItemTemplate kFile[] = {
    {"Settings...", kCmdSettings, MF_STRING, {}},
    {"Save As...", kCmdSaveAs, MF_STRING, {}},
    {"Ask", kCmdAsk, MF_STRING, {}},
    {"", 0, MF_SEPARATOR, {}},
    {"Exit", ID_APP_EXIT, MF_STRING, {}},
};
constexpr MenuItemTemplate kBar[] = {
    {"File ", 0, MF_POPUP, kFile},
    {" Start ", kCmdStart, MF_STRING, {}},
    {" Stop ", kCmdStop, MF_STRING, {}},
};
constexpr MenuTemplate kMenuTemplate{kMenu, kBar};
constexpr const MenuTemplate* kMenus[] = {&kMenuTemplate};
constexpr StringEntry kStrings[] = {
    {AFX_IDS_APP_TITLE, "Demo"},
    {kMenu, "Demo\n\nDemo\n\n\n\n"},
};
const ResourceTables kTables(kDialogs, kMenus, {}, kStrings);

}  // namespace

const ResourceTables& Tables() { return kTables; }

}  // namespace demo
