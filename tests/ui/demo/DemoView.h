#pragma once

#include "DemoResources.h"

#include "platform/afx/CView.h"

#include <functional>
#include <string>

namespace demo {

// Repaints a moving bar on every tick and runs the menu commands. It tells
// `tell`, when set, of each stylus event, key and character it gets, in
// screen pixels, and of the settings taken: one line each.
class DemoView : public CView {
public:
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    void OnSettings();
    void OnSaveAs();
    void OnStart()
    {
        running = true;
        overSeen = false;
        ++starts;
    }
    void OnStop() { running = false; }
    void OnUpdateStart(CCmdUI* ui);
    void OnUpdateStop(CCmdUI* ui);
    void OnAsk();
    void OnLButtonDown(UINT, CPoint point) { Stylus("down", point); }
    void OnLButtonUp(UINT, CPoint point) { Stylus("up", point); }
    void OnLButtonDblClk(UINT, CPoint point) { Stylus("dbl", point); }
    void OnMouseMove(UINT, CPoint point) { Stylus("move", point); }
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);

    int ticks = 0;
    int starts = 0;
    bool running = false;
    // The bar has reached the end of its track during this run, as a
    // meter's level its top.
    bool overSeen = false;
    // The last stylus point, in client pixels; drawn as a cross.
    CPoint stylus{-1, -1};
    std::function<void(const std::string&)> tell;
    int lastAnswer = 0;
    INT_PTR lastSettings = 0;
    std::string savedPath;
    std::string name = "Demo", place = "Bench";
    int mode = 1, count = 3;

    DECLARE_DYNCREATE(DemoView)

protected:
    void Stylus(const char* what, CPoint point);
    void Tell(const std::string& line)
    {
        if (tell)
            tell(line);
    }
    DECLARE_MESSAGE_MAP()
};

}  // namespace demo
