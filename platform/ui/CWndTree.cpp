#include "platform/ui/CWnd.h"

#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowClass.h"

#include <algorithm>

namespace {
WindowManager& WM() { return WindowManager::Get(); }
}  // namespace

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::GetOwner() const
{
    WindowRecord* w = Record();
    return w && w->owner ? FromHandle(w->owner->handle) : GetParent();
}

CWnd* CWnd::GetTopLevelParent() const
{
    WindowRecord* w = Record();
    if (!w)
        return nullptr;
    while (w->IsChild() && w->parent && w->parent != WM().Root())
        w = w->parent;
    return FromHandle(w->handle);
}

CWnd* CWnd::GetWindow(UINT cmd) const
{
    WindowRecord* w = Record();
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : FromHandle(w->children.front()->handle);
    if (cmd == GW_OWNER)
        return w->owner ? FromHandle(w->owner->handle) : nullptr;
    if (!w->parent)
        return nullptr;
    const auto& sib = w->parent->children;
    auto it = std::find(sib.begin(), sib.end(), w);
    switch (cmd) {
    case GW_HWNDFIRST:
        return FromHandle(sib.front()->handle);
    case GW_HWNDLAST:
        return FromHandle(sib.back()->handle);
    case GW_HWNDNEXT:
        return (it + 1) < sib.end() ? FromHandle((*(it + 1))->handle) : nullptr;
    case GW_HWNDPREV:
        return it > sib.begin() ? FromHandle((*(it - 1))->handle) : nullptr;
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

int CWnd::SetDlgCtrlID(int id)
{
    WindowRecord* w = Record();
    if (!w)
        return 0;
    int old = w->id;
    w->id = id;
    return old;
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    if (!wnd)
        return FALSE;
    for (WindowRecord* x = WM().Find(wnd->m_hWnd); x && x->IsChild(); x = x->parent) {
        if (x->parent && x->parent->handle == m_hWnd)
            return TRUE;
    }
    return FALSE;
}

std::string CWnd::GetClassName() const
{
    WindowRecord* w = Record();
    return w && w->cls ? w->cls->name : std::string();
}
