#pragma once

#include "platform/ui/CSpinButtonCtrl.h"

// An up-down (spin) control of a titled dialog. A stylus press goes straight to the
// control's own procedure, so that the framework's tap-and-hold
// recognition never delays or swallows it.
class CDlgSpinButton : public CSpinButtonCtrl {
public:
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_DYNAMIC(CDlgSpinButton)

protected:
    DECLARE_MESSAGE_MAP()
};
