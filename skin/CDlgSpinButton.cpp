/*
 * Takes WM_LBUTTONDOWN from the message map and forwards it, point repacked as an LPARAM, to
 * DefWindowProc.
 */
#include "skin/CDlgSpinButton.h"

IMPLEMENT_DYNAMIC(CDlgSpinButton, CSpinButtonCtrl)

BEGIN_MESSAGE_MAP(CDlgSpinButton, CSpinButtonCtrl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CDlgSpinButton::OnLButtonDown(UINT flags, CPoint point)
{
    DefWindowProc(WM_LBUTTONDOWN, flags, PointToLParam(point));
}
