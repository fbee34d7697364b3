/*
 * Carries the settings between the controls and the public fields through DoDataExchange, which
 * serves both directions. The caller fills the fields before DoModal and reads them back after OK.
 */
#include "DemoSettingsDlg.h"

#include "platform/ui/CDataExchange.h"
#include "platform/ui/CSpinButtonCtrl.h"
#include "platform/ui/ShellApi.h"

namespace demo {

BEGIN_MESSAGE_MAP(SettingsDlg, CDialog)
    ON_BN_CLICKED(kApply, &SettingsDlg::OnApply)
END_MESSAGE_MAP()

BOOL SettingsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kSpin));
    // The range is set before the position, so count is placed within 0 to 9.
    spin->SetRange32(0, 9);
    spin->SetPos32(count);
    return TRUE;
}

void SettingsDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, kName, name);
    DDX_Text(dx, kPlace, place);
    // mode is the zero-based place of the checked button in its group, so 1 means Fast.
    DDX_Radio(dx, kModeFirst, mode);
    DDX_Text(dx, kCount, count);
}

BOOL SettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Editable fields bring the input panel up while they have the focus.
    if (lParam && CWnd::FromHandle(reinterpret_cast<HWND>(lParam))->GetClassName() == "EDIT") {
        if (HIWORD(wParam) == EN_SETFOCUS)
            SHSipPreference(m_hWnd, SIP_UP);
        if (HIWORD(wParam) == EN_KILLFOCUS)
            SHSipPreference(m_hWnd, SIP_DOWN);
    }
    // Focus notices are passed on too, so the message map still gets each command.
    return CDialog::OnCommand(wParam, lParam);
}

}  // namespace demo
