/*
 * Keeps an area as a list of disjoint, non-empty rectangles and does set operations on it.
 * SubtractInto is the core: Add uses it to trim the new rectangle against those already held, and
 * Subtract to cut holes into them. Area relies on the list being disjoint, and SameArea on an
 * empty list meaning no pixels.
 */
#include "platform/gdi/Region.h"

namespace {

// Appends the parts of a that lie outside b (at most four rectangles).
void SubtractInto(const CRect& a, const CRect& b, std::vector<CRect>& out)
{
    CRect overlap;
    if (!overlap.IntersectRect(a, b)) {
        out.push_back(a);
        return;
    }
    // The strips above and below take a's full width, those left and right only the overlap's
    // rows, so no pixel lands in two pieces. Cutting (2, 3, 6, 7) from (0, 0, 10, 10) gives areas
    // 30, 30, 8 and 16, which is 100 - 16.
    if (a.top < overlap.top)
        out.push_back({a.left, a.top, a.right, overlap.top});
    if (overlap.bottom < a.bottom)
        out.push_back({a.left, overlap.bottom, a.right, a.bottom});
    if (a.left < overlap.left)
        out.push_back({a.left, overlap.top, overlap.left, overlap.bottom});
    if (overlap.right < a.right)
        out.push_back({overlap.right, overlap.top, a.right, overlap.bottom});
}

}  // namespace

Region::Region(const CRect& r)
{
    if (!r.IsRectEmpty())
        m_rects.push_back(r);
}

CRect Region::Bounds() const
{
    CRect b;
    for (const CRect& r : m_rects)
        b.UnionRect(b, r);
    return b;
}

bool Region::Contains(CPoint p) const
{
    for (const CRect& r : m_rects)
        if (r.PtInRect(p))
            return true;
    return false;
}

bool Region::Intersects(const CRect& r) const
{
    CRect o;
    for (const CRect& q : m_rects)
        if (o.IntersectRect(q, r))
            return true;
    return false;
}

long long Region::Area() const
{
    long long a = 0;
    // Widened before multiplying, so the product is computed in 64 bits.
    for (const CRect& r : m_rects)
        a += static_cast<long long>(r.Width()) * r.Height();
    return a;
}

void Region::Add(const CRect& r)
{
    if (r.IsRectEmpty())
        return;
    // Keep the rectangles disjoint: add only the parts not yet covered.
    std::vector<CRect> pieces{r};
    // Each held rectangle cuts the remaining pieces further; if none remain, r was already covered
    // and the region stays unchanged.
    for (const CRect& existing : m_rects) {
        std::vector<CRect> rest;
        for (const CRect& p : pieces)
            SubtractInto(p, existing, rest);
        pieces.swap(rest);
        if (pieces.empty())
            return;
    }
    m_rects.insert(m_rects.end(), pieces.begin(), pieces.end());
}

void Region::Add(const Region& other)
{
    for (const CRect& r : other.m_rects)
        Add(r);
}

void Region::Subtract(const CRect& r)
{
    if (r.IsRectEmpty())
        return;
    std::vector<CRect> out;
    out.reserve(m_rects.size() + 4);
    // Every rectangle is replaced by what is left of it, which may be nothing, itself or up to
    // four pieces.
    for (const CRect& q : m_rects)
        SubtractInto(q, r, out);
    m_rects.swap(out);
}

void Region::Subtract(const Region& other)
{
    for (const CRect& r : other.m_rects)
        Subtract(r);
}

void Region::Intersect(const CRect& r)
{
    std::vector<CRect> out;
    CRect o;
    for (const CRect& q : m_rects)
        if (o.IntersectRect(q, r))
            out.push_back(o);
    m_rects.swap(out);
}

void Region::Intersect(const Region& other)
{
    std::vector<CRect> out;
    CRect o;
    // Both lists are disjoint, so the pairwise overlaps are disjoint too and need no trimming.
    for (const CRect& a : m_rects)
        for (const CRect& b : other.m_rects)
            if (o.IntersectRect(a, b))
                out.push_back(o);
    m_rects.swap(out);
}

void Region::Offset(std::int32_t dx, std::int32_t dy)
{
    for (CRect& r : m_rects)
        r.OffsetRect(dx, dy);
}

bool Region::SameArea(const Region& other) const
{
    // The areas match when neither region has pixels outside the other. Copies are cut, so both
    // operands stay as they are.
    Region a = *this;
    a.Subtract(other);
    Region b = other;
    b.Subtract(*this);
    return a.IsEmpty() && b.IsEmpty();
}
