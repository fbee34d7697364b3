/*
 * Declares the view that holds the demo's state in public fields, which the commands change and
 * other code can read to see what a command did.
 */
#pragma once

#include "DemoResources.h"

#include "platform/afx/CView.h"

#include <string>

namespace demo {

// Repaints a moving bar on every tick and runs the menu commands.
class DemoView : public CView {
public:
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnTimer(UINT_PTR id);
    // Claims the background as erased, so no default fill flashes before OnDraw paints.
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSettings();
    void OnSaveAs();
    void OnStart()
    {
        running = true;
        // Counts calls, so it rises even when running was already true.
        ++starts;
    }
    void OnStop() { running = false; }
    void OnUpdateStart(CCmdUI* ui);
    void OnUpdateStop(CCmdUI* ui);
    void OnAsk();

    int ticks = 0;
    int starts = 0;
    bool running = false;
    int lastAnswer = 0;
    INT_PTR lastSettings = 0;
    std::string savedPath;
    std::string name = "Demo", place = "Bench";
    int mode = 1, count = 3;

    DECLARE_DYNCREATE(DemoView)

protected:
    DECLARE_MESSAGE_MAP()
};

}  // namespace demo
