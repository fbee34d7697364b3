#pragma once

#include "platform/gdi/Rect.h"
#include "platform/gdi/ScreenMetrics.h"

// The shell's division of the screen: title bar, client area, menu bar.
namespace shell {
constexpr int kTitleBarHeight = 52;
constexpr int kMenuBarHeight = 52;
constexpr CRect kTitleBar{0, 0, screen::kWidth, kTitleBarHeight};
constexpr CRect kClientArea{0, kTitleBarHeight, screen::kWidth, screen::kHeight - kMenuBarHeight};
constexpr CRect kMenuBar{0, screen::kHeight - kMenuBarHeight, screen::kWidth, screen::kHeight};
// A frame holds the client area and its menu bar.
constexpr CRect kFrameArea{0, kTitleBarHeight, screen::kWidth, screen::kHeight};
// The soft input panel covers the bottom of the client area.
constexpr int kSipHeight = 160;
constexpr CRect kSipArea{0, kClientArea.bottom - kSipHeight, screen::kWidth, kClientArea.bottom};
}  // namespace shell
