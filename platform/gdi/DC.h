#pragma once

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Color.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiConstants.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/TextMetric.h"

#include <cstdint>
#include <memory>
#include <string_view>

class FontFace;
class Surface;

// A device context: draws on a surface (a bitmap selected into a memory
// context, or the screen attached by the window system) through a clip
// region that every primitive honours. Coordinates are logical: device
// position = logical position + viewport origin.
//
// Clipping is the intersection of the visible region (set by the window
// system, in surface coordinates; the whole bitmap for a memory context) and
// the context's own clip region (SelectClipRgn and friends, stored in surface
// coordinates when set, as the framework does).
//
// A context that is not created ignores drawing calls and reports failure.
class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory context holding a 1 x 1 black bitmap until one is selected.
    // dc may be null (compatible with the screen).
    bool CreateCompatibleDC(CDC* dc);
    bool DeleteDC();
    const void* GetSafeHdc() const { return m_target ? this : nullptr; }

    // For the window system: paint onto target with the logical origin at
    // 'origin' of the surface, clipped to 'visible' (surface coordinates).
    bool AttachSurface(std::shared_ptr<Surface> target, CPoint origin, const Region& visible);
    void SetVisibleRegion(const Region& visible);
    const Region& GetVisibleRegion() const { return m_visible; }
    // The surface drawn on; null before the context is created.
    const std::shared_ptr<Surface>& GetTarget() const { return m_target; }

    // Each returns the previously selected object (a stock object at first),
    // or null when the context or the object is not valid.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // Memory contexts only.
    CBitmap* SelectObject(CBitmap* bitmap);
    CPen* GetCurrentPen() const { return m_pen; }
    CBrush* GetCurrentBrush() const { return m_brush; }
    CFont* GetCurrentFont() const { return m_font; }
    CBitmap* GetCurrentBitmap() const { return m_bitmap; }

    // Each returns the previous value. Defaults: black text on a white,
    // opaque background.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);  // TRANSPARENT or OPAQUE; 0 for anything else
    int GetBkMode() const { return m_bkMode; }

    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint p) { return SetViewportOrg(p.x, p.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const { return m_origin; }

    // Clipping, in logical coordinates. Each returns the kind of the
    // resulting clip area (NULLREGION, SIMPLEREGION, COMPLEXREGION) or
    // RGN_ERROR. SelectClipRgn(nullptr) removes the context's own clip.
    int SelectClipRgn(const Region* region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(const CRect& r) { return IntersectClipRect(r.left, r.top, r.right, r.bottom); }
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(const CRect& r) { return ExcludeClipRect(r.left, r.top, r.right, r.bottom); }
    int GetClipBox(CRect* rect) const;
    bool PtVisible(int x, int y) const;
    bool RectVisible(const CRect& rect) const;

    // Lines with the selected pen; LineTo leaves out its end point, which
    // becomes the current position.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(CPoint p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_position; }

    void FillSolidRect(const CRect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(const CRect* rect, CBrush* brush);
    void FillRect(const CRect& rect, CBrush* brush) { FillRect(&rect, brush); }
    // A one-pixel frame just inside rect, in the brush's colour.
    void FrameRect(const CRect* rect, CBrush* brush);
    void FrameRect(const CRect& rect, CBrush* brush) { FrameRect(&rect, brush); }
    // A one-pixel frame: top and left in topLeft, bottom and right in bottomRight.
    void Draw3dRect(const CRect& rect, COLORREF topLeft, COLORREF bottomRight);
    // Outline with the pen, inside filled with the brush.
    bool Rectangle(int left, int top, int right, int bottom);
    bool Rectangle(const CRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    void InvertRect(const CRect& rect);
    // Returns the colour set, or CLR_INVALID where the point is clipped.
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;

    // Copies w x h pixels from (xSrc, ySrc) of src to (x, y) with SRCCOPY or
    // SRCPAINT (bitwise OR of the pixel values), SRCAND, BLACKNESS,
    // WHITENESS (src may be null for the last two). Parts of the source
    // rectangle outside the source's surface leave the destination unchanged.
    bool BitBlt(int x, int y, int width, int height, CDC* src, int xSrc, int ySrc, std::uint32_t rop);

    // UTF-8 text in a rectangle with DT_* formats; returns the height of the
    // text drawn (0 on failure). DT_VCENTER and DT_BOTTOM place the whole
    // block of lines, with or without DT_SINGLELINE. With DT_CALCRECT nothing
    // is drawn and *rect gets the text's extent.
    int DrawText(std::string_view text, CRect* rect, unsigned format);
    int DrawText(std::string_view text, const CRect& rect, unsigned format);
    // Text with its top-left cell corner at (x, y). ETO_OPAQUE fills *rect
    // with the background colour first (text or no text); ETO_CLIPPED clips
    // the text to *rect. Without ETO_OPAQUE, the opaque background mode fills
    // the text's cells.
    bool ExtTextOut(int x, int y, unsigned options, const CRect* rect, std::string_view text);
    bool TextOut(int x, int y, std::string_view text) { return ExtTextOut(x, y, 0, nullptr, text); }
    CSize GetTextExtent(std::string_view text) const;
    bool GetTextMetrics(TEXTMETRIC* tm) const;

    // LOGPIXELSX, LOGPIXELSY (192), HORZRES, VERTRES (the screen's size),
    // BITSPIXEL (32), PLANES (1); 0 for anything else.
    int GetDeviceCaps(int index) const;

private:
    void Reset();
    void UpdateClip();
    bool Drawable() const { return m_target && !m_clip.IsEmpty(); }
    CRect ToDevice(const CRect& r) const;
    void PlotPenPoint(int x, int y);
    const std::shared_ptr<FontFace>& SelectedFace() const;
    void DrawLine(int x0, int y0, int x1, int y1);

    std::shared_ptr<Surface> m_target;
    bool m_memory = false;
    CBitmap m_defaultBitmap;
    CBitmap* m_bitmap = nullptr;

    CPoint m_origin;
    Region m_visible;  // surface coordinates
    bool m_hasOwnClip = false;
    Region m_ownClip;  // surface coordinates
    Region m_clip;     // what drawing honours: visible & own & surface

    CPen* m_pen = nullptr;
    int m_penStyle = PS_SOLID;
    int m_penWidth = 0;
    COLORREF m_penColor = 0;
    CBrush* m_brush = nullptr;
    bool m_brushHollow = false;
    COLORREF m_brushColor = 0;
    CFont* m_font = nullptr;
    std::shared_ptr<FontFace> m_face;  // kept so a deleted font still draws

    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0;
    int m_bkMode = 0;
    CPoint m_position;
    int m_dashPhase = 0;  // pixels of the pattern already used since MoveTo
};
