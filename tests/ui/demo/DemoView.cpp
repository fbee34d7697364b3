/*
 * Drives a view whose picture comes entirely from its members: the timer and the stylus handlers
 * change state and invalidate, and OnDraw paints what it finds. Stylus, key and character handlers
 * first let Default() process the message, then report a line through Tell. Start and Stop only
 * set flags, so their effect shows at the next repaint. The dialog commands block in a modal loop
 * and keep the outcome in members, where a caller can read it afterwards.
 */
#include "DemoView.h"

#include "DemoSettingsDlg.h"

#include "platform/files/TextCodec.h"
#include "platform/gdi/DC.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiFonts.h"
#include "platform/ui/WindowApi.h"

#include <fstream>

namespace demo {

IMPLEMENT_DYNCREATE(DemoView, CView)

BEGIN_MESSAGE_MAP(DemoView, CView)
    ON_WM_TIMER()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_COMMAND(kCmdSettings, &DemoView::OnSettings)
    ON_COMMAND(kCmdSaveAs, &DemoView::OnSaveAs)
    ON_COMMAND(kCmdStart, &DemoView::OnStart)
    ON_COMMAND(kCmdStop, &DemoView::OnStop)
    ON_COMMAND(kCmdAsk, &DemoView::OnAsk)
    ON_UPDATE_COMMAND_UI(kCmdStart, &DemoView::OnUpdateStart)
    ON_UPDATE_COMMAND_UI(kCmdStop, &DemoView::OnUpdateStop)
END_MESSAGE_MAP()

void DemoView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    SetTimer(kViewTimer, 200);
}

void DemoView::OnTimer(UINT_PTR id)
{
    CView::OnTimer(id);
    if (id != kViewTimer)
        return;
    ++ticks;
    // Ticks count whether running or not, so a run can begin anywhere in the 20-step cycle.
    // Remainder 19 is the last step: OnDraw then puts the bar at 40 + 19 * 20 = 420, its right
    // edge on the track's end at 440. The flag stays set until OnStart clears it.
    if (running && ticks % 20 == 19)
        overSeen = true;
    Invalidate(FALSE);
}

void DemoView::OnDraw(CDC* dc)
{
    CRect r;
    GetClientRect(&r);
    // Erasing is suppressed, so this fill has to cover the whole client area or the bar's earlier
    // places would remain.
    dc->FillSolidRect(r, RGB(102, 102, 102));
    CFont* old = dc->SelectObject(UiFonts::Bold());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(255, 255, 255));
    CRect text(0, 40, r.right, 100);
    dc->DrawText(running ? "Running" : "Stopped", &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // A bar that moves with the ticks, so a frozen timer shows.
    int x = 40 + (ticks % 20) * 20;
    dc->FillSolidRect(40, 200, 400, 40, RGB(0, 0, 0));
    dc->FillSolidRect(x, 204, 20, 32, RGB(255, 153, 71));
    // A negative x means no stylus event has come yet. The arms are 21 pixels long and 3 thick,
    // centred on the point.
    if (stylus.x >= 0) {
        dc->FillSolidRect(stylus.x - 10, stylus.y - 1, 21, 3, RGB(220, 0, 0));
        dc->FillSolidRect(stylus.x - 1, stylus.y - 10, 3, 21, RGB(220, 0, 0));
    }
    // The DC must not keep the shared font selected after painting.
    dc->SelectObject(old);
}

void DemoView::Stylus(const char* what, CPoint point)
{
    Default();
    stylus = point;
    Invalidate(FALSE);
    // This converts the local copy only; the member set above stays in client pixels for OnDraw.
    ClientToScreen(&point);
    Tell(std::string("input ") + what + " " + std::to_string(point.x) + " " + std::to_string(point.y));
}

void DemoView::OnKeyDown(UINT ch, UINT, UINT)
{
    Default();
    // The modifiers are told with the key they go with.
    if (ch == VK_SHIFT || ch == VK_CONTROL)
        return;
    // GetKeyState sets the high bit while a key is down, which makes its result negative.
    auto held = [](int vk) { return ::GetKeyState(vk) < 0 ? "1" : "0"; };
    Tell("input key " + std::to_string(ch) + " ctrl=" + held(VK_CONTROL) + " shift=" + held(VK_SHIFT));
}

void DemoView::OnChar(UINT ch, UINT, UINT)
{
    Default();
    // Enter, Backspace and the like are told as their keys.
    if (ch < 0x20)
        return;
    Tell("input text " + textcodec::CodePointsToUtf8(std::u32string(1, char32_t(ch))));
}

void DemoView::OnUpdateStart(CCmdUI* ui) { ui->Enable(!running); }
void DemoView::OnUpdateStop(CCmdUI* ui) { ui->Enable(running); }

void DemoView::OnSettings()
{
    // The dialog edits its own copies, so any answer but IDOK leaves the view's values untouched.
    SettingsDlg dlg(this);
    dlg.name = name;
    dlg.place = place;
    dlg.mode = mode;
    dlg.count = count;
    lastSettings = dlg.DoModal();
    if (lastSettings == IDOK) {
        name = dlg.name;
        place = dlg.place;
        mode = dlg.mode;
        count = dlg.count;
        Tell("settings " + name + " / " + place);
    }
}

void DemoView::OnSaveAs()
{
    CFileDialog dlg(FALSE, "dmo", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "Demo Files (*.dmo)|*.dmo|All Files (*.*)|*.*||", this);
    if (dlg.DoModal() != IDOK)
        return;
    savedPath = dlg.GetPathName();
    // The path is kept even when it has no host counterpart, in which case nothing is written. The
    // temporary stream closes the file at the end of the statement.
    if (auto host = DeviceFileSystem::ToHost(savedPath))
        std::ofstream(*host) << name << "\n";
}

void DemoView::OnAsk()
{
    lastAnswer = MessageBox("Keep the changes made to the settings?", "Demo", MB_YESNOCANCEL | MB_ICONQUESTION);
}

}  // namespace demo
