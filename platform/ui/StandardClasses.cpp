/*
 * Registers the desktop, default, frame and dialog window classes, then the control classes, on
 * the first call only.
 */
#include "platform/ui/StandardClasses.h"

#include "platform/ui/ControlClasses.h"
#include "platform/ui/Styles.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/WindowClass.h"

void RegisterStandardClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the registrations, so a call made from within them would return at once. The flag
    // is not synchronised between threads.
    done = true;
    WindowClassRegistry::Register({kDesktopClass, 0, GetSysColorBrush(COLOR_BACKGROUND), nullptr});
    WindowClassRegistry::Register({kDefaultWndClass, CS_DBLCLKS, nullptr, nullptr});
    WindowClassRegistry::Register(
        {kFrameOrViewClass, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, GetSysColorBrush(COLOR_WINDOW), nullptr});
    WindowClassRegistry::Register({kDialogClass, 0, GetSysColorBrush(COLOR_WINDOW), nullptr});
    RegisterControlClasses();
}
