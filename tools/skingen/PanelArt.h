#pragma once

class SkinCanvas;

// The pop-up panels: every face where its button lies, the captions and the
// entry boxes.
class PanelArt {
public:
    static void Options(SkinCanvas& canvas);    // metric picker
    static void Weighting(SkinCanvas& canvas);  // A, C, Z and OK
    static void Settings(SkinCanvas& canvas);   // dose settings
    static void Keypad(SkinCanvas& canvas);
    static void Averaging(SkinCanvas& canvas);  // F, S, P, I, Leq and OK

private:
    static void Body(SkinCanvas& canvas);
    static void Title(SkinCanvas& canvas, const char* title);
    static void Caption(SkinCanvas& canvas, const char* text, int left, int top, int right, int bottom);
};
