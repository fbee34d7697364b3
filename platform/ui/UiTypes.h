#pragma once

#include "platform/gdi/Point.h"

#include <cstdint>

// The integer names the window system's calls are written with.
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;

#ifndef TRUE
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;
#endif

// A window handle: an opaque number that stays unique for the whole run, so a
// message posted to a window that has gone since is dropped, never delivered
// to another window.
struct HWND__;
using HWND = HWND__*;

// A brush handle as the window classes and colour messages pass it: either a
// CBrush (HBrushFrom) or a system colour index plus one, as in COLOR_WINDOW + 1.
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

class CBrush;
inline HBRUSH HBrushFrom(CBrush* brush) { return reinterpret_cast<HBRUSH>(brush); }

constexpr WORD LOWORD(std::uintptr_t v) { return WORD(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return WORD((v >> 16) & 0xFFFF); }
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return DWORD(lo) | (DWORD(hi) << 16); }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return WPARAM(MAKELONG(lo, hi)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return LPARAM(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM.
constexpr int GET_X_LPARAM(LPARAM l) { return int(std::int16_t(LOWORD(std::uintptr_t(l)))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return int(std::int16_t(HIWORD(std::uintptr_t(l)))); }
constexpr LPARAM PointToLParam(CPoint p) { return MAKELPARAM(WORD(std::int16_t(p.x)), WORD(std::int16_t(p.y))); }
constexpr CPoint LParamToPoint(LPARAM l) { return {GET_X_LPARAM(l), GET_Y_LPARAM(l)}; }

// One message as the queue hands it out.
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::int64_t time = 0;  // clock milliseconds when it was queued
    CPoint pt;              // stylus position in screen pixels for stylus messages
};
