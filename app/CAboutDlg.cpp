/*
 * Chooses one of two dialog templates by comparing width with height, and on a resize moves three
 * controls to the places the matching template gives them.
 */
#include "app/CAboutDlg.h"

#include "platform/gdi/ScreenMetrics.h"
#include "platform/ui/ResourceTables.h"
#include "res/tables/ResourceIds.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Equal sides count as wide: 240 by 240 gives IDD_ABOUTBOX_WIDE.
UINT TemplateFor(int width, int height) { return width < height ? IDD_ABOUTBOX : IDD_ABOUTBOX_WIDE; }

}  // namespace

CAboutDlg::CAboutDlg() : CDialog(TemplateFor(screen::kWidth, screen::kHeight)) {}

void CAboutDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    const DialogTemplate* layout = ResourceTables::Current().FindDialog(TemplateFor(cx, cy));
    if (!layout)
        return;
    for (const DialogItemTemplate& item : layout->items) {
        if (item.id != IDC_ABOUT_ICON && item.id != IDC_ABOUT_VERSION && item.id != IDC_ABOUT_LINE)
            continue;
        // Template positions are in dialog units, so they are mapped to pixels first.
        if (CWnd* control = GetDlgItem(item.id))
            control->MoveWindow(MapDialogRect(CRect(item.x, item.y, item.x + item.cx, item.y + item.cy)));
    }
}
