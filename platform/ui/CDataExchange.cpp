/*
 * Moves values between dialog controls and variables, in the direction set by m_bSaveAndValidate.
 * The DDX functions find their control through PrepareCtrl, which also records it, so that Fail
 * can put the focus back on the field that was refused. Fail throws, so a variable is assigned
 * only after its text has passed the checks, and the fields after a bad one are not reached.
 */
#include "platform/ui/CDataExchange.h"

#include "platform/ui/CWnd.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WindowApi.h"
#include "platform/ui/WindowManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

HWND CDataExchange::PrepareCtrl(int id)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!h)
        Fail();
    m_lastControl = h;
    return h;
}

void CDataExchange::Fail()
{
    if (m_lastControl && m_bSaveAndValidate)
        ::SetFocus(m_lastControl);
    throw DataExchangeFailure{};
}

void DDX_Text(CDataExchange* dx, int id, std::string& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = ::GetWindowText(h);
    else
        ::SetWindowText(h, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowText(h, std::to_string(value));
        return;
    }
    std::string text = ::GetWindowText(h);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    // An empty text needs its own test, because strtol then stops at the terminator just as after
    // a full number. "12a" leaves end at "a" and is refused; the explicit bounds matter where long
    // is wider than int.
    if (text.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) {
        ::MessageBox(dx->m_pDlgWnd->m_hWnd, "Enter an integer.", "", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = int(v);
}

void DDX_Text(CDataExchange* dx, int id, double& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", value);
        ::SetWindowText(h, buf);
        return;
    }
    std::string text = ::GetWindowText(h);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno == ERANGE) {
        ::MessageBox(dx->m_pDlgWnd->m_hWnd, "Enter a number.", "", MB_OK | MB_ICONEXCLAMATION);
        dx->Fail();
    }
    value = v;
}

// Walks the siblings from the first button up to the next one with WS_GROUP. Other controls in
// between are skipped without being counted: with the second of three radio buttons checked,
// saving gives 1, and loading -1 clears all three.
void DDX_Radio(CDataExchange* dx, int id, int& index)
{
    HWND first = dx->PrepareCtrl(id);
    WindowRecord* w = WindowManager::Get().Find(first);
    const auto& kids = w->parent->children;
    auto it = std::find(kids.begin(), kids.end(), w);
    if (dx->m_bSaveAndValidate)
        index = -1;
    int i = 0;
    for (auto start = it; it != kids.end(); ++it) {
        if (it != start && ((*it)->style & WS_GROUP))
            break;
        DWORD kind = (*it)->style & BS_TYPEMASK;
        if (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON)
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessage((*it)->handle, BM_GETCHECK) == BST_CHECKED)
                index = i;
        } else {
            ::SendMessage((*it)->handle, BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED);
        }
        ++i;
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessage(h, BM_GETCHECK));
    else
        ::SendMessage(h, BM_SETCHECK, WPARAM(value));
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // Data exchange runs again on each load and save, so an object that already has its window is
    // left alone.
    if (control.m_hWnd)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(h))
        dx->Fail();
}
