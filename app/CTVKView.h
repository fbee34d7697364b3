#pragma once

#include "app/files/DataFile.h"
#include "platform/afx/CView.h"

#include <string>
#include <utility>
#include <vector>

// The meter's view: owns the data file and runs the 200 ms timer that takes
// the recorded intervals into it.
class CTVKView : public CView {
public:
    static constexpr UINT_PTR kTimerId = 1234;
    static constexpr UINT kTimerMs = 200;
    // Data file problems are told from the message loop, not from inside
    // the initial update or the timer, which a modal box would re-enter.
    static constexpr UINT kShowProblem = WM_USER + 0x100;

    ~CTVKView() override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    LRESULT OnShowProblem(WPARAM, LPARAM);

    DataFile m_dataFile;

    DECLARE_DYNCREATE(CTVKView)

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Takes the interval list, newest first, and writes it oldest first.
    void TakeIntervals();
    // Tells the user from the message loop; caption and text.
    void Tell(const std::string& caption, const std::string& text);

    std::vector<std::pair<std::string, std::string>> m_problems;
};
