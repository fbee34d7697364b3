#pragma once

#include "platform/ui/CWnd.h"

#define UPDOWN_CLASS "msctls_updown32"

// The up-down (spin) control of the common controls.
class CSpinButtonCtrl : public CWnd {
public:
    // The window-class form of CWnd stays callable beside this one.
    using CWnd::Create;
    BOOL Create(DWORD style, const CRect& rect, CWnd* parent, UINT id);
    // Takes shorts, so bounds outside -32768 to 32767 need SetRange32.
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int pos) { return SetPos32(pos); }
    int SetPos32(int pos);
    int GetPos() const { return GetPos32(); }
    int GetPos32(BOOL* error = nullptr) const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;

    DECLARE_DYNAMIC(CSpinButtonCtrl)
};
