/*
 * Draws a running clock with the job and area names, and opens dialogs for the menu commands. A
 * timer started with the view advances the tick count and invalidates the window, and OnDraw turns
 * the count into seconds. Edited names come back through the same path: stored in the view, then
 * repainted.
 */
#include "tests/host/shell/PlaceholderView.h"

#include "platform/gdi/DC.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/ShellApi.h"
#include "platform/ui/UiFonts.h"
#include "res/tables/ResourceIds.h"
#include "tests/host/shell/PlaceholderJobAreaDlg.h"

#include <cstdio>

namespace placeholder {

IMPLEMENT_DYNCREATE(View, CView)

BEGIN_MESSAGE_MAP(View, CView)
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_COMMAND(ID_CALIBRATE, &View::OnCalibrate)
    ON_COMMAND(ID_JOB_AREA, &View::OnJobArea)
    ON_COMMAND(ID_FILE_RESET, &View::OnReset)
    ON_COMMAND(ID_FILE_SAVE_AS, &View::OnSaveAs)
    ON_COMMAND(ID_FILE_SET_DATA_PATH, &View::OnSetDataPath)
END_MESSAGE_MAP()

void View::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    // Ties six consecutive key codes to this window; m_hWnd is valid by now.
    for (BYTE key = 0xC1; key <= 0xC6; ++key)
        SHSetAppKeyWndAssoc(key, m_hWnd);
    // 200 ms makes five ticks a second, which OnDraw's arithmetic depends on; change both
    // together.
    SetTimer(1234, 200);
}

void View::OnTimer(UINT_PTR id)
{
    CView::OnTimer(id);
    // Ticks of other timers must not advance the clock.
    if (id != 1234)
        return;
    ++ticks;
    // No erase is needed, since OnDraw fills the whole client area; erasing first would flicker.
    Invalidate(FALSE);
}

void View::OnDraw(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(r, RGB(102, 102, 102));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    // The first font is remembered so that it can be selected back before the DC is handed on.
    CFont* old = dc->SelectObject(UiFonts::Bold());
    CRect line(0, 60, r.right, 100);
    dc->DrawText("TVK - 7", &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(UiFonts::Normal());
    char buf[64];
    // Integer arithmetic in fifths of a second: 7 ticks give 7 / 5 = 1 and (7 % 5) * 2 = 4, shown
    // as 1.4 s.
    std::snprintf(buf, sizeof buf, "%d.%d s", ticks / 5, (ticks % 5) * 2);
    line = {0, 120, r.right, 160};
    dc->DrawText(buf, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    line = {0, 180, r.right, 220};
    dc->DrawText(job + " / " + area, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SelectObject(old);
}

void View::OnCalibrate()
{
    CDialog dlg(IDD_SELECT_INPUT, this);
    dlg.DoModal();
}

void View::OnJobArea()
{
    // The dialog edits copies, so cancelling leaves the view's names as they were.
    JobAreaDlg dlg;
    dlg.job = job;
    dlg.area = area;
    if (dlg.DoModal() == IDOK) {
        job = dlg.job;
        area = dlg.area;
        Invalidate(FALSE);
    }
}

void View::OnSaveAs()
{
    // The filter alternates label and pattern between bars and ends with two bars.
    CFileDialog dlg(FALSE, "tvk", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "TVK Files (*.tvk)|*.tvk|All Files (*.*)|*.*||", this);
    dlg.DoModal();
}

void View::OnSetDataPath()
{
    // The same save dialog, opened with a path already filled in.
    CFileDialog dlg(FALSE, "tvk", "\\Program Files\\TVK-7\\tempdata.tvk", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "TVK Files (*.tvk)|*.tvk|All Files (*.*)|*.*||", this);
    dlg.DoModal();
}

}  // namespace placeholder
