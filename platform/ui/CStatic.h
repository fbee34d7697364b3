#pragma once

#include "platform/ui/CWnd.h"

// A static text control of the framework ("STATIC").
class CStatic : public CWnd {
public:
    BOOL Create(const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id = 0xFFFF);

    DECLARE_DYNAMIC(CStatic)
};
