/*
 * Brings the program up and takes it down again. InitInstance loads the settings, rescues what the
 * last run left in the data file, opens the window and only then starts the acquisition thread.
 * ExitInstance goes the other way: it stops the thread through m_stopRequest and saves the
 * settings once nothing is measuring any more. The thread and the window code work on the same
 * application object, and problems found before there is a window wait in m_startNotices for the
 * view.
 */
#include "app/CTVKApp.h"

#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CTVKDoc.h"
#include "app/CTVKView.h"
#include "formats/MeasurementSidecarData.h"
#include "meter/AcquisitionLoop.h"
#include "platform/afx/CSingleDocTemplate.h"
#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShellApi.h"
#include "res/ProgramBitmaps.h"
#include "res/tables/ResourceIds.h"
#include "storage/CalibrationConstantsFile.h"
#include "storage/SettingsFile.h"
#include "storage/UnsavedMeasurement.h"

#include <ctime>
#include <iostream>

BEGIN_MESSAGE_MAP(CTVKApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, &CTVKApp::OnAppAbout)
    ON_COMMAND(ID_APP_EXIT, &CTVKApp::OnExitCommand)
    ON_COMMAND(ID_FILE_NEW, &CWinApp::OnFileNew)
    ON_COMMAND(ID_FILE_OPEN, &CWinApp::OnFileOpen)
END_MESSAGE_MAP()

CTVKApp& TheApp() { return *static_cast<CTVKApp*>(AfxGetApp()); }

CTVKApp::CTVKApp() : CWinApp(nullptr) {}

CTVKApp::~CTVKApp() = default;

namespace {

// The application is passed as both the meter core and the settings, so the thread reads and
// writes the very members that the pages and dialogs use.
std::uint32_t AcquisitionThread(void* argument)
{
    auto& app = *static_cast<CTVKApp*>(argument);
    return acquisition::Run(app.m_device, app, app);
}

// What the user is told when the settings cannot be saved.
std::string NotSaved(const std::string& programDirectory, const std::string& reason)
{
    return "The settings cannot be saved (" + reason + "). The settings file " + programDirectory +
        settingsfile::kFileName + " keeps the settings saved before.";
}

}  // namespace

BOOL CTVKApp::InitInstance()
{
    SHInitExtraControls();
    m_programDirectory = DeviceFileSystem::ProgramDirectory();
    settingsfile::ReadReport report;
    // Damaged settings do not stop the start; they only leave a notice.
    if (settingsfile::Load(*this, m_programDirectory, &report) == settingsfile::LoadResult::damaged)
        m_startNotices.emplace_back("Settings", settingsfile::DamageMessage(m_programDirectory, report));
    if (report.constantsFileRefused > 0)
        m_startNotices.emplace_back("Calibration", calibrationconstants::RefusalMessage(report.constantsFileRefused));
    // Before the view empties the data file: what the last run left in it.
    // Its sidecar and event clips go with it, the clips renamed after it.
    UnsavedMeasurement::Result unsaved = UnsavedMeasurement::Keep(
        m_dataPath, std::time(nullptr), [](const std::string& from, const std::string& to, std::string& error) {
            return formats::CarrySidecar(from, to, true, error);
        });
    if (!unsaved.message.empty())
        m_startNotices.emplace_back("Data File", unsaved.message);
    // With mustAppend the old measurement is still only in the data file, so opening it empty
    // would lose it.
    m_dataFileStart = unsaved.mustAppend ? DataFile::Start::append : DataFile::Start::empty;
    std::string missing;
    if (!InstallProgramBitmaps(&missing))
        m_startNotices.emplace_back("Resources", missing);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CTVKDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTVKView)));
    CCommandLineInfo info;
    ParseCommandLine(info);
    // The frame and view come up in here, and the view's initial update reads m_startNotices,
    // m_dataPath and m_dataFileStart. Whatever fills these has to run before this call.
    if (!ProcessShellCommand(info))
        return FALSE;
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();

    m_acquisitionThread = Thread::Start(AcquisitionThread, this);
    return m_acquisitionThread.IsValid();
}

int CTVKApp::ExitInstance()
{
    // Without a running thread nobody would set m_stopRequest back to 0, and the wait would not
    // end.
    if (m_acquisitionThread.IsValid()) {
        // A handshake: 1 asks the thread to stop, and the thread's 0 says that it has. The wait
        // sleeps at least once, then looks again every 100 ms.
        m_stopRequest.store(1);
        do
            Thread::Sleep(kStopPollMs);
        while (m_stopRequest.load() != 0);
    }
    // The screen is gone: a save that keeps failing is told on the
    // standard error and in the exit code.
    std::string error;
    bool saved = false;
    // Three tries have two pauses between them, so a save that keeps failing delays the exit by
    // about 200 ms.
    for (int attempt = 0; attempt < kSaveTries && !saved; ++attempt) {
        if (attempt > 0)
            Thread::Sleep(kStopPollMs);
        error.clear();
        saved = settingsfile::Save(*this, m_programDirectory, error);
    }
    m_acquisitionThread = Thread();
    int code = CWinApp::ExitInstance();
    if (saved)
        return code;
    std::cerr << "tvk7: " << NotSaved(m_programDirectory, error) << "\n";
    // A code other than 0 from the framework is kept; only a 0 is replaced by kSettingsNotSaved.
    return code == 0 ? kSettingsNotSaved : code;
}

void CTVKApp::OnExitCommand()
{
    std::string error;
    // Yes tries the save again, and any other answer goes on to the exit. Here the window still
    // exists, so the user can mend the cause; ExitInstance saves once more later.
    while (!settingsfile::Save(*this, m_programDirectory, error)) {
        HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
        if (::MessageBox(owner, NotSaved(m_programDirectory, error) + " Try again? No ends the program without them.",
                         "Settings", MB_YESNO | MB_ICONWARNING) != IDYES)
            break;
        error.clear();
    }
    CWinApp::OnAppExit();
}

void CTVKApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}
