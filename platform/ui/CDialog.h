#pragma once

#include "platform/gdi/Font.h"
#include "platform/ui/CWnd.h"

#include <memory>

class CDataExchange;
struct DialogTemplate;

// A dialog made from a dialog template of the resources: it fills the
// shell's client area (its caption shows in the title bar), its controls
// are placed by converting dialog units with the template font's base
// units, and it handles the dialog keys: Tab and Shift+Tab walk the tab
// stops, the arrows move within a group of radio buttons, Enter presses the
// default button and Escape cancels.
class CDialog : public CWnd {
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog in a nested loop; the result of EndDialog, or -1 when
    // the template is missing or the window cannot be made.
    virtual INT_PTR DoModal();
    // The window-class form of CWnd stays callable beside this one.
    using CWnd::Create;
    // A modeless dialog.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    void NextDlgCtrl();
    void PrevDlgCtrl();
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;

    BOOL PreTranslateMessage(MSG* msg) override;
    // Handles the dialog keys of a message meant for this dialog.
    BOOL IsDialogMessage(MSG* msg);

    // Dialog units to pixels with this dialog's font.
    CRect MapDialogRect(const CRect& dialogUnits) const;
    CSize BaseUnits() const { return m_baseUnits; }

    LRESULT OnInitDialogMessage(WPARAM, LPARAM);
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
    void OnClose();

    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_DYNAMIC(CDialog)

protected:
    DECLARE_MESSAGE_MAP()

protected:
    // Runs the dialog from a template given in code.
    INT_PTR DoModalWith(const DialogTemplate& t);

private:
    bool CreateFromTemplate(const DialogTemplate& t, CWnd* owner, bool visible);

    CFont m_font;
    CSize m_baseUnits{4, 8};
    bool m_modal = false;
};
