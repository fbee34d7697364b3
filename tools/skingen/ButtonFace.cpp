/*
 * Draws the buttons of the pop-up panels onto a canvas, plain or pressed. DrawFor starts from the
 * id of a lit picture: the picture table gives the size, CaptionOf the caption, and Draw paints
 * the box and centres the text. DrawDashed stands apart, with a frame of its own and no pressed
 * form.
 */
#include "tools/skingen/ButtonFace.h"

#include "skin/SkinBitmaps.h"
#include "tools/skingen/SkinArt.h"
#include "tools/skingen/SkinCanvas.h"

void ButtonFace::Draw(SkinCanvas& canvas, const CRect& r, std::string_view caption, bool subscript, bool pressed)
{
    const int radius = 7;
    canvas.RoundRect(r, radius, pressed ? art::kPressedEdge : art::kPanelInk);
    // The box lies one pixel inside the edge on each side, and its radius is one less so that the
    // corners run parallel.
    const CRect body(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    canvas.RaisedBox(body, radius - 1, pressed ? art::kPressedFace : art::kFace, pressed);

    const COLORREF ink = pressed ? art::kPressedInk : art::kPanelInk;
    // A caption of several letters, such as Leq, is set smaller than a single digit or letter.
    const FontSpec big{"Arial", caption.size() > 1 ? 17 : 20, true};
    const FontSpec small{"Arial", 12, true};
    // Pressed in: the caption moves with the face.
    const int shift = pressed ? 1 : 0;
    // Counts the s and the one-pixel gap before it, so that caption and subscript are centred as
    // one.
    const int width = canvas.TextWidth(caption, big) + (subscript ? canvas.TextWidth("s", small) + 1 : 0);
    const int ascent = canvas.Ascent(big);
    const int height = ascent + canvas.Descent(big);
    const int x = r.left + (r.Width() - width) / 2 + shift;
    const int y = r.top + (r.Height() - height) / 2 + shift;
    canvas.TextAt(caption, x, y, big, ink);
    if (subscript) {
        // The small s sits on the caption's baseline, dropped by a third of
        // its own height.
        const int sx = x + canvas.TextWidth(caption, big) + 1;
        // With ascents of 16 and 9, the s starts 16 - 9 + 3 = 10 pixels below the top of the
        // caption.
        const int sy = y + ascent - canvas.Ascent(small) + canvas.Ascent(small) / 3;
        canvas.TextAt("s", sx, sy, small, ink);
    }
}

void ButtonFace::DrawDashed(SkinCanvas& canvas, const CRect& r, std::string_view caption)
{
    canvas.DashedFrame({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, art::kPanelInk);
    canvas.Text(caption, r, {"Arial", 16, true}, art::kPanelInk);
}

// Both pointers must be valid, and they are written only when the id is found. The caption views a
// string literal, so it outlives the call.
bool ButtonFace::CaptionOf(int litId, std::string_view* caption, bool* subscript)
{
    struct Row {
        int id;
        std::string_view caption;
        bool subscript;
    };
    // Two rows share the caption Leq and differ only in the subscript flag, so the caption alone
    // does not identify a face.
    static constexpr Row kRows[] = {
        {skinbmp::kLit0, "0", false},     {skinbmp::kLit1, "1", false}, {skinbmp::kLit2, "2", false},
        {skinbmp::kLit3, "3", false},     {skinbmp::kLit4, "4", false}, {skinbmp::kLit5, "5", false},
        {skinbmp::kLit6, "6", false},     {skinbmp::kLit7, "7", false}, {skinbmp::kLit8, "8", false},
        {skinbmp::kLit9, "9", false},     {skinbmp::kLitA, "A", false}, {skinbmp::kLitC, "C", false},
        {skinbmp::kLitZ, "Z", false},     {skinbmp::kLitF, "F", false}, {skinbmp::kLitS, "S", false},
        {skinbmp::kLitI, "I", false},     {skinbmp::kLitP, "P", false}, {skinbmp::kLitLeq, "Leq", false},
        {skinbmp::kLitLeqS, "Leq", true},
    };
    for (const Row& row : kRows) {
        if (row.id == litId) {
            *caption = row.caption;
            *subscript = row.subscript;
            return true;
        }
    }
    return false;
}

void ButtonFace::DrawFor(SkinCanvas& canvas, int litId, int x, int y, bool pressed)
{
    std::string_view caption;
    bool subscript = false;
    const skinbmp::Entry* entry = skinbmp::Find(litId);
    // An id without a picture or without a caption draws nothing, and the caller is not told.
    if (!entry || !CaptionOf(litId, &caption, &subscript))
        return;
    Draw(canvas, {x, y, x + entry->width, y + entry->height}, caption, subscript, pressed);
}
