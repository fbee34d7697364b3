#pragma once

#include "platform/ui/CWnd.h"

// A single-line edit control of the framework ("EDIT").
class CEdit : public CWnd {
public:
    // The window-class form of CWnd stays callable beside this one.
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void LimitText(int max = 0);

    DECLARE_DYNAMIC(CEdit)
};
