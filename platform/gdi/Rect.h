/*
 * Does integer arithmetic on half-open rectangles, usable in constant expressions. Edges are
 * stored as given, without swapping reversed ones, so code that may meet such input tests
 * IsRectEmpty. IntersectRect and UnionRect turn empty results into all zeros, and the & and |
 * operators are built on them.
 */
#pragma once

#include "platform/gdi/Point.h"
#include "platform/gdi/Size.h"

#include <algorithm>
#include <cstdint>

// A rectangle (left, top, right, bottom); a point is inside when
// left <= x < right and top <= y < bottom. Empty when either side is <= 0.
class CRect {
public:
    constexpr CRect() = default;
    constexpr CRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
        : left(l), top(t), right(r), bottom(b)
    {
    }
    constexpr CRect(CPoint topLeft, CSize size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy)
    {
    }

    // No +1 is needed because right is excluded: 2 to 5 covers columns 2, 3 and 4, so the width is
    // 3. Reversed edges give a negative width.
    constexpr std::int32_t Width() const { return right - left; }
    constexpr std::int32_t Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Division truncates towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }

    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Stricter than empty: (5, 5, 5, 5) is empty but not null.
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    constexpr void SetRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    constexpr void OffsetRect(std::int32_t dx, std::int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void OffsetRect(CPoint d) { OffsetRect(d.x, d.y); }
    // Moves both opposite edges, so the width grows by twice dx: 10 to 20 with dx 2 becomes 8 to
    // 22.
    constexpr void InflateRect(std::int32_t dx, std::int32_t dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    constexpr void DeflateRect(std::int32_t dx, std::int32_t dy) { InflateRect(-dx, -dy); }

    // Both set *this and return false (leaving it empty) when the result is empty.
    constexpr bool IntersectRect(const CRect& a, const CRect& b)
    {
        *this = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
        // Inputs that do not overlap give reversed edges: 0 to 10 with 20 to 30 yields left 20,
        // right 10.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    constexpr bool UnionRect(const CRect& a, const CRect& b)
    {
        // Empty inputs are skipped, otherwise an all-zero rectangle would stretch the result to
        // the origin. This lets callers start from a default CRect and accumulate into it, passing
        // the same object as a and as target.
        if (a.IsRectEmpty())
            *this = b;
        else if (b.IsRectEmpty())
            *this = a;
        else
            *this = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom)};
        // Reached with an empty result only when both inputs were empty.
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    constexpr CRect operator&(const CRect& o) const
    {
        CRect r;
        r.IntersectRect(*this, o);
        return r;
    }
    constexpr CRect operator|(const CRect& o) const
    {
        CRect r;
        r.UnionRect(*this, o);
        return r;
    }
    constexpr bool operator==(const CRect&) const = default;

    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
