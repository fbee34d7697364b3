#include "platform/ui/CWnd.h"

#include "platform/ui/WindowApi.h"

#include <algorithm>
#include <cstdlib>

void CWnd::SetDlgItemText(int id, std::string_view text) { ::SetWindowText(::GetDlgItem(m_hWnd, id), text); }

int CWnd::GetDlgItemText(int id, std::string& text) const
{
    text = ::GetWindowText(::GetDlgItem(m_hWnd, id));
    return int(text.size());
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned)
{
    SetDlgItemText(id, isSigned ? std::to_string(int(value)) : std::to_string(value));
}

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    std::string text = ::GetWindowText(::GetDlgItem(m_hWnd, id));
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    bool ok = !text.empty() && end && *end == '\0' && (isSigned || v >= 0);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? UINT(v) : 0;
}

void CWnd::CheckDlgButton(int id, UINT check) { ::SendMessage(::GetDlgItem(m_hWnd, id), BM_SETCHECK, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return UINT(::SendMessage(::GetDlgItem(m_hWnd, id), BM_GETCHECK)); }

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id) {
        if (HWND h = ::GetDlgItem(m_hWnd, id))
            ::SendMessage(h, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    }
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const
{
    for (int id = firstId; id <= lastId; ++id) {
        if (IsDlgButtonChecked(id) == BST_CHECKED)
            return id;
    }
    return 0;
}

namespace {

bool TabStop(WindowRecord* c) { return (c->style & WS_TABSTOP) && c->Visible() && c->Enabled(); }

}  // namespace

CWnd* CWnd::GetNextDlgTabItem(CWnd* control, BOOL previous) const
{
    WindowRecord* w = Record();
    if (!w || w->children.empty())
        return nullptr;
    const auto& kids = w->children;
    std::ptrdiff_t n = std::ptrdiff_t(kids.size());
    std::ptrdiff_t start = -1;
    if (control) {
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            if (kids[std::size_t(i)]->handle == control->m_hWnd)
                start = i;
        }
    }
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (std::ptrdiff_t k = 1; k <= n; ++k) {
        std::ptrdiff_t i = previous ? (start - k + n * 2) % n : (start + k) % n;
        WindowRecord* c = kids[std::size_t(i)];
        if (TabStop(c))
            return FromHandle(c->handle);
    }
    return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* control, BOOL previous) const
{
    WindowRecord* w = Record();
    if (!w || !control)
        return nullptr;
    WindowRecord* item = WindowManager::Get().Find(control->m_hWnd);
    if (!item || item->parent != w)
        return nullptr;
    const std::vector<WindowRecord*> group = WindowManager::DialogGroup(item);
    const auto n = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t pos = std::find(group.begin(), group.end(), item) - group.begin();
    for (std::ptrdiff_t k = 1; k <= n; ++k) {
        std::ptrdiff_t i = previous ? (pos - k + n * 2) % n : (pos + k) % n;
        WindowRecord* c = group[std::size_t(i)];
        if (c->Visible() && c->Enabled())
            return FromHandle(c->handle);
    }
    return nullptr;
}
