/*
 * Carries out the shell's calls by passing them to the title bar, the soft input panel and the
 * window manager.
 */
#include "platform/ui/ShellApi.h"

#include "platform/ui/Messages.h"
#include "platform/ui/SoftInputPanel.h"
#include "platform/ui/TitleBar.h"
#include "platform/ui/WindowManager.h"

BOOL SHInitExtraControls()
{
    TitleBar::Get();
    SoftInputPanel::Get();
    return TRUE;
}

BOOL SHSetAppKeyWndAssoc(BYTE vk, HWND hwnd)
{
    if (vk < VK_APP1 || vk > VK_APP6)
        return FALSE;
    // A null window skips this check because it clears the association; any other handle must
    // belong to an existing window.
    if (hwnd && !WindowManager::Get().Find(hwnd))
        return FALSE;
    WindowManager::Get().SetAppKeyWindow(vk, hwnd);
    return TRUE;
}

BOOL SHSipPreference(HWND, SIPSTATE state)
{
    switch (state) {
    case SIP_UP:
    case SIP_INPUTDIALOG:
        SoftInputPanel::Get().Raise();
        return TRUE;
    case SIP_DOWN:
    case SIP_FORCEDOWN:
        SoftInputPanel::Get().Lower();
        return TRUE;
    // Succeeds without touching the panel; a state outside the enum returns FALSE.
    case SIP_UNCHANGED:
        return TRUE;
    }
    return FALSE;
}
