#pragma once

#include "platform/ui/CStatic.h"

// A static text of a titled dialog. A stylus press goes straight to the
// control's own procedure, so that the framework's tap-and-hold
// recognition never delays or swallows it.
class CDlgStatic : public CStatic {
public:
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_DYNAMIC(CDlgStatic)

protected:
    DECLARE_MESSAGE_MAP()
};
