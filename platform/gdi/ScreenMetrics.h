#pragma once

// The handheld's screen: portrait, 192 dots per inch both ways.
namespace screen {
constexpr int kWidth = 480;
constexpr int kHeight = 640;
constexpr int kDpi = 192;
}  // namespace screen
