/*
 * Maps WM_LBUTTONDOWN to a handler that repacks the point and calls DefWindowProc.
 */
#include "skin/CDlgButton.h"

IMPLEMENT_DYNAMIC(CDlgButton, CButton)

BEGIN_MESSAGE_MAP(CDlgButton, CButton)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CDlgButton::OnLButtonDown(UINT flags, CPoint point) { DefWindowProc(WM_LBUTTONDOWN, flags, PointToLParam(point)); }
