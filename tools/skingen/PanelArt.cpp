/*
 * Paints the pop-up panels onto a canvas. A panel method begins with Body, which repaints the
 * whole canvas, and then lays captions, entry boxes and ButtonFace buttons over it at fixed
 * positions. Titles and dividing lines follow the canvas width while buttons don't, so the two
 * only line up on a canvas of the panel's intended size. The DrawFor calls pass false, where
 * PictureArt::LitFace passes true for the lit picture.
 */
#include "tools/skingen/PanelArt.h"

#include "skin/SkinBitmaps.h"
#include "tools/skingen/ButtonFace.h"
#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinCanvas.h"

using namespace skinbmp;

namespace {

const FontSpec kTitleFont{"Arial", 17, true};
const FontSpec kCaptionFont{"Tahoma", 13};

// Fills the whole box with ink and then all but its outermost pixels with white, which leaves a
// one-pixel border.
void EntryBox(SkinCanvas& c, int left, int top, int right, int bottom)
{
    c.Fill({left, top, right, bottom}, art::kPanelInk);
    c.Fill({left + 1, top + 1, right - 1, bottom - 1}, art::kEntry);
}

}  // namespace

void PanelArt::Body(SkinCanvas& c)
{
    c.Fill({0, 0, c.Width(), c.Height()}, art::kPanel);
    // A dark rim lifts the panel off the page under it.
    c.Frame({0, 0, c.Width(), c.Height()}, art::kPanelInk);
    // The light lines run just inside the rim and stop before its last column and row, so the rim
    // stays unbroken.
    c.HLine(1, c.Width() - 1, 1, SkinCanvas::Shade(art::kPanel, 40));
    c.VLine(1, 1, c.Height() - 1, SkinCanvas::Shade(art::kPanel, 40));
}

// The title is drawn in rows 5 to 26 with a line at row 31; content on the titled panels starts
// below that.
void PanelArt::Title(SkinCanvas& c, const char* title)
{
    c.Text(title, {4, 5, c.Width() - 4, 27}, kTitleFont, art::kPanelInk);
    c.HLine(8, c.Width() - 8, 31, art::kPanelInk);
}

void PanelArt::Caption(SkinCanvas& c, const char* text, int left, int top, int right, int bottom)
{
    c.Text(text, {left, top, right, bottom}, kCaptionFont, art::kPanelInk, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

// Two groups divided by a line: six response faces in rows at 58 and 93, and the weighting faces
// at 154.
void PanelArt::Options(SkinCanvas& c)
{
    Body(c);
    Title(c, "Options");
    Caption(c, "Response", 10, 37, 144, 55);
    ButtonFace::DrawFor(c, kLitF, 11, 58, false);
    ButtonFace::DrawFor(c, kLitI, 46, 58, false);
    ButtonFace::DrawFor(c, kLitLeq, 82, 58, false);
    ButtonFace::DrawFor(c, kLitS, 9, 93, false);
    ButtonFace::DrawFor(c, kLitP, 47, 93, false);
    ButtonFace::DrawFor(c, kLitLeqS, 84, 93, false);
    // Shade lifts the ink from 70 to 120, so this divider is fainter than the line under the
    // title.
    c.HLine(8, c.Width() - 8, 133, SkinCanvas::Shade(art::kPanelInk, 50));
    Caption(c, "Weighting", 10, 135, 144, 153);
    ButtonFace::DrawFor(c, kLitA, 16, 154, false);
    ButtonFace::DrawFor(c, kLitC, 55, 154, false);
    ButtonFace::DrawFor(c, kLitZ, 92, 154, false);
    // DrawDashed is given a full rectangle, here 50 by 32, while DrawFor is given only a position.
    ButtonFace::DrawDashed(c, {49, 200, 99, 232}, "OK");
}

// The three faces keep the columns they have on the Options panel: 16, 55 and 92.
void PanelArt::Weighting(SkinCanvas& c)
{
    Body(c);
    Title(c, "Weighting");
    ButtonFace::DrawFor(c, kLitA, 16, 52, false);
    ButtonFace::DrawFor(c, kLitC, 55, 52, false);
    ButtonFace::DrawFor(c, kLitZ, 92, 52, false);
    ButtonFace::DrawDashed(c, {49, 102, 99, 134}, "OK");
}

void PanelArt::Averaging(SkinCanvas& c)
{
    Body(c);
    Title(c, "Averaging");
    // The five faces are 39 pixels apart, from 10 to 166, and OK starts at the column of the
    // middle one, 88.
    ButtonFace::DrawFor(c, kLitF, 10, 52, false);
    ButtonFace::DrawFor(c, kLitS, 49, 52, false);
    ButtonFace::DrawFor(c, kLitP, 88, 52, false);
    ButtonFace::DrawFor(c, kLitI, 127, 52, false);
    ButtonFace::DrawFor(c, kLitLeq, 166, 52, false);
    ButtonFace::DrawDashed(c, {88, 102, 138, 134}, "OK");
}

void PanelArt::Settings(SkinCanvas& c)
{
    Body(c);
    Title(c, "Settings");
    Caption(c, "Exchange rate (dB)", 12, 46, 170, 66);
    ButtonFace::DrawFor(c, kLit3, 25, 73, false);
    ButtonFace::DrawFor(c, kLit4, 70, 73, false);
    ButtonFace::DrawFor(c, kLit5, 114, 73, false);
    c.HLine(8, c.Width() - 8, 114, SkinCanvas::Shade(art::kPanelInk, 50));
    // The caption spans the same rows as its entry box, so its text is centred level with the box.
    Caption(c, "Threshold (dB)", 10, 121, 120, 149);
    EntryBox(c, 123, 121, 163, 149);
    Caption(c, "Criterion (dB)", 10, 158, 120, 185);
    EntryBox(c, 123, 158, 163, 185);
    ButtonFace::DrawDashed(c, {113, 199, 163, 229}, "OK");
}

// Has no title; the value row takes that place. The digits stand on a grid 40 pixels across and 38
// down, with 7, 8 and 9 on top.
void PanelArt::Keypad(SkinCanvas& c)
{
    Body(c);
    Caption(c, "Value", 12, 20, 62, 52);
    EntryBox(c, 62, 17, 143, 55);
    ButtonFace::DrawFor(c, kLit7, 20, 66, false);
    ButtonFace::DrawFor(c, kLit8, 60, 66, false);
    ButtonFace::DrawFor(c, kLit9, 100, 66, false);
    ButtonFace::DrawFor(c, kLit4, 20, 104, false);
    ButtonFace::DrawFor(c, kLit5, 60, 104, false);
    ButtonFace::DrawFor(c, kLit6, 100, 104, false);
    ButtonFace::DrawFor(c, kLit1, 20, 142, false);
    ButtonFace::DrawFor(c, kLit2, 60, 142, false);
    ButtonFace::DrawFor(c, kLit3, 100, 142, false);
    ButtonFace::DrawFor(c, kLit0, 60, 180, false);
    // CLR and OK flank the 0 key, starting 18 rows below its top.
    ButtonFace::DrawDashed(c, {10, 198, 54, 228}, "CLR");
    ButtonFace::DrawDashed(c, {103, 198, 144, 228}, "OK");
}
