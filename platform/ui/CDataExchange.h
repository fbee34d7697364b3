#pragma once

#include "platform/ui/UiTypes.h"

#include <string>

class CWnd;

// One pass of dialog data exchange: controls to members when saving,
// members to controls otherwise. A failed field has told the user and
// stops the pass (Fail), leaving the focus on the field.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The control's handle; fails the pass when the dialog has no such control.
    HWND PrepareCtrl(int id);
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_lastControl = nullptr;
};

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct DataExchangeFailure {};

void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
// The index of the checked button in the group that starts at id; -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& index);
void DDX_Check(CDataExchange* dx, int id, int& value);
// Attaches a framework object to the control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
