// The view's menu commands with the real application, frame and view:
// Calibrate and Job/Area with their enable state, Reset, Save As and Set
// Data Path, and what each does to the test, its number and the data file.

#include "calibration/CSelectInputDlg.h"
#include "meter/AcquisitionLoop.h"
#include "platform/files/FileFaults.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/CCommandBar.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/StandardClasses.h"
#include "res/tables/ResourceIds.h"
#include "skin/CSkinStripChart.h"
#include "storage/SettingsFile.h"
#include "tests/app/MeterAppFixture.h"
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <functional>

namespace {

// Drives the modal dialogs from inside their own message loops. Command returns only when the
// dialog it opened is finished, so what is to happen in the dialog has to be queued with InFront,
// Answer or SaveAsIn before Command is called. A dialog that leads to another window needs a
// further step queued from within the first one.
class MeterCommands : public MeterApp {
protected:
    // The jacket with the 94 dB calibrator, there before the start.
    void LaunchWithJacket()
    {
        PlugIn("calibrator:94");
        Launch();
        // The jacket is found on another thread, so this polls for at most 300 x 10 ms = 3 s; the
        // wait for a level above 50 dB below allows 5 s.
        for (int i = 0; i < 300 && !App().m_device.IsPresent(); ++i)
            Thread::Sleep(10);
        ASSERT_TRUE(App().m_device.IsPresent());
        // Past the priming: the meter measures.
        for (int i = 0; i < 500 && App().m_currentLevel.load() < 50.0f; ++i)
            Thread::Sleep(10);
        ASSERT_GT(App().m_currentLevel.load(), 50.0f);
    }
    // A menu command as the menu bar sends it (its enable state applies).
    void Command(UINT id)
    {
        // SendMessage runs the handler before it returns, modal dialog included. A high word of 0
        // marks the command as coming from a menu.
        AfxGetMainWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
        PumpPending();
    }
    // Runs fn the next time a loop waits, with the window in front.
    void InFront(std::function<void(CWnd*)> fn)
    {
        // The foreground window is looked up when fn runs, not when it is queued, because the
        // dialog usually does not exist yet at that point.
        WhenIdle([fn] { fn(CWnd::FromHandle(Foreground())); });
    }
    // With no window in front this gives an empty string, so a comparison with a class name fails
    // instead of crashing.
    static std::string ClassOf(CWnd* w) { return w ? w->GetClassName() : std::string(); }
    static void PostTapOnItem(CWnd* dlg, int id)
    {
        CWnd* item = dlg->GetDlgItem(id);
        ASSERT_NE(item, nullptr) << id;
        // Posted, not sent: the dialog reacts only after the running callback has returned to its
        // loop. Several taps posted in a row count on being taken in that order.
        PostTapOn(item->m_hWnd);
    }
    // Answers the message box in front with a tap on its button `id`; then
    // runs at the next wait after it.
    void Answer(int id, std::string* caption = nullptr, std::function<void()> then = nullptr)
    {
        // Everything is captured by value because the callback outlives this call. The string
        // behind caption belongs to the test and has to live until the box is answered.
        InFront([this, id, caption, then](CWnd* box) {
            ASSERT_EQ(ClassOf(box), MessageBoxWindow::kClassName);
            if (caption)
                *caption = box->GetWindowText();
            // The caption is read before this, since the tap closes the box.
            PostTapOnItem(box, id);
            if (then)
                WhenIdle(then);
        });
    }
    // Fills the save-file dialog in front with a name in a folder of it and
    // presses OK.
    void SaveAsIn(const std::string& name, const std::string& folder = "")
    {
        // Copies name and folder, which are gone by the time the dialog opens if the caller passed
        // temporaries. An empty folder skips the folder check.
        InFront([=](CWnd* dlg) {
            auto* files = dynamic_cast<CFileDialog*>(dlg);
            ASSERT_NE(files, nullptr);
            if (!folder.empty()) {
                EXPECT_EQ(files->Folder(), folder);
            }
            files->SetDlgItemText(CFileDialog::kNameEdit, name);
            PostTapOnItem(dlg, IDOK);
        });
    }
    // Taps the row of a folder or file in the save-file dialog's list.
    static void PostTapOnEntry(CWnd* dlg, const std::string& name)
    {
        auto* list = dynamic_cast<FileListBox*>(dlg->GetDlgItem(CFileDialog::kList));
        ASSERT_NE(list, nullptr);
        const auto& entries = list->Entries();
        const auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
        ASSERT_NE(at, entries.end()) << name;
        // Turns the index in the whole list into a row on screen. With FirstRow() at 2, entry 5 is
        // row 3 and is tapped three and a half row heights below the top of the list.
        const int row = int(at - entries.begin()) - list->FirstRow();
        // The list is not scrolled here, so an entry below the visible rows fails the test instead
        // of tapping outside the list.
        ASSERT_LT(row, list->VisibleRows());
        CRect r;
        list->GetWindowRect(&r);
        for (auto kind : {InputEvent::Kind::StylusDown, InputEvent::Kind::StylusUp}) {
            InputEvent e;
            e.kind = kind;
            e.pt = {r.left + 40, r.top + row * FileListBox::kRowHeight + FileListBox::kRowHeight / 2};
            WindowManager::Get().PostInput(e);
        }
    }
    std::uintmax_t DataFileSize() { return std::filesystem::file_size(ProgramFile("tempdata.tvk")); }
    std::filesystem::path Document(const char* name) { return m_dir.path() / "root" / "My Documents" / name; }
    // Some history in the chart and an interval in the data file's buffer.
    void RecordSome(int n)
    {
        // Sets the flag directly instead of going through StartStop, so this also works in tests
        // launched without a jacket.
        App().m_running.store(1);
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(Record(Sine(1000, 1000 + 10 * i).data()));
        // The tick takes the linked intervals into the chart, so m_chartCount grows by n. It is
        // made while the test still counts as running.
        Tick();
        App().m_running.store(0);
    }
};

TEST_F(MeterCommands, CalibrateAndJobAreaAreEnabledOnlyWhileNoTestRuns)
{
    // The jacket is needed for the second half: without one, Calibrate shows an error box instead
    // of its dialog.
    LaunchWithJacket();
    CCommandBar* bar = CCommandBar::FromFrame(AfxGetMainWnd());
    ASSERT_NE(bar, nullptr);
    App().m_running.store(1);
    for (const char* item : {"Calibrate", "Job/Area"}) {
        std::string error;
        EXPECT_FALSE(bar->Invoke(item, &error)) << item;
        EXPECT_NE(error.find("is disabled"), std::string::npos) << error;
    }
    // Reached anyway, while running they do nothing: no dialog, no change.
    bool dialog = false;
    // If no dialog opens, this runs with some other window in front and the flag stays false.
    InFront([&](CWnd* w) { dialog = ClassOf(w) == kDialogClass; });
    // Called directly, past the enable state that stopped Invoke above, so the handlers' own check
    // of the running test is what counts here.
    View().OnCalibrate();
    View().OnJobArea();
    PumpPending();
    EXPECT_FALSE(dialog);
    EXPECT_EQ(App().m_running.load(), 1);
    EXPECT_EQ(App().m_testNumber, 1);
    EXPECT_EQ(View().m_busy, 0);
    App().m_running.store(0);
    for (const char* item : {"Calibrate", "Job/Area"}) {
        std::string error;
        bool opened = false;
        // Escape closes the dialog again; without it the modal loop would not end and the test
        // would hang.
        InFront([&](CWnd* w) {
            opened = ClassOf(w) == kDialogClass;
            PostKey(VK_ESCAPE);
        });
        EXPECT_TRUE(bar->Invoke(item, &error)) << item << ": " << error;
        PumpPending();
        EXPECT_TRUE(opened) << item;
    }
}

TEST_F(MeterCommands, CalibrateWithoutAJacketTellsSoAndChangesNothing)
{
    Launch();
    std::string caption;
    // Queued first, because the box holds up Command until it is answered.
    Answer(IDOK, &caption);
    Command(ID_CALIBRATE);
    EXPECT_EQ(caption, "Hardware Error");
    EXPECT_EQ(App().m_testNumber, 1);
    EXPECT_EQ(App().m_running.load(), 0);
    EXPECT_EQ(View().m_busy, 0);
}

TEST_F(MeterCommands, WhileCalibratingTheTestRunsUntakenAndIsThrownAwayAfter)
{
    LaunchWithJacket();
    // The values of -1 cannot come from the program, so a callback that did not run fails the
    // checks below.
    int runningDuring = -1, busyDuring = -1, chartDuring = -1;
    bool recorded = false;
    InFront([&](CWnd* dlg) {
        runningDuring = App().m_running.load();
        busyDuring = View().m_busy;
        // The acquisition thread links intervals; the view's tick takes none.
        for (int i = 0; i < 100 && !recorded; ++i) {
            Thread::Sleep(20);
            // Held for one turn of the loop only, so that the acquisition thread can take the lock
            // during the next sleep and link its interval.
            CriticalSection::Lock lock(App().m_listLock);
            recorded = App().m_intervalList != nullptr;
        }
        // The view's own Tick, not the fixture's, which would also pump messages inside the
        // dialog's callback. The chart stays at 0 although intervals are waiting, because the view
        // is busy.
        View().Tick();
        chartDuring = App().m_chartCount;
        PostTapOnItem(dlg, IDCANCEL);
    });
    Command(ID_CALIBRATE);
    EXPECT_EQ(runningDuring, 1);
    EXPECT_EQ(busyDuring, 1);
    EXPECT_TRUE(recorded);
    EXPECT_EQ(chartDuring, 0);
    EXPECT_EQ(App().m_running.load(), 0);
    EXPECT_EQ(View().m_busy, 0);
    EXPECT_EQ(App().m_testNumber, 2) << "a new test after the dialog";
    {
        // The lock ends with this block, before DataFileAfterQuit shuts the application down.
        CriticalSection::Lock lock(App().m_listLock);
        EXPECT_EQ(App().m_intervalList, nullptr) << "the intervals of the dialog are discarded";
    }
    MeasurementFile f = DataFileAfterQuit();
    EXPECT_TRUE(f.tests.empty());
    EXPECT_TRUE(f.markers.empty());
}

TEST_F(MeterCommands, CancelAndNoGiveBackTheInputTheConstantsAndTheOffsets)
{
    LaunchWithJacket();
    Key(VK_UP);  // the 20 to 110 dB range: gain 20
    ASSERT_EQ(View().CurrentRange().gain, 20);
    // False leaves by Cancel; true presses OK and then answers No to the question. Both have to
    // restore the same state.
    for (bool viaNo : {false, true}) {
        InFront([&](CWnd* dlg) {
            PostTapOnItem(dlg, IDC_INPUT_FIRST + 2);
            PostTapOnItem(dlg, IDC_CALIBRATE_TOGGLE);
            PostTapOnItem(dlg, IDC_CLEAR);
            // Waits until the three posted taps have been handled; checked at once, the device and
            // the analyzer would still show the old values. The offset is the constant less the
            // gain: cleared to 0, less 20, gives -20.
            WhenIdle([&, dlg] {
                // The dialog's changes are live meanwhile.
                EXPECT_EQ(App().m_device.InputType(), 2);
                EXPECT_EQ(App().m_runAnalyzer.Calibration(), -20.0f);
                PostTapOnItem(dlg, viaNo ? IDOK : IDCANCEL);
                // Only OK brings up the question. An answer queued after Cancel would find no
                // message box and fail.
                if (viaNo) {
                    Answer(IDNO);
                }
            });
        });
        Command(ID_CALIBRATE);
        EXPECT_EQ(App().m_input, 0) << viaNo;
        for (double c : App().m_calibration)
            EXPECT_EQ(c, 42.8) << viaNo;
        // Compared through DeviceTypeOf because the number of an input and the type the device is
        // set to are separate values.
        EXPECT_EQ(App().m_device.InputType(), acquisition::DeviceTypeOf(0)) << viaNo;
        EXPECT_EQ(App().m_runAnalyzer.Calibration(), 42.8f - 20.0f) << viaNo;
        EXPECT_EQ(App().m_monitorAnalyzer.Calibration(), 42.8f - 20.0f) << viaNo;
    }
    // Each dialog begins a new test even when its changes are refused: 1, then 2, then 3.
    EXPECT_EQ(App().m_testNumber, 3);
}

TEST_F(MeterCommands, OkAfterTheQuestionTakesTheDialogsInputAndConstants)
{
    LaunchWithJacket();
    InFront([&](CWnd* dlg) {
        PostTapOnItem(dlg, IDC_INPUT_FIRST + 3);
        PostTapOnItem(dlg, IDC_CALIBRATE_TOGGLE);
        PostTapOnItem(dlg, IDC_CLEAR);
        PostTapOnItem(dlg, IDOK);
        Answer(IDYES);
    });
    Command(ID_CALIBRATE);
    EXPECT_EQ(App().m_input, 3);
    // Only the constant of the chosen input is cleared; that of input 0 keeps its 42.8.
    EXPECT_EQ(App().m_calibration[3], 0.0);
    EXPECT_EQ(App().m_calibration[0], 42.8);
    EXPECT_EQ(App().m_device.InputType(), CSelectInputDlg::DeviceTypeOf(3));
    // No range key was pressed in this test, so no gain is taken off and the offset equals the
    // cleared constant.
    EXPECT_EQ(App().m_runAnalyzer.Calibration(), 0.0f);
    EXPECT_EQ(App().m_testNumber, 2);
    EXPECT_EQ(App().m_running.load(), 0);
}

TEST_F(MeterCommands, JobAreaOkTakesTheNamesAndBeginsANewTestEvenWhenUnchanged)
{
    Launch();
    RecordSome(3);
    ASSERT_EQ(App().m_chartCount, 3);
    // OK with the names as they are.
    InFront([&](CWnd* dlg) { PostTapOnItem(dlg, IDOK); });
    Command(ID_JOB_AREA);
    EXPECT_EQ(App().m_testNumber, 2);
    EXPECT_EQ(App().m_chartCount, 0) << "the run is cleared";
    EXPECT_EQ(App().m_jobName, "Untitled Job");
    EXPECT_EQ(View().m_busy, 0);
    // Edited: taken.
    std::string shownJob, shownArea;
    InFront([&](CWnd* dlg) {
        // The texts shown are read before they are overwritten, to prove that the dialog opens
        // with the current names.
        shownJob = dlg->GetDlgItem(IDC_JOB_NAME)->GetWindowText();
        shownArea = dlg->GetDlgItem(IDC_AREA_NAME)->GetWindowText();
        dlg->SetDlgItemText(IDC_JOB_NAME, "Bridge Rd");
        dlg->SetDlgItemText(IDC_AREA_NAME, "North, kerb");
        PostTapOnItem(dlg, IDOK);
    });
    Command(ID_JOB_AREA);
    EXPECT_EQ(shownJob, "Untitled Job");
    EXPECT_EQ(shownArea, "TVK-7 Measurement");
    EXPECT_EQ(App().m_jobName, "Bridge Rd");
    EXPECT_EQ(App().m_areaName, "North, kerb");
    EXPECT_EQ(App().m_testNumber, 3);
    // Cancelled: nothing.
    RecordSome(2);
    // Two intervals are in the chart by now, so a Cancel that cleared the run or began a new test
    // would show in the count or the number.
    InFront([&](CWnd* dlg) {
        dlg->SetDlgItemText(IDC_JOB_NAME, "Other");
        PostTapOnItem(dlg, IDCANCEL);
    });
    Command(ID_JOB_AREA);
    EXPECT_EQ(App().m_jobName, "Bridge Rd");
    EXPECT_EQ(App().m_testNumber, 3);
    EXPECT_EQ(App().m_chartCount, 2);
}

TEST_F(MeterCommands, ResetDuringATestStopsItRestartsTheNumberingAndEmptiesTheFile)
{
    LaunchWithJacket();
    // Any number but 1 will do; it makes the return to 1 visible.
    App().m_testNumber = 4;
    View().StartStop();
    ASSERT_EQ(App().m_running.load(), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Record(Sine(1000, 1000).data()));
    // Without this tick the intervals would still be in the list and the data file would have less
    // for Reset to empty.
    Tick();
    Command(ID_FILE_RESET);
    EXPECT_EQ(App().m_running.load(), 0);
    EXPECT_EQ(App().m_testNumber, 1);
    EXPECT_EQ(App().m_chartCount, 0);
    EXPECT_EQ(View().m_dataFile.WholeLength(), 0);
    EXPECT_EQ(DataFileSize(), 0u) << "emptied, without an end item";
    // Nothing of the old test comes back at the exit either.
    EXPECT_EQ(Slurp((Quit(), ProgramFile("tempdata.tvk"))), "\x85");
}

TEST_F(MeterCommands, SaveAsCancelledDuringATestLeavesItStoppedAndTheFileAsItWas)
{
    LaunchWithJacket();
    View().StartStop();
    ASSERT_TRUE(Record(Sine(1000, 1000).data()));
    Tick();
    // Taken after the tick, so the recorded interval is part of the length that Cancel has to
    // preserve.
    const std::int64_t before = View().m_dataFile.WholeLength();
    InFront([&](CWnd* dlg) { PostTapOnItem(dlg, IDCANCEL); });
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(App().m_running.load(), 0);
    // Cancel comes after the test has been stopped, but it neither begins a new test nor restarts
    // the numbering.
    EXPECT_EQ(App().m_testNumber, 1);
    EXPECT_EQ(View().m_dataFile.WholeLength(), before);
    MeasurementFile f = DataFileAfterQuit();
    ASSERT_EQ(f.tests.size(), 1u);
    EXPECT_EQ(f.tests[0].intervals.size(), 1u);
}

TEST_F(MeterCommands, TheMenuBarShowsCalibrateAndJobAreaBackOnceSaveAsOrSetDataPathStoppedTheTest)
{
    LaunchWithJacket();
    CCommandBar* bar = CCommandBar::FromFrame(AfxGetMainWnd());
    ASSERT_NE(bar, nullptr);
    // Matches part of the item's text. A name that is not found is reported as a failure, so that
    // the false returned is not taken for a disabled item.
    auto enabled = [&](const char* name) {
        for (const MenuItem& item : bar->Items()) {
            if (item.text.find(name) != std::string::npos)
                return item.enabled;
        }
        ADD_FAILURE() << name << " is not on the bar";
        return false;
    };
    for (UINT command : {ID_FILE_SAVE_AS, ID_FILE_SET_DATA_PATH}) {
        SCOPED_TRACE(command);
        // Starts a test afresh on each turn, since the command of the turn before stopped it.
        View().StartStop();
        ASSERT_EQ(App().m_running.load(), 1);
        // Makes the bar refresh its enable states now. The callback below sends no such message,
        // so the command itself has to bring the bar up to date.
        AfxGetMainWnd()->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        ASSERT_FALSE(enabled("Calibrate"));
        ASSERT_FALSE(enabled("Job/Area"));
        // While the dialog is up, the bar beside it already shows them back.
        bool calibrate = false, jobArea = false;
        InFront([&](CWnd* dlg) {
            calibrate = enabled("Calibrate");
            jobArea = enabled("Job/Area");
            PostTapOnItem(dlg, IDCANCEL);
        });
        Command(command);
        EXPECT_EQ(App().m_running.load(), 0);
        EXPECT_TRUE(calibrate);
        EXPECT_TRUE(jobArea);
    }
}

TEST_F(MeterCommands, SaveAsCopiesTheMeasurementAndStartsTheNumberingAgain)
{
    LaunchWithJacket();
    App().m_jobName = "Bridge Rd";
    View().StartStop();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Record(Sine(1000, 1000).data()));
    Tick();
    // The second call stops the test, so Save As starts here from a stopped meter.
    View().StartStop();
    App().m_testNumber = 3;
    // The name has no extension; the file is looked for as run1.tvk below, so the dialog or the
    // command adds it.
    SaveAsIn("run1", "\\My Documents");
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(App().m_testNumber, 1);
    EXPECT_EQ(View().m_dataFile.WholeLength(), 0);
    CFile file;
    ASSERT_TRUE(file.OpenHost(Document("run1.tvk"), CFile::modeRead));
    CArchive ar(file, CArchive::load);
    MeasurementFile saved = ReadMeasurementFile(ar);
    EXPECT_TRUE(saved.ended);
    ASSERT_EQ(saved.tests.size(), 1u);
    EXPECT_EQ(saved.tests[0].job, "Bridge Rd");
    EXPECT_EQ(saved.tests[0].intervals.size(), 2u);
}

TEST_F(MeterCommands, SaveAsOntoTheDataFileItselfIsRefusedAndKeepsEverything)
{
    LaunchWithJacket();
    View().StartStop();
    ASSERT_TRUE(Record(Sine(1000, 1000).data()));
    Tick();
    View().StartStop();
    App().m_testNumber = 2;
    const std::int64_t before = View().m_dataFile.WholeLength();
    std::string told;
    InFront([&](CWnd* dlg) {
        auto* files = dynamic_cast<CFileDialog*>(dlg);
        ASSERT_NE(files, nullptr);
        // Each step through the folders waits in its own WhenIdle, because the list shows the next
        // folder only after the posted tap has been handled.
        PostTapOnItem(dlg, CFileDialog::kUpButton);
        WhenIdle([&, dlg, files] {
            // Program Files, TVK-7, the data file: replace it? Yes.
            PostTapOnEntry(dlg, "Program Files");
            WhenIdle([&, dlg, files] {
                PostTapOnEntry(dlg, "TVK-7");
                WhenIdle([&, dlg, files] {
                    EXPECT_EQ(files->Folder(), "\\Program Files\\TVK-7");
                    files->SetDlgItemText(CFileDialog::kNameEdit, "tempdata.tvk");
                    PostTapOnItem(dlg, IDOK);
                    // Two boxes follow each other: Yes to replacing the file, then the message
                    // that refuses it. The second answer is queued only once the first box has
                    // been tapped.
                    Answer(IDYES, nullptr, [&] { Answer(IDOK, &told); });
                });
            });
        });
    });
    Command(ID_FILE_SAVE_AS);
    EXPECT_EQ(told, "Save As");
    EXPECT_EQ(App().m_testNumber, 2);
    EXPECT_EQ(View().m_dataFile.WholeLength(), before);
}

TEST_F(MeterCommands, SetDataPathAsksBeforeTakingAnExistingFileAndMovesThere)
{
    Launch();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // dialog lists the file.
    std::ofstream(Document("old.tvk")) << "an older measurement";
    RecordSome(2);
    App().m_testNumber = 5;
    std::string initialName, initialFolder;
    InFront([&](CWnd* dlg) {
        auto* files = dynamic_cast<CFileDialog*>(dlg);
        ASSERT_NE(files, nullptr);
        initialName = files->GetDlgItem(CFileDialog::kNameEdit)->GetWindowText();
        initialFolder = files->Folder();
        PostTapOnItem(dlg, IDCANCEL);
    });
    Command(ID_FILE_SET_DATA_PATH);
    EXPECT_EQ(initialName, "tempdata.tvk") << "the data path as the initial name";
    EXPECT_EQ(initialFolder, "\\Program Files\\TVK-7");
    EXPECT_EQ(App().m_testNumber, 5) << "cancelled: nothing";

    // An existing file: No keeps the dialog open, Yes takes the file.
    int asked = 0;
    InFront([&](CWnd* dlg) {
        auto* files = dynamic_cast<CFileDialog*>(dlg);
        // Two steps up lead from \Program Files\TVK-7 to the root, where My Documents is listed.
        PostTapOnItem(dlg, CFileDialog::kUpButton);
        WhenIdle([&, dlg, files] {
            PostTapOnItem(dlg, CFileDialog::kUpButton);
            WhenIdle([&, dlg, files] {
                PostTapOnEntry(dlg, "My Documents");
                WhenIdle([&, dlg, files] {
                    EXPECT_EQ(files->Folder(), "\\My Documents");
                    files->SetDlgItemText(CFileDialog::kNameEdit, "old.tvk");
                    PostTapOnItem(dlg, IDOK);
                    InFront([&, dlg](CWnd* box) {
                        asked += ClassOf(box) == MessageBoxWindow::kClassName;
                        PostTapOnItem(box, IDNO);
                        // After No the file dialog is still open with the name in place, so
                        // tapping OK again is enough to bring the question back.
                        WhenIdle([&, dlg] {
                            PostTapOnItem(dlg, IDOK);
                            InFront([&](CWnd* again) {
                                asked += ClassOf(again) == MessageBoxWindow::kClassName;
                                PostTapOnItem(again, IDYES);
                            });
                        });
                    });
                });
            });
        });
    });
    Command(ID_FILE_SET_DATA_PATH);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(App().m_dataPath, "\\My Documents\\old.tvk");
    EXPECT_EQ(View().m_dataFile.Path(), "\\My Documents\\old.tvk");
    EXPECT_EQ(App().m_testNumber, 1);
    EXPECT_EQ(App().m_chartCount, 0);
    // The text written at the start is gone: taking an existing file as the data file empties it.
    EXPECT_EQ(std::filesystem::file_size(Document("old.tvk")), 0u) << "the chosen file is the new, empty data file";
    // The old data file stays with what it had, without an end item.
    CFile old;
    ASSERT_TRUE(old.OpenHost(ProgramFile("tempdata.tvk"), CFile::modeRead));
    CArchive ar(old, CArchive::load);
    MeasurementFile left = ReadMeasurementFile(ar);
    // Moving away writes out the items but adds no end item, so the old file reads as not ended
    // although both intervals are there.
    EXPECT_FALSE(left.ended);
    ASSERT_EQ(left.tests.size(), 1u);
    EXPECT_EQ(left.tests[0].intervals.size(), 2u);
}

// Exit on a full disk: the settings file keeps the settings saved before,
// and the user may try again; Yes with room again saves the new ones.
class MeterExit : public MeterCommands, public ::testing::WithParamInterface<int> {};

TEST_P(MeterExit, OnAFullDiskOffersToSaveTheSettingsAgain)
{
    const int answer = GetParam();
    PersistedSettings before;
    before.m_jobName = "Before";
    before.m_dataPath = PersistedSettings::DefaultDataPath(DeviceFileSystem::ProgramDirectory());
    std::string error;
    ASSERT_TRUE(settingsfile::Save(before, DeviceFileSystem::ProgramDirectory(), error)) << error;
    // The exact bytes, so that the No case can show that the file was not even rewritten with
    // equal contents.
    const std::string old = Slurp(ProgramFile("settings.dat"));
    Launch();
    App().m_jobName = "After";
    // Set after the launch, so that it is the saving at the exit that finds no room.
    FileFaults::LimitSpace(0);
    std::string caption;
    InFront([&](CWnd* box) {
        ASSERT_EQ(ClassOf(box), MessageBoxWindow::kClassName);
        caption = box->GetWindowText();
        // Room is made before Yes is tapped, so the second attempt can succeed. With No the disk
        // stays full.
        if (answer == IDYES)
            FileFaults::Clear();
        PostTapOnItem(box, answer);
    });
    Command(ID_APP_EXIT);
    EXPECT_EQ(caption, "Settings");
    EXPECT_EQ(AfxGetMainWnd(), nullptr) << "the program ends either way";
    PersistedSettings after;
    // The file has to load after either answer; a failed save must not leave it half written.
    ASSERT_EQ(settingsfile::Load(after, DeviceFileSystem::ProgramDirectory()), settingsfile::LoadResult::loaded);
    if (answer == IDNO) {
        EXPECT_EQ(Slurp(ProgramFile("settings.dat")), old);
        // The failed attempt must not leave its new file beside the old one.
        EXPECT_FALSE(std::filesystem::exists(ProgramFile("settings.dat.new")));
        EXPECT_EQ(App().ExitInstance(), CTVKApp::kSettingsNotSaved);
    } else {
        EXPECT_EQ(after.m_jobName, "After");
    }
    // The limit is not tied to this test object, so after No it has to be lifted here, before the
    // tear-down and the tests that follow.
    FileFaults::Clear();
}

// Names the two runs Yes and No in the test's output instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Answers, MeterExit, ::testing::Values(IDNO, IDYES),
                         [](const auto& info) { return std::string(info.param == IDYES ? "Yes" : "No"); });

}  // namespace
