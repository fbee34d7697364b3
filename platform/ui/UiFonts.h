#pragma once

class CFont;

// The shell's own fonts, made once: Tahoma 8 pt (21 pixels at 192 dpi) for
// controls and message boxes, bold for captions and menus.
class UiFonts {
public:
    static CFont* Normal();
    static CFont* Bold();
};
