#pragma once

#include "device/CKDXJacket.h"
#include "meter/MeterState.h"
#include "platform/afx/CWinApp.h"
#include "platform/kernel/Thread.h"
#include "storage/DataFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The application: owns the jacket, the analyzers, the interval list, the
// display state and every persisted setting (its meter state), and runs the
// acquisition thread from start-up to shut-down. The pages, dialogs and the
// acquisition thread use its members.
class CTVKApp : public CWinApp, public CMeterState {
public:
    static constexpr int kStopPollMs = 100;
    // Tries of the settings save at shut-down, kStopPollMs apart.
    static constexpr int kSaveTries = 3;
    // The exit code when the settings could not be saved at shut-down.
    static constexpr int kSettingsNotSaved = 1;

    CTVKApp();
    ~CTVKApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    void OnAppAbout();
    // Exit: the settings are saved first, and the user may try again when
    // they cannot be.
    void OnExitCommand();

    CKDXJacket m_device;
    Thread m_acquisitionThread;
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
