#pragma once

class SkinCanvas;

// The small pictures: the level bar's colour scale, the range arrows and the
// lit faces of the panels.
class PictureArt {
public:
    static void LevelBar(SkinCanvas& canvas);
    // up: the over-range arrow; lit: the red picture, else the dim face the
    // screens show.
    static void Arrow(SkinCanvas& canvas, int x, int y, bool up, bool lit);
    static void LitFace(SkinCanvas& canvas, int litId);
};
