#pragma once

#include "platform/ui/CDialog.h"

// "About ceTVK": template 100 on a portrait screen, 200 (the same controls
// side by side) on a wide one; a resize lays the controls out again.
class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    void OnSize(UINT type, int cx, int cy);

protected:
    DECLARE_MESSAGE_MAP()
};
