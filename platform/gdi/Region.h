#pragma once

#include "platform/gdi/Rect.h"

#include <vector>

// An area made of non-overlapping rectangles: clip regions of device
// contexts, the visible area of a window, the dirty area of the screen.
class Region {
public:
    Region() = default;
    explicit Region(const CRect& r);

    bool IsEmpty() const { return m_rects.empty(); }
    const std::vector<CRect>& Rects() const { return m_rects; }
    // The smallest rectangle holding the whole region; empty for an empty region.
    CRect Bounds() const;
    bool Contains(CPoint p) const;
    bool Intersects(const CRect& r) const;
    // Number of pixels covered.
    long long Area() const;

    void Clear() { m_rects.clear(); }
    void Add(const CRect& r);       // union with a rectangle
    void Add(const Region& other);  // union with a region
    void Subtract(const CRect& r);
    void Subtract(const Region& other);
    void Intersect(const CRect& r);
    void Intersect(const Region& other);
    void Offset(std::int32_t dx, std::int32_t dy);

    // Same covered pixels, whatever the split into rectangles.
    bool SameArea(const Region& other) const;

private:
    std::vector<CRect> m_rects;
};
