/*
 * Hands a press in the field to DefWindowProc instead of the inherited CEdit handler.
 */
#include "skin/CDlgEdit.h"

IMPLEMENT_DYNAMIC(CDlgEdit, CEdit)

BEGIN_MESSAGE_MAP(CDlgEdit, CEdit)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CDlgEdit::OnLButtonDown(UINT flags, CPoint point) { DefWindowProc(WM_LBUTTONDOWN, flags, PointToLParam(point)); }
