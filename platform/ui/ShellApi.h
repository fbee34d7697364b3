#pragma once

#include "platform/ui/UiTypes.h"

// The handheld shell's calls.

// The one-time initialisation at start-up: makes the title bar and the soft
// input panel. Calling it again does nothing.
BOOL SHInitExtraControls();

// Directs a hardware application key (VK_APP1 .. VK_APP6, 0xC1 .. 0xC6) to
// a window; null gives the key back to the focus window.
BOOL SHSetAppKeyWndAssoc(BYTE vk, HWND hwnd);

// Raises or lowers the soft input panel on behalf of a window.
enum SIPSTATE { SIP_UP = 0, SIP_DOWN = 1, SIP_FORCEDOWN = 2, SIP_UNCHANGED = 3, SIP_INPUTDIALOG = 4 };
BOOL SHSipPreference(HWND hwnd, SIPSTATE state);
