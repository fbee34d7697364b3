/*
 * Keeps the state of a device context: its target surface, selected objects, colours, origin and
 * clip. A context becomes usable through CreateCompatibleDC or AttachSurface, both of which start
 * from Reset. Selecting a pen, brush or font needs a target, and selecting a bitmap needs a memory
 * context. Later changes to the target, visible region or own clip end in UpdateClip, which
 * rebuilds the one region the visibility queries read.
 */
#include "platform/gdi/DC.h"

#include "platform/gdi/FontFace.h"
#include "platform/gdi/ScreenMetrics.h"
#include "platform/gdi/Surface.h"

namespace {

CPen& StockPen()
{
    static CPen pen(PS_SOLID, 0, RGB(0, 0, 0));
    return pen;
}

CBrush& StockBrush()
{
    static CBrush brush(RGB(255, 255, 255));
    return brush;
}

CFont& StockFont()
{
    static CFont font = [] {
        CFont f;
        f.CreateStockObject(SYSTEM_FONT);
        return f;
    }();
    return font;
}

int RegionKind(const Region& r)
{
    if (r.IsEmpty())
        return NULLREGION;
    return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

CDC::CDC() { Reset(); }

CDC::~CDC() = default;

void CDC::Reset()
{
    m_target.reset();
    m_memory = false;
    m_defaultBitmap.DeleteObject();
    m_bitmap = nullptr;
    m_origin = {};
    m_visible.Clear();
    m_hasOwnClip = false;
    m_ownClip.Clear();
    m_clip.Clear();
    m_pen = &StockPen();
    m_penStyle = PS_SOLID;
    m_penWidth = 0;
    m_penColor = RGB(0, 0, 0);
    m_brush = &StockBrush();
    m_brushHollow = false;
    m_brushColor = RGB(255, 255, 255);
    m_font = nullptr;  // the stock font, realised on first use
    m_face.reset();
    m_textColor = RGB(0, 0, 0);
    m_bkColor = RGB(255, 255, 255);
    m_bkMode = OPAQUE;
    m_position = {};
    m_dashPhase = 0;
}

bool CDC::CreateCompatibleDC(CDC*)
{
    Reset();
    if (!m_defaultBitmap.CreateBitmap(1, 1))
        return false;
    m_memory = true;
    m_bitmap = &m_defaultBitmap;
    m_target = m_defaultBitmap.GetSurface();
    m_visible = Region(m_target->Bounds());
    UpdateClip();
    return true;
}

bool CDC::DeleteDC()
{
    const bool was = m_target != nullptr;
    Reset();
    return was;
}

bool CDC::AttachSurface(std::shared_ptr<Surface> target, CPoint origin, const Region& visible)
{
    Reset();
    if (!target)
        return false;
    m_target = std::move(target);
    m_origin = origin;
    SetVisibleRegion(visible);
    return true;
}

void CDC::SetVisibleRegion(const Region& visible)
{
    m_visible = visible;
    UpdateClip();
}

void CDC::UpdateClip()
{
    // Rebuilt from scratch, so a clip that grows again gets its area back. A visible region of
    // (0,0)-(100,100) on an 80 x 80 surface with an own clip of (50,50)-(200,200) gives
    // (50,50)-(80,80).
    m_clip = m_visible;
    if (!m_target) {
        m_clip.Clear();
        return;
    }
    m_clip.Intersect(m_target->Bounds());
    if (m_hasOwnClip)
        m_clip.Intersect(m_ownClip);
}

CPen* CDC::SelectObject(CPen* pen)
{
    if (!m_target || !pen || !pen->GetSafeHandle())
        return nullptr;
    CPen* previous = m_pen;
    m_pen = pen;
    // Copied, so later changes to the pen object do not reach this context until it is selected
    // again.
    m_penStyle = pen->Style();
    m_penWidth = pen->Width();
    m_penColor = pen->Color();
    m_dashPhase = 0;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!m_target || !brush || !brush->GetSafeHandle())
        return nullptr;
    CBrush* previous = m_brush;
    m_brush = brush;
    m_brushHollow = brush->IsHollow();
    m_brushColor = brush->Color();
    return previous;
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!m_target || !font || !font->GetSafeHandle())
        return nullptr;
    // m_font stays null until a font is selected, so the stock font is returned for the caller to
    // select back later.
    CFont* previous = m_font ? m_font : &StockFont();
    m_font = font;
    m_face = font->Face();
    return previous;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    if (!m_memory || !bitmap || !bitmap->GetSurface())
        return nullptr;
    CBitmap* previous = m_bitmap;
    m_bitmap = bitmap;
    m_target = bitmap->GetSurface();
    // The visible region follows the new bitmap's size, while an own clip set earlier stays in
    // force.
    m_visible = Region(m_target->Bounds());
    UpdateClip();
    return previous;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    const COLORREF previous = m_textColor;
    // Keeps the low 24 bits only: 0xFF102030 is stored as 0x00102030.
    m_textColor = color & 0x00FFFFFF;
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    const COLORREF previous = m_bkColor;
    m_bkColor = color & 0x00FFFFFF;
    return previous;
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    const int previous = m_bkMode;
    m_bkMode = mode;
    return previous;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint previous = m_origin;
    // An own clip already set does not move with the origin, being held in surface coordinates.
    m_origin = {x, y};
    return previous;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy) { return SetViewportOrg(m_origin.x + dx, m_origin.y + dy); }

CRect CDC::ToDevice(const CRect& r) const
{
    CRect d = r;
    d.OffsetRect(m_origin);
    return d;
}

int CDC::SelectClipRgn(const Region* region)
{
    if (!m_target)
        return RGN_ERROR;
    // A null region removes the own clip, but an empty one is kept as a clip that lets nothing
    // through.
    m_hasOwnClip = region != nullptr;
    m_ownClip.Clear();
    if (region) {
        m_ownClip = *region;
        // With the origin at (10,20), a region (0,0)-(5,5) is stored as (10,20)-(15,25).
        m_ownClip.Offset(m_origin.x, m_origin.y);
    }
    UpdateClip();
    return RegionKind(m_clip);
}

int CDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    if (!m_target)
        return RGN_ERROR;
    const CRect r = ToDevice({left, top, right, bottom});
    // Without an own clip m_ownClip is empty, and intersecting with that would hide everything, so
    // the rectangle itself becomes the clip.
    if (m_hasOwnClip)
        m_ownClip.Intersect(r);
    else
        m_ownClip = Region(r);
    m_hasOwnClip = true;
    UpdateClip();
    return RegionKind(m_clip);
}

int CDC::ExcludeClipRect(int left, int top, int right, int bottom)
{
    if (!m_target)
        return RGN_ERROR;
    // Subtracting needs something to start from, so the whole surface serves as the first own
    // clip.
    if (!m_hasOwnClip)
        m_ownClip = Region(m_target->Bounds());
    m_ownClip.Subtract(ToDevice({left, top, right, bottom}));
    m_hasOwnClip = true;
    UpdateClip();
    return RegionKind(m_clip);
}

int CDC::GetClipBox(CRect* rect) const
{
    if (!m_target || !rect)
        return RGN_ERROR;
    *rect = m_clip.Bounds();
    if (!rect->IsRectEmpty())
        rect->OffsetRect(-m_origin.x, -m_origin.y);
    return RegionKind(m_clip);
}

// A context without a target has an empty clip, so this answers false.
bool CDC::PtVisible(int x, int y) const { return m_clip.Contains({x + m_origin.x, y + m_origin.y}); }

bool CDC::RectVisible(const CRect& rect) const { return m_clip.Intersects(ToDevice(rect)); }

// Falls back to the stock font until a selected font supplies a face.
const std::shared_ptr<FontFace>& CDC::SelectedFace() const { return m_face ? m_face : StockFont().Face(); }

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return screen::kDpi;
    case HORZRES:
        return screen::kWidth;
    case VERTRES:
        return screen::kHeight;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}
