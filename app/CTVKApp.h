#pragma once

#include "app/MeterCore.h"
#include "app/files/DataFile.h"
#include "app/files/PersistedSettings.h"
#include "device/CKDXJacket.h"
#include "platform/afx/CWinApp.h"
#include "platform/kernel/Thread.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The application: owns the jacket, the analyzers, the interval list and
// every persisted setting, and runs the acquisition thread from start-up to
// shut-down. The pages, dialogs and the acquisition thread use its members.
class CTVKApp : public CWinApp, public PersistedSettings, public CMeterCore {
public:
    static constexpr int kChartCapacity = 1000;
    static constexpr int kStopPollMs = 100;

    CTVKApp();
    ~CTVKApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnAppAbout();

    CKDXJacket m_device;
    Thread m_acquisitionThread;
    float m_chartValues[kChartCapacity] = {};
    std::int32_t m_chartCount = 0;
    std::int32_t m_chartBase = 0;
    float m_rangeLow = 35.0f;
    float m_rangeSpan = 90.0f;
    IntervalRecord* m_newestRecord = nullptr;
    std::uint8_t m_overSeen = 0;
    std::uint8_t m_underSeen = 0;
    std::int32_t m_testNumber = 1;
    // The program's directory, with its trailing backslash.
    std::string m_programDirectory;
    // What the start found (damaged settings, an unsaved measurement kept),
    // as caption and text; the view tells them once it can show a box.
    std::vector<std::pair<std::string, std::string>> m_startNotices;
    // How the view opens the data file: emptied, unless the unsaved
    // measurement in it could not be kept.
    DataFile::Start m_dataFileStart = DataFile::Start::empty;

protected:
    DECLARE_MESSAGE_MAP()
};

// The one application object.
CTVKApp& TheApp();
