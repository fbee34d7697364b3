/*
 * Holds the base colours the drawing code paints with, one set for the screens and one for the
 * panels. Many edges and highlights are not listed, because they are derived from these with
 * SkinCanvas::Shade and so move along with a changed base colour.
 */
#pragma once

#include "platform/gdi/Color.h"

// The colours of the skins.
namespace art {

// Screens.
constexpr COLORREF kScreen = RGB(102, 102, 102);
// Also fills the gaps between the level bar's segments, so they match the slot.
constexpr COLORREF kChart = RGB(0, 0, 0);
constexpr COLORREF kRaised = RGB(169, 169, 169);
constexpr COLORREF kDarkBox = RGB(76, 76, 76);
constexpr COLORREF kValueBox = RGB(128, 128, 128);
constexpr COLORREF kTabRow = RGB(154, 154, 154);
constexpr COLORREF kTabCurrent = RGB(214, 214, 214);
constexpr COLORREF kTick = RGB(240, 150, 150);
constexpr COLORREF kCaption = RGB(228, 228, 228);  // words on the screen background
constexpr COLORREF kButtonInk = RGB(40, 40, 40);   // words on raised boxes
constexpr COLORREF kIndicatorOff = RGB(128, 128, 128);
constexpr COLORREF kIndicatorOn = RGB(235, 35, 35);

// Panels.
constexpr COLORREF kPanel = RGB(172, 172, 172);
constexpr COLORREF kPanelInk = RGB(70, 70, 70);
constexpr COLORREF kFace = RGB(196, 196, 196);
constexpr COLORREF kPressedFace = RGB(104, 104, 104);
constexpr COLORREF kPressedEdge = RGB(40, 40, 40);
constexpr COLORREF kPressedInk = RGB(250, 250, 250);
constexpr COLORREF kEntry = RGB(255, 255, 255);

}  // namespace art
