#pragma once

// The Select Input / Calibrate dialog on the window-system stand-in, over a
// meter core of its own and a jacket that only notes how it is routed.
// Records for the current level are linked by the test itself.

#include "calibration/CSelectInputDlg.h"
#include "device/CJacketDevice.h"
#include "meter/MeterCore.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/ResourceTables.h"
#include "res/tables/ResourceIds.h"
#include "res/tables/TvkResources.h"
#include "tests/support/UiTest.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

class RoutingJacket : public CJacketDevice {
public:
    bool Start() override { return true; }
    void Stop() override {}
    bool IsPresent() override { return true; }
    void SetGains(std::int32_t, std::int32_t) override {}
    void SetInput(std::int32_t type, std::uint8_t enable) override { routed.push_back({type, enable}); }
    void SetCaptureFormat(std::uint8_t, std::uint8_t, std::uint8_t, std::int32_t) override {}
    std::int32_t GetSampleRate() override { return 44100; }
    bool Read(std::int16_t*, std::int16_t*, std::int32_t) override { return false; }
    std::uint16_t ReadStatus() override { return 0; }
    bool ReadDeviceString(std::string&) override { return false; }
    bool ReadDeviceInfo(DeviceInfo&) override { return false; }

    struct Route {
        std::int32_t type;
        std::uint8_t enable;
        bool operator==(const Route&) const = default;
    };
    std::vector<Route> routed;
};

class SelectInput : public UiTest {
protected:
    static constexpr double kDefault = 42.8;

    void SetUp() override
    {
        UiTest::SetUp();
        m_previous = ResourceTables::SetCurrent(&TvkResourceTables());
    }
    void TearDown() override
    {
        if (m_dlg && m_dlg->m_hWnd)
            m_dlg->DestroyWindow();
        m_dlg.reset();
        UiTest::TearDown();
        ResourceTables::SetCurrent(m_previous);
    }

    // A new dialog with these copies, not yet open.
    CSelectInputDlg& Make(int input = 0, double constant = kDefault)
    {
        m_dlg = std::make_unique<CSelectInputDlg>(nullptr, m_core, m_jacket);
        m_dlg->input = input;
        for (double& c : m_dlg->constants)
            c = constant;
        return *m_dlg;
    }
    // Opens it without a loop of its own, shown, so that the test can act
    // on it and look at it directly.
    CSelectInputDlg& Open(int input = 0, double constant = kDefault)
    {
        Make(input, constant);
        EXPECT_TRUE(m_dlg->Create(IDD_SELECT_INPUT));
        m_dlg->ShowWindow(SW_SHOW);
        PumpPending();
        return *m_dlg;
    }
    CSelectInputDlg& Dlg() { return *m_dlg; }
    CWnd* Item(int id) { return m_dlg->GetDlgItem(id); }
    std::string Text(int id) { return Item(id)->GetWindowText(); }
    // A button pressed as a tap would press it (its own click).
    void Click(int id)
    {
        ::SendMessage(Item(id)->m_hWnd, BM_CLICK);
        PumpPending();
    }
    // The calibrator field's text replaced at once, as a paste would.
    void Replace(int id, const std::string& text)
    {
        Item(id)->SetWindowText(text);
        PumpPending();
    }
    void TapItem(int id)
    {
        CRect r;
        Item(id)->GetWindowRect(&r);
        Tap(r.CenterPoint().x, r.CenterPoint().y);
    }
    // The newest interval, with the A-weighted Fast level `laf`, measured
    // out of the input's range when `under` or `over`.
    void LinkRecord(float laf, bool under = false, bool over = false)
    {
        auto* r = new IntervalRecord{};
        r->levelA.F = laf;
        r->under = under ? 1 : 0;
        r->over = over ? 1 : 0;
        m_core.LinkInterval(r);
    }
    // A key pressed while `modifier` (VK_SHIFT, VK_CONTROL) is held.
    void Chord(UINT modifier, UINT vk)
    {
        InputEvent e;
        e.kind = InputEvent::Kind::KeyDown;
        e.code = modifier;
        WindowManager::Get().PostInput(e);
        PostKey(vk);
        e.kind = InputEvent::Kind::KeyUp;
        WindowManager::Get().PostInput(e);
        PumpPending();
    }
    // The next message box that comes up is answered with its button
    // `answer`; what it asked is noted: its caption and whether it was a
    // question (Yes and No) or a notice (OK alone).
    struct Asked {
        int boxes = 0;
        std::string caption;
        bool question = false;
    };
    void AnswerNextBox(int answer, Asked& asked)
    {
        WhenIdle([answer, &asked] {
            CWnd* box = Box();
            if (!box)
                return;
            ++asked.boxes;
            asked.caption = box->GetWindowText();
            asked.question = box->GetDlgItem(IDYES) && box->GetDlgItem(IDNO) && !box->GetDlgItem(IDOK);
            if (CWnd* button = box->GetDlgItem(answer))
                ::SendMessage(button->m_hWnd, BM_CLICK);
        });
    }
    float RunOffset() const { return m_core.m_runAnalyzer.Calibration(); }
    float MonitorOffset() const { return m_core.m_monitorAnalyzer.Calibration(); }
    // The message box in front, if one is.
    static CWnd* Box()
    {
        HWND f = Foreground();
        CWnd* w = f ? CWnd::FromHandle(f) : nullptr;
        return w && w->GetClassName() == MessageBoxWindow::kClassName ? w : nullptr;
    }

    CMeterCore m_core;
    RoutingJacket m_jacket;
    std::unique_ptr<CSelectInputDlg> m_dlg;
    const ResourceTables* m_previous = nullptr;
};
