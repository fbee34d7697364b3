#pragma once

#include "platform/ui/CButton.h"

// A push button, check box or radio button of a titled dialog. A stylus press goes straight to the
// control's own procedure, so that the framework's tap-and-hold
// recognition never delays or swallows it.
class CDlgButton : public CButton {
public:
    void OnLButtonDown(UINT flags, CPoint point);

    DECLARE_DYNAMIC(CDlgButton)

protected:
    DECLARE_MESSAGE_MAP()
};
