/*
 * Turns taps on the page widgets into actions of the view. The widgets call static functions with
 * an owner pointer, which ViewOf casts back to the view. The tab callbacks all end in ShowPage,
 * which swaps the page in front; the others start or stop a test, reset the run, put out
 * indicators, set markers or hand the tap to the page that has the setting.
 */
#include "app/CTVKView.h"

#include "app/CTVKApp.h"
#include "display/CDosePage.h"
#include "display/CLeqPage.h"
#include "display/CLnPage.h"
#include "display/CMainPage.h"
#include "display/COctaveLeqPage.h"

namespace {

// The cast is unchecked: owner must be the view that OnInitialUpdate put into the callbacks.
CTVKView& ViewOf(void* owner) { return *static_cast<CTVKView*>(owner); }

}  // namespace

// ---- The page callbacks.

void CTVKView::ShowPage(CSkinPage* page)
{
    // A page that is not built leaves the current one in front.
    if (!page)
        return;
    // The old page's windows are hidden before the new ones are shown, as child windows left
    // visible would cover the new page.
    if (m_currentPage)
        m_currentPage->ShowWindows(false);
    m_currentPage = page;
    m_currentPage->ShowWindows(true);
    Invalidate(TRUE);
}

void CTVKView::OnTabMain(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_mainPage.get()); }
void CTVKView::OnTabOctaveLeq(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_octavePage.get()); }
void CTVKView::OnTabLeq(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_leqPage.get()); }
void CTVKView::OnTabDose(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_dosePage.get()); }
void CTVKView::OnTabLn(void* owner, int, int) { ViewOf(owner).ShowPage(ViewOf(owner).m_lnPage.get()); }

void CTVKView::OnStartStop(void* owner, int, int) { ViewOf(owner).StartStop(); }

void CTVKView::OnResetButton(void* owner, int, int)
{
    CTVKApp& app = TheApp();
    // A running test is not reset; the tap is ignored until it is stopped.
    if (app.m_running.load() == 1)
        return;
    ++app.m_testNumber;
    ViewOf(owner).ClearRun();
}

// Tapping a lit indicator only puts it out, on the five pages together; the run is left as it is.
void CTVKView::OnOverIndicator(void* owner, int, int) { ViewOf(owner).LightOverIndicators(false); }
void CTVKView::OnUnderIndicator(void* owner, int, int) { ViewOf(owner).LightUnderIndicators(false); }

void CTVKView::OnMarker(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    const int code = CMainPage::MarkerCode(id);
    // A negative code means the widget is no marker. This also keeps the cast to one byte below
    // from turning it into a valid-looking code: -1 would become 255.
    if (code < 0)
        return;
    // Both whether or not a test runs: the file has it at once, the chart
    // with the next history point.
    if (view.m_mainPage)
        view.m_mainPage->AddMarker(code);
    TheApp().NoteMarker(code);
    TheApp().MarkerTapped(code);
    if (std::string error; !view.m_dataFile.WriteMarker(static_cast<std::uint8_t>(code), error))
        view.Tell("Data File", error);
}

void CTVKView::OnPickMainMetric(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    // Widget ids run on from kFirstPickId, so the first pick widget gives 0 and the third gives 2.
    if (view.m_mainPage)
        view.m_mainPage->PickMetric(id - CMainPage::kFirstPickId, &view);
}

void CTVKView::OnPickLeqMetric(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    if (view.m_leqPage)
        view.m_leqPage->PickMetric(id - CLeqPage::kFirstPickId, &view);
}

void CTVKView::OnEditLnPercent(void* owner, int id, int)
{
    CTVKView& view = ViewOf(owner);
    if (view.m_lnPage)
        view.m_lnPage->EditPercent(id - CLnPage::kFirstEditId, &view);
}

void CTVKView::OnDoseSettings(void* owner, int, int)
{
    CTVKView& view = ViewOf(owner);
    if (view.m_dosePage)
        view.m_dosePage->EditDoseSettings(&view);
}
