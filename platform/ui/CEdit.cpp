/*
 * Wraps the edit control's messages as methods on the attached window; the text and selection stay
 * in the control.
 */
#include "platform/ui/CEdit.h"

#include "platform/ui/StandardClasses.h"
#include "platform/ui/WindowApi.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(kEditClass, "", style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL) { ::SendMessage(m_hWnd, EM_SETSEL, WPARAM(std::intptr_t(start)), end); }

void CEdit::GetSel(int& start, int& end) const
{
    // The reply packs both ends into 16 bits each: 0x00050002 means start 2 and end 5.
    auto v = std::uintptr_t(::SendMessage(m_hWnd, EM_GETSEL));
    start = LOWORD(v);
    end = HIWORD(v);
}

BOOL CEdit::SetReadOnly(BOOL readOnly) { return BOOL(::SendMessage(m_hWnd, EM_SETREADONLY, WPARAM(readOnly))); }

void CEdit::LimitText(int max) { ::SendMessage(m_hWnd, EM_LIMITTEXT, WPARAM(max)); }
