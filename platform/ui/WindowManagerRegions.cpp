/*
 * Works out where windows lie on the screen, how much of each can be seen, which one is under a
 * point and what still has to be painted. Nothing is cached: positions are summed up through the
 * parents, and the front-first order of the children decides who covers whom. Invalidate and
 * InvalidateScreenArea gather areas in the records' update regions, and FindWindowToPaint then
 * looks for a record whose update region can be seen.
 */
#include "platform/ui/WindowManager.h"

#include "platform/ui/UiMessageQueue.h"

// Clips to the ancestors only; unlike VisibleRegion, it ignores windows lying in front.
Region WindowManager::CoveredArea(const WindowRecord* w) const
{
    Region area;
    if (ReallyVisible(w)) {
        area = Region(ScreenRect(w));
        for (const WindowRecord* a = w->parent; a && a != m_root.get(); a = a->parent)
            area.Intersect(ScreenRect(a));
    }
    return area;
}

CRect WindowManager::ScreenRect(const WindowRecord* w) const
{
    // Each rect is relative to its parent, so a child at (10, 20) in a top-level window at (100,
    // 50) starts at (110, 70).
    CRect r = w->rect;
    for (const WindowRecord* p = w->parent; p && p != m_root.get(); p = p->parent) {
        r.OffsetRect(p->rect.left, p->rect.top);
    }
    return r;
}

CPoint WindowManager::ClientOrigin(const WindowRecord* w) const { return ScreenRect(w).TopLeft(); }

bool WindowManager::ReallyVisible(const WindowRecord* w) const
{
    for (const WindowRecord* x = w; x; x = x->parent) {
        if (!x->Visible())
            return false;
        if (x == m_root.get())
            return true;
    }
    return false;  // not linked to the screen
}

bool WindowManager::ReallyEnabled(const WindowRecord* w) const
{
    for (const WindowRecord* x = w; x && x != m_root.get(); x = x->parent) {
        if (!x->Enabled())
            return false;
        // A disabled parent blocks its child windows, but the climb ends at the first window that
        // is not a child.
        if (!x->IsChild())
            break;
    }
    return true;
}

Region WindowManager::VisibleRegion(const WindowRecord* w) const
{
    if (!ReallyVisible(w))
        return {};
    Region r(ScreenRect(w));
    for (const WindowRecord* a = w; a->parent; a = a->parent) {
        const WindowRecord* p = a->parent;
        if (p != m_root.get())
            r.Intersect(ScreenRect(p));
        // Children are listed front first, so only the siblings met before a lie over it.
        // Repeating this at each level also removes whatever covers an ancestor.
        for (const WindowRecord* s : p->children) {
            if (s == a)
                break;
            if (s->Visible())
                r.Subtract(ScreenRect(s));
        }
        if (r.IsEmpty())
            return r;
    }
    for (const WindowRecord* c : w->children) {
        if (c->Visible())
            r.Subtract(ScreenRect(c));
    }
    return r;
}

WindowRecord* WindowManager::HitTestIn(WindowRecord* w, CPoint p) const
{
    // The first match is the topmost one; siblings behind it are not tried, even if the search
    // inside it finds no deeper child.
    for (WindowRecord* c : w->children) {
        if (c->Visible() && ScreenRect(c).PtInRect(p))
            return HitTestIn(c, p);
    }
    return w;
}

WindowRecord* WindowManager::HitTest(CPoint p) const
{
    WindowRecord* w = HitTestIn(m_root.get(), p);
    return w == m_root.get() ? nullptr : w;
}

void WindowManager::Invalidate(WindowRecord* w, const CRect* clientRect, bool erase)
{
    CRect r = w->ClientRect();
    if (clientRect)
        r = r & *clientRect;
    if (r.IsRectEmpty())
        return;
    w->update.Add(r);
    if (erase)
        w->erase = true;
}

void WindowManager::Validate(WindowRecord* w, const CRect* clientRect)
{
    if (!clientRect) {
        w->update.Clear();
        w->erase = false;
        return;
    }
    w->update.Subtract(*clientRect);
    if (w->update.IsEmpty())
        w->erase = false;
}

void WindowManager::AddAreaRecursive(WindowRecord* w, const Region& area)
{
    if (!w->Visible())
        return;
    Region mine = VisibleRegion(w);
    mine.Intersect(area);
    if (!mine.IsEmpty()) {
        CPoint o = ClientOrigin(w);
        // The visible region is in screen coordinates, while update is kept in client coordinates.
        mine.Offset(-o.x, -o.y);
        w->update.Add(mine);
        w->erase = true;
    }
    // Done even when w itself gained nothing: a window wholly covered by its children has an empty
    // visible region, yet the children may need painting.
    for (WindowRecord* c : w->children)
        AddAreaRecursive(c, area);
}

void WindowManager::InvalidateScreenArea(const Region& area) { AddAreaRecursive(m_root.get(), area); }

WindowRecord* WindowManager::PaintableIn(WindowRecord* w, const UiMessageQueue* queue) const
{
    if (!w->Visible())
        return nullptr;
    // A record without a queue matches any queue. The children are searched even when w belongs to
    // another queue.
    if (!w->update.IsEmpty() && (!w->queue || w->queue.get() == queue)) {
        Region vis = VisibleRegion(w);
        CPoint o = ClientOrigin(w);
        vis.Offset(-o.x, -o.y);
        vis.Intersect(w->update);
        if (!vis.IsEmpty())
            return w;
        // Nothing of it can be seen: the area comes back when it is uncovered.
        w->update.Clear();
        w->erase = false;
    }
    for (WindowRecord* c : w->children) {
        if (WindowRecord* p = PaintableIn(c, queue))
            return p;
    }
    return nullptr;
}

WindowRecord* WindowManager::FindWindowToPaint(const UiMessageQueue* queue) const
{
    return PaintableIn(m_root.get(), queue);
}
