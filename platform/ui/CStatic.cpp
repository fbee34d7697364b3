/*
 * Creates a text control by handing the static window class to CWnd::Create.
 */
#include "platform/ui/CStatic.h"

#include "platform/ui/StandardClasses.h"

IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CStatic::Create(const char* text, DWORD style, const CRect& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(kStaticClass, text, style, rect, parent, id);
}
