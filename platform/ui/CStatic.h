#pragma once

#include "platform/ui/CWnd.h"

// A static text control of the framework ("STATIC").
class CStatic : public CWnd {
public:
    // The window-class form of CWnd stays callable beside this one.
    using CWnd::Create;
    BOOL Create(const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0xFFFF);

    DECLARE_DYNAMIC(CStatic)
};
