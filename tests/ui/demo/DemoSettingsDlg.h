#pragma once

#include "DemoResources.h"

#include "platform/ui/CDialog.h"

#include <string>

namespace demo {

// The settings dialog: edits raise the input panel while they have the focus.
class SettingsDlg : public CDialog {
public:
    explicit SettingsDlg(CWnd* parent) : CDialog(kSettingsDlg, parent) {}
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnApply() { applied++; }

    std::string name, place;
    int mode = 0, count = 0, applied = 0;

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace demo
