/*
 * Holds the menu bar, its two drop-down menus and the keyboard shortcuts as constant data, handed
 * out as spans over static arrays. The menu and the accelerator table share the id IDR_MAINFRAME.
 */
#include "platform/ui/Messages.h"
#include "res/tables/ResourceIds.h"
#include "res/tables/TvkResources.h"

namespace {

// Texts exactly as the menu bar shows them, spaces included.
constexpr MenuItemTemplate kFile[] = {
    {"Exit", ID_APP_EXIT, MF_STRING, {}},
    {"Reset", ID_FILE_RESET, MF_STRING, {}},
    {"Save As", ID_FILE_SAVE_AS, MF_STRING, {}},
    {"Set Data Path", ID_FILE_SET_DATA_PATH, MF_STRING, {}},
};
constexpr MenuItemTemplate kHelp[] = {
    {"About TVK-7", ID_APP_ABOUT, MF_STRING, {}},
    {"Index", ID_HELP_INDEX, MF_STRING, {}},
};
// The two popup entries have the id 0 because they open a list and send no command of their own;
// the other two act directly from the bar.
constexpr MenuItemTemplate kBar[] = {
    {"File ", 0, MF_POPUP, kFile},
    {" Calibrate ", ID_CALIBRATE, MF_STRING, {}},
    {" Job/Area ", ID_JOB_AREA, MF_STRING, {}},
    {" Help", 0, MF_POPUP, kHelp},
};
constexpr MenuTemplate kMainMenu{IDR_MAINFRAME, kBar};
constexpr const MenuTemplate* kMenus[] = {&kMainMenu};

// With FVIRTKEY the letter is a virtual-key code, which equals the capital letter; a small letter
// would name a different key.
constexpr AcceleratorEntry kMainAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', ID_FILE_NEW},   {FVIRTKEY | FCONTROL, 'Z', ID_EDIT_UNDO},
    {FVIRTKEY | FCONTROL, 'X', ID_EDIT_CUT},   {FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY},
    {FVIRTKEY | FCONTROL, 'V', ID_EDIT_PASTE},
};
constexpr AcceleratorTable kMainAcceleratorTable{IDR_MAINFRAME, kMainAccelerators};
constexpr const AcceleratorTable* kAcceleratorTables[] = {&kMainAcceleratorTable};

}  // namespace

std::span<const MenuTemplate* const> TvkMenus() { return kMenus; }
std::span<const AcceleratorTable* const> TvkAccelerators() { return kAcceleratorTables; }
