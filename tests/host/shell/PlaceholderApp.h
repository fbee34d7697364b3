#pragma once

#include "platform/afx/CWinApp.h"

// What tvk7 runs until the meter itself is built in: the meter's frame with
// its menu bar from menu 128, a view that counts 200 ms ticks, and the
// dialogs of the resources (About, Job / Area, Select Input) and the
// save-file dialog behind the menu items.
namespace placeholder {

class App : public CWinApp {
public:
    BOOL InitInstance() override;
    void OnAbout();

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace placeholder
