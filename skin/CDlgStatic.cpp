/*
 * Sends a press on the text to DefWindowProc, bypassing the inherited CStatic handler.
 */
#include "skin/CDlgStatic.h"

IMPLEMENT_DYNAMIC(CDlgStatic, CStatic)

BEGIN_MESSAGE_MAP(CDlgStatic, CStatic)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CDlgStatic::OnLButtonDown(UINT flags, CPoint point) { DefWindowProc(WM_LBUTTONDOWN, flags, PointToLParam(point)); }
