#pragma once

// Names of the window classes the system itself provides.
inline constexpr const char* kDesktopClass = "TvkDesktop";
// The framework's default class for plain child windows (double taps on,
// no background).
inline constexpr const char* kDefaultWndClass = "AfxWnd";
// Frames and views: double taps on, the window colour as background.
inline constexpr const char* kFrameOrViewClass = "AfxFrameOrView";
inline constexpr const char* kButtonClass = "BUTTON";
inline constexpr const char* kEditClass = "EDIT";
inline constexpr const char* kStaticClass = "STATIC";
inline constexpr const char* kUpDownClass = "msctls_updown32";
inline constexpr const char* kDialogClass = "Dialog";

// Registers the classes above once; the window manager calls it.
void RegisterStandardClasses();
