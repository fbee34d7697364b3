#pragma once

#include "platform/ui/CEdit.h"

// An edit field of a titled dialog. A stylus press goes straight to the
// control's own procedure, so that the framework's tap-and-hold
// recognition never delays or swallows it.
class CDlgEdit : public CEdit {
public:
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_DYNAMIC(CDlgEdit)

protected:
    DECLARE_MESSAGE_MAP()
};
