/*
 * Drives a small demo application on a simulated device and compares its state and pixels with
 * what is expected. The Demo fixture prepares a private file system root, starts the application
 * and leaves it idle; a test then queues taps or keys, pumps messages and reads the view's fields.
 * Menus, dialogs and message boxes run a nested loop, so the steps to take inside one are
 * registered with WhenIdle beforehand, with one callback nested in another for each further step.
 * Timing tests move a frozen clock, some of them from a second thread while the nested loop waits.
 */
#include "tests/support/UiTest.h"

#include "tests/ui/demo/DemoApp.h"

#include "platform/kernel/DeviceFileSystem.h"
#include "platform/ui/CCommandBar.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/CSpinButtonCtrl.h"
#include "platform/ui/DisplayBackend.h"
#include "platform/ui/FileListBox.h"
#include "platform/ui/MessageBoxWindow.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/ShellMetrics.h"
#include "platform/ui/SoftInputPanel.h"
#include "platform/ui/TitleBar.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// Counts what a display backend would be told.
class RecordingBackend : public DisplayBackend {
public:
    void Present(const Surface&, const Region&) override { ++frames; }
    // Keeps the order of the changes and drops the rectangle, so that a test can compare the whole
    // history of the panel with one vector.
    void SipChanged(bool up, const CRect&) override { sip.push_back(up); }
    int frames = 0;
    std::vector<bool> sip;
};

// gtest builds a new fixture for each test, and with it a new application object and backend, so
// view fields and recorded calls start fresh.
class Demo : public UiTest {
protected:
    // The folder, the resource tables and the backend are in place before the application starts.
    // A fatal failure in here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        UiTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's files.
        m_root = std::filesystem::temp_directory_path() / ("tvk-ui-demo-" + std::to_string(::getpid()));
        // Process ids come round again, so a folder left behind by an earlier process is cleared
        // before the new one is made.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "My Documents" / "Runs");
        ASSERT_TRUE(DeviceFileSystem::SetRoot(m_root));
        // The call hands back the tables that were current until now; TearDown puts them back.
        m_previous = ResourceTables::SetCurrent(&demo::Tables());
        WindowManager::Get().SetBackend(&m_backend);
        // Golden pictures must not depend on how many ticks went by.
        Clock::Freeze();
        ASSERT_TRUE(m_app.InitApplication());
        ASSERT_TRUE(m_app.InitInstance());
        // The first pump works off what start-up queued, OnIdle lets the update handlers set the
        // enabled state of the commands, and the second pump handles what that changed.
        PumpPending();
        m_app.OnIdle(0);
        PumpPending();
    }
    void TearDown() override
    {
        // There may be no main window if SetUp gave up early. The window goes before the base
        // class and the resource tables are torn down.
        if (CWnd* main = AfxGetMainWnd())
            main->DestroyWindow();
        UiTest::TearDown();
        // The backend is a member of this fixture and dies with it, so the window manager must
        // drop the pointer first.
        WindowManager::Get().SetBackend(nullptr);
        ResourceTables::SetCurrent(m_previous);
        std::filesystem::remove_all(m_root);
    }
    demo::DemoView* View() { return m_app.View(); }
    CCommandBar* Bar() { return CCommandBar::FromFrame(AfxGetMainWnd()); }
    // ItemRect answers in the bar's client coordinates while input is given in screen pixels,
    // hence the conversion before the centre is taken.
    CPoint BarItemCentre(std::size_t i)
    {
        CRect r = Bar()->ItemRect(i);
        Bar()->ClientToScreen(&r);
        return r.CenterPoint();
    }
    // Only queues the two events and does not pump. That makes it fit for use inside a WhenIdle
    // callback, where the loop that is already running picks them up.
    void PostTap(CPoint p)
    {
        Input(InputEvent::Kind::StylusDown, p.x, p.y);
        Input(InputEvent::Kind::StylusUp, p.x, p.y);
    }
    // Runs a menu command the way a tap on its item would.
    void Menu(const std::string& path)
    {
        // An ASSERT in a helper leaves only the helper: after a failed Invoke the calling test
        // goes on, with the reason already in the report.
        std::string error;
        ASSERT_TRUE(Bar()->Invoke(path, &error)) << error;
    }
    // Drives the program's own loop until the view's command returns.
    void RunUntilIdleAfter(std::function<void()> whenUp)
    {
        // The callback is registered before pumping, so that it is there when the loop first runs
        // out of work.
        WhenIdle(std::move(whenUp));
        PumpPending();
    }
    // A null handle gives an empty string, so a comparison with a class name simply fails instead
    // of following a null window.
    static std::string ClassOf(HWND h) { return h ? CWnd::FromHandle(h)->GetClassName() : std::string(); }

    std::filesystem::path m_root;
    const ResourceTables* m_previous = nullptr;
    RecordingBackend m_backend;
    // Constructed together with the fixture, but nothing of it runs as an application until SetUp
    // calls InitApplication and InitInstance.
    demo::DemoApp m_app;
};

// Checks the state SetUp leaves behind, on which the other tests build: item 0 of the bar is the
// File menu, followed by two more items, and bar and view fill exactly the areas the shell metrics
// give them.
TEST_F(Demo, FrameShowsTitleMenuBarAndView)
{
    EXPECT_EQ(TitleBar::Get().Title(), "Demo");
    ASSERT_NE(Bar(), nullptr);
    ASSERT_EQ(Bar()->Items().size(), 3u);
    EXPECT_EQ(Bar()->Items()[0].text, "File ");
    CRect bar, view;
    Bar()->GetWindowRect(&bar);
    View()->GetWindowRect(&view);
    EXPECT_EQ(bar, shell::kMenuBar);
    EXPECT_EQ(view, shell::kClientArea);
    EXPECT_GT(m_backend.frames, 0);
    EXPECT_TRUE(ScreenMatchesGolden("demo_frame"));
}

// Item 1 is Start and item 2 is Stop, and just one of them is enabled at a time. The test goes
// once round: stopped, refused Stop, started, refused Start, stopped again.
TEST_F(Demo, CommandDisabledByItsUpdateHandlerIsGreyAndOutOfReach)
{
    const MenuItem& start = Bar()->Items()[1];
    const MenuItem& stop = Bar()->Items()[2];
    EXPECT_TRUE(start.enabled);
    EXPECT_FALSE(stop.enabled);
    // A tap on the grey item does nothing; neither does the menu path.
    PostTap(BarItemCentre(2));
    PumpPending();
    EXPECT_FALSE(View()->running);
    std::string error;
    EXPECT_FALSE(Bar()->Invoke("Stop", &error));
    // The message must name the cause, so that a disabled item can be told from a path that does
    // not exist.
    EXPECT_NE(error.find("disabled"), std::string::npos);
    PostTap(BarItemCentre(1));
    PumpPending();
    EXPECT_TRUE(View()->running);
    EXPECT_EQ(View()->starts, 1);
    // A command that is not reachable does not run even when sent.
    AfxGetMainWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(demo::kCmdStart, 0), 0);
    // The count, not the running flag, shows the refusal: running would be true either way, but a
    // second start would have made this 2.
    EXPECT_EQ(View()->starts, 1);
    // The enabled flags on the bar follow the update handlers through OnIdle, so it is called by
    // hand before they are read.
    m_app.OnIdle(0);
    EXPECT_FALSE(Bar()->Items()[1].enabled);
    EXPECT_TRUE(Bar()->Items()[2].enabled);
    PostTap(BarItemCentre(2));
    PumpPending();
    EXPECT_FALSE(View()->running);
}

TEST_F(Demo, MenuPopupOpensAboveTheBarAndRunsTheChosenItem)
{
    bool sawPopup = false;
    // An empty callback drains what is still pending, so that the next idle moment belongs to the
    // popup and not to leftovers of the start.
    RunUntilIdleAfter([&] {});
    // Registered before the tap is queued. The tap is then waiting work, so the callback first
    // gets its turn inside the popup's own loop.
    WhenIdle([&] {
        sawPopup = ClassOf(Foreground()) == PopupMenu::kClassName;
        EXPECT_TRUE(ScreenMatchesGolden("demo_menu_file"));
        // "Ask" is the third item.
        CRect popup;
        CWnd::FromHandle(Foreground())->GetWindowRect(&popup);
        // Two pixels of border, two whole items and 20 pixels more land inside the third item.
        PostTap({popup.left + 40, popup.top + 2 + PopupMenu::kItemHeight * 2 + 20});
        // By the next idle moment the chosen command has its question box up; Escape answers it,
        // which is why IDCANCEL is expected below.
        WhenIdle([&] { PostKey(VK_ESCAPE); });
    });
    PostTap(BarItemCentre(0));
    PumpPending();
    EXPECT_TRUE(sawPopup);
    EXPECT_EQ(View()->lastAnswer, IDCANCEL);
}

// An open menu must not hold up the view's timer. Ten steps of 100 ms make one second, and with a
// tick each 200 ms that gives 5 ticks.
TEST_F(Demo, TimerTicksWhileAMenuIsOpen)
{
    int before = View()->ticks;
    int during = -1;
    std::thread outside;
    WhenIdle([&] {
        // The thread is started from the callback, so the frozen clock first moves when the menu
        // is already open and no tick is counted too early.
        outside = AdvanceFromOutside(10, 100, [&] {
            during = View()->ticks - before;
            PostKey(VK_ESCAPE);
        });
    });
    PostTap(BarItemCentre(0));
    PumpPending();
    // The thread has to be joined before its variable goes out of scope, since destroying a
    // joinable std::thread ends the process.
    outside.join();
    EXPECT_EQ(during, 5);
}

// The point (240, 300) lies on the view, away from the popup. The answer still being 0 shows that
// the tap closed the menu without running a command.
TEST_F(Demo, TappingOutsideAnOpenMenuClosesIt)
{
    WhenIdle([&] { PostTap({240, 300}); });
    PostTap(BarItemCentre(0));
    PumpPending();
    EXPECT_NE(ClassOf(Foreground()), PopupMenu::kClassName);
    EXPECT_EQ(View()->lastAnswer, 0);
}

TEST_F(Demo, QuestionBoxAnsweredYesNoAndCancel)
{
    for (int answer : {IDYES, IDNO, IDCANCEL}) {
        // The callback holds the loop variable by reference. That works because Menu and
        // PumpPending finish the box within the same turn of the loop.
        WhenIdle([&] {
            if (answer == IDYES) {
                EXPECT_TRUE(ScreenMatchesGolden("demo_message_box"));
            }
            // The buttons carry the answer codes as their control ids, so one value both finds the
            // button and is the expected result.
            PostTapOn(::GetDlgItem(Foreground(), answer));
        });
        Menu("File/Ask");
        PumpPending();
        EXPECT_EQ(View()->lastAnswer, answer);
    }
}

// Walks through one dialog session in three idle steps: tap the second edit, type and pick a radio
// button, then step the spin and press Apply and OK. The view's fields show that the values came
// across, and the backend's record shows when the input panel moved.
TEST_F(Demo, SettingsDialogExchangesEditsRadiosAndSpin)
{
    bool sipUp = false, sipDownOnButton = false;
    WhenIdle([&] {
        HWND d = Foreground();
        EXPECT_EQ(TitleBar::Get().Title(), "Settings");
        EXPECT_TRUE(ScreenMatchesGolden("demo_settings_dialog"));
        PostTapOn(::GetDlgItem(d, demo::kPlace));
        // The handle is copied because it is a local of the outer callback, which has returned by
        // the time this one runs. The test's own locals may stay references, since the test is
        // still waiting in the dialog.
        WhenIdle([&, d] {
            sipUp = SoftInputPanel::Get().IsUp();
            EXPECT_TRUE(ScreenMatchesGolden("demo_settings_sip"));
            // The tap put the caret where it landed, so End is needed for the text to be appended:
            // "Bench" becomes "Bench 2".
            PostKey(VK_END);
            PostText(" 2");
            PostTapOn(::GetDlgItem(d, demo::kModeFirst + 2));
            WhenIdle([&, d] {
                sipDownOnButton = !SoftInputPanel::Get().IsUp();
                // The upper half of the spin steps the count up.
                CRect spin;
                CWnd::FromHandle(::GetDlgItem(d, demo::kSpin))->GetWindowRect(&spin);
                // Three taps are queued in one go and handled in this order, so the new count is
                // in place before Apply and OK read it.
                PostTap({spin.CenterPoint().x, spin.top + 3});
                PostTapOn(::GetDlgItem(d, demo::kApply));
                PostTapOn(::GetDlgItem(d, IDOK));
            });
        });
    });
    Menu("File/Settings...");
    PumpPending();
    EXPECT_EQ(View()->lastSettings, IDOK);
    EXPECT_EQ(View()->name, "Demo");
    EXPECT_EQ(View()->place, "Bench 2");
    // Modes count from 0, so the button at kModeFirst + 2 gives 2.
    EXPECT_EQ(View()->mode, 2);
    EXPECT_EQ(View()->count, 4);
    EXPECT_TRUE(sipUp);
    EXPECT_TRUE(sipDownOnButton);
    // Up for the first field at opening, down and up again moving to the
    // second, down for the radio button.
    EXPECT_EQ(m_backend.sip, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(TitleBar::Get().Title(), "Demo");
}

// Types through the panel's drawn keys instead of posting characters, so the way from a tap on a
// key to the focused edit is covered as well. The dialog is then cancelled, and the view must keep
// its old name although the edit had changed.
TEST_F(Demo, InputPanelKeysTypeIntoTheFocusedEdit)
{
    std::string typed;
    WhenIdle([&] {
        HWND d = Foreground();
        HWND name = ::GetDlgItem(d, demo::kName);
        PostTapOn(name);
        WhenIdle([&, d, name] {
            CRect sip;
            SoftInputPanel::Get().GetWindowRect(&sip);
            // Row two starts with "q" at the left; the first row holds digits.
            PostTap({sip.left + 24, sip.top + 60});
            PostTap({sip.left + 24, sip.top + 20});
            // The text is read one idle step later, when both key taps have been worked off.
            WhenIdle([&, d, name] {
                typed = ::GetWindowText(name);
                PostTapOn(::GetDlgItem(d, IDCANCEL));
            });
        });
    });
    Menu("File/Settings...");
    PumpPending();
    // The tap on the field put the caret where it landed (the middle of
    // "Demo"), and the two keys typed there.
    EXPECT_NE(typed.find("q1"), std::string::npos) << typed;
    EXPECT_EQ(View()->lastSettings, IDCANCEL);
    EXPECT_EQ(View()->name, "Demo");
}

// The same check as with an open menu, this time for a message box: 20 steps of 100 ms are two
// seconds, or 10 ticks of 200 ms.
TEST_F(Demo, ViewTimerKeepsTickingInsideNestedLoops)
{
    int before = View()->ticks;
    int during = -1;
    std::thread outside;
    WhenIdle([&] {
        // The question box is up: two seconds pass, then it is answered.
        outside = AdvanceFromOutside(20, 100, [&] {
            during = View()->ticks - before;
            PostKey(VK_ESCAPE);
        });
    });
    Menu("File/Ask");
    PumpPending();
    outside.join();
    EXPECT_EQ(View()->lastAnswer, IDCANCEL);
    EXPECT_EQ(during, 10);
}

// Saves over an existing file and answers the question first with No, then with Yes. No must lead
// back to the same dialog, and Yes must replace the contents.
TEST_F(Demo, SaveDialogBrowsesAndPromptsBeforeOverwriting)
{
    // The unnamed stream closes at the end of the statement, so the file is complete on disk
    // before the dialog lists the folder.
    std::ofstream(m_root / "My Documents" / "old.dmo") << "old\n";
    std::ofstream(m_root / "My Documents" / "notes.txt") << "x\n";
    std::vector<std::string> listed;
    int prompts = 0;
    WhenIdle([&] {
        HWND d = Foreground();
        auto* dlg = dynamic_cast<CFileDialog*>(CWnd::FromHandle(d));
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Folder(), "\\My Documents");
        auto* list = dynamic_cast<FileListBox*>(dlg->GetDlgItem(CFileDialog::kList));
        ASSERT_NE(list, nullptr);
        for (const auto& e : list->Entries())
            listed.push_back(e.name);
        // No control covers a piece of another (a label over a field's
        // border, over the first character of the folder).
        std::vector<std::pair<int, CRect>> controls;
        // Walks the direct children of the dialog and notes the id with each rectangle, so that a
        // failure can name the pair.
        for (CWnd* c = dlg->GetWindow(GW_CHILD); c; c = c->GetNextWindow()) {
            CRect r;
            c->GetWindowRect(&r);
            controls.push_back({c->GetDlgCtrlID(), r});
        }
        // Guards the loop below, which would pass without checking anything if the walk had found
        // no controls.
        EXPECT_GE(controls.size(), 10u);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            // Starting at i + 1 takes each pair once and never compares a control with itself.
            // Rectangles that merely share an edge have an empty intersection and pass.
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                CRect both;
                EXPECT_FALSE(both.IntersectRect(controls[i].second, controls[j].second))
                    << "controls " << controls[i].first << " and " << controls[j].first << " overlap";
            }
        }
        EXPECT_TRUE(ScreenMatchesGolden("demo_save_dialog"));
        ::SetWindowText(::GetDlgItem(d, CFileDialog::kNameEdit), "old");
        // The name was given without an extension; the question comes up because "old" is
        // completed to "old.dmo", which exists.
        PostTapOn(::GetDlgItem(d, IDOK));
        WhenIdle([&, d] {
            // The question is up: No keeps the dialog open.
            if (ClassOf(Foreground()) == MessageBoxWindow::kClassName)
                ++prompts;
            EXPECT_TRUE(ScreenMatchesGolden("demo_save_overwrite_prompt"));
            PostTapOn(::GetDlgItem(Foreground(), IDNO));
            WhenIdle([&, d] {
                EXPECT_EQ(Foreground(), d);
                PostTapOn(::GetDlgItem(d, IDOK));
                WhenIdle([&] {
                    if (ClassOf(Foreground()) == MessageBoxWindow::kClassName)
                        ++prompts;
                    PostTapOn(::GetDlgItem(Foreground(), IDYES));
                });
            });
        });
    });
    Menu("File/Save As...");
    PumpPending();
    // The folder is listed before the file, and "notes.txt" is left out by the dialog's filter.
    EXPECT_EQ(listed, (std::vector<std::string>{"Runs", "old.dmo"}));
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(View()->savedPath, "\\My Documents\\old.dmo");
    std::ifstream in(m_root / "My Documents" / "old.dmo");
    std::string line;
    std::getline(in, line);
    // Read back through the host's file system: the first line is no longer "old", so the file was
    // really rewritten under the private root.
    EXPECT_EQ(line, "Demo");
}

// One dialog session with three steps: a single tap enters a folder, ".." as a file name is
// refused with a message, and a plain name is then saved with the extension added.
TEST_F(Demo, SaveDialogAddsTheExtensionEntersFoldersAndRefusesBadNames)
{
    int complaints = 0;
    WhenIdle([&] {
        HWND d = Foreground();
        auto* dlg = dynamic_cast<CFileDialog*>(CWnd::FromHandle(d));
        auto* list = dynamic_cast<FileListBox*>(dlg->GetDlgItem(CFileDialog::kList));
        CRect r;
        list->GetWindowRect(&r);
        // Two pixels of border and half a row reach the middle of the first row.
        PostTap({r.left + 60, r.top + 2 + FileListBox::kRowHeight / 2});  // "Runs"
        WhenIdle([&, d, dlg] {
            EXPECT_EQ(dlg->Folder(), "\\My Documents\\Runs");
            ::SetWindowText(::GetDlgItem(d, CFileDialog::kNameEdit), "..");
            PostTapOn(::GetDlgItem(d, IDOK));
            WhenIdle([&, d] {
                if (ClassOf(Foreground()) == MessageBoxWindow::kClassName)
                    ++complaints;
                // Return dismisses the message box, and the file dialog below it takes the next
                // name.
                PostKey(VK_RETURN);
                WhenIdle([&, d] {
                    ::SetWindowText(::GetDlgItem(d, CFileDialog::kNameEdit), "first");
                    PostTapOn(::GetDlgItem(d, IDOK));
                });
            });
        });
    });
    Menu("File/Save As...");
    PumpPending();
    EXPECT_EQ(complaints, 1);
    // The path still runs through "Runs", so the refused ".." did not move the dialog up a folder.
    EXPECT_EQ(View()->savedPath, "\\My Documents\\Runs\\first.dmo");
    EXPECT_TRUE(std::filesystem::exists(m_root / "My Documents" / "Runs" / "first.dmo"));
}

TEST_F(Demo, CancelledSaveWritesNothing)
{
    WhenIdle([&] { PostTapOn(::GetDlgItem(Foreground(), IDCANCEL)); });
    Menu("File/Save As...");
    PumpPending();
    EXPECT_TRUE(View()->savedPath.empty());
}

}  // namespace

namespace {

// Opens the dialog directly instead of through the menu. An initial path in an existing folder
// opens there; a missing folder or a bare name falls back to "\My Documents", and the file name is
// kept in each case.
TEST_F(Demo, SaveDialogStartsInTheFolderOfItsInitialPath)
{
    std::filesystem::create_directories(m_root / "Program Files" / "TVK-7");
    struct Case {
        const char* initial;
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"\\Program Files\\TVK-7\\tempdata.tvk", "\\Program Files\\TVK-7", "tempdata.tvk"},
        {"\\No Such Folder\\x.tvk", "\\My Documents", "x.tvk"},
        {"plain.tvk", "\\My Documents", "plain.tvk"},
    };
    for (const Case& c : cases) {
        CFileDialog dlg(FALSE, "tvk", c.initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "TVK Files (*.tvk)|*.tvk||");
        std::string folder, name;
        // DoModal returns only after the dialog has closed, so the callback that reads the fields
        // and presses OK must be registered first.
        WhenIdle([&] {
            folder = dlg.Folder();
            name = ::GetWindowText(::GetDlgItem(dlg.m_hWnd, CFileDialog::kNameEdit));
            PostTapOn(::GetDlgItem(dlg.m_hWnd, IDOK));
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.initial;
        EXPECT_EQ(folder, c.folder) << c.initial;
        EXPECT_EQ(name, c.name) << c.initial;
        // The path is put together from the folder actually shown: "\No Such Folder\x.tvk" comes
        // back as "\My Documents\x.tvk".
        EXPECT_EQ(dlg.GetPathName(), std::string(c.folder) + "\\" + c.name);
        EXPECT_EQ(dlg.GetFileExt(), "tvk");
    }
}

TEST_F(Demo, SaveDialogPagesThroughLongFolders)
{
    // Numbers from 10 to 21 have two digits each, so sorting by name and by number gives the same
    // order.
    for (int i = 0; i < 12; ++i)
        std::ofstream(m_root / "My Documents" / ("run" + std::to_string(10 + i) + ".dmo")) << i;
    int first = -1, second = -1, rows = 0;
    std::string tapped;
    WhenIdle([&] {
        auto* dlg = dynamic_cast<CFileDialog*>(CWnd::FromHandle(Foreground()));
        auto* list = dynamic_cast<FileListBox*>(dlg->GetDlgItem(CFileDialog::kList));
        rows = list->VisibleRows();
        first = list->FirstRow();
        CRect r;
        list->GetWindowRect(&r);
        // The last row reads "More...".
        PostTap({r.left + 60, r.top + 2 + (rows - 1) * FileListBox::kRowHeight + FileListBox::kRowHeight / 2});
        // List, rectangle and dialog are copied, being locals of the outer callback; the counters
        // belong to the test and stay references.
        WhenIdle([&, list, r, dlg] {
            second = list->FirstRow();
            PostTap({r.left + 60, r.top + 2 + FileListBox::kRowHeight / 2});
            WhenIdle([&, dlg] {
                tapped = ::GetWindowText(::GetDlgItem(dlg->m_hWnd, CFileDialog::kNameEdit));
                PostTapOn(::GetDlgItem(dlg->m_hWnd, IDCANCEL));
            });
        });
    });
    Menu("File/Save As...");
    PumpPending();
    ASSERT_GT(rows, 1);
    EXPECT_EQ(first, 0);
    // The "More..." row takes one place, so a page shows rows - 1 entries and the next page starts
    // at that index. With 8 rows, entry 7 comes first; entry 0 is "Runs", so entry 7 is the
    // seventh file, "run16.dmo", and 10 + 8 - 2 is 16.
    EXPECT_EQ(second, rows - 1);
    // Folder "Runs" comes first, then the files by name.
    EXPECT_EQ(tapped, "run" + std::to_string(10 + rows - 2) + ".dmo");
}

TEST_F(Demo, AVeryLongMessageKeepsItsButtonsOnScreen)
{
    std::string text(4000, 'x');
    // Puts a space after each seven letters, so that the text has places where it can wrap.
    for (std::size_t i = 7; i < text.size(); i += 8)
        text[i] = ' ';
    CRect box, yes;
    WhenIdle([&] {
        CWnd::FromHandle(Foreground())->GetWindowRect(&box);
        CWnd::FromHandle(::GetDlgItem(Foreground(), IDYES))->GetWindowRect(&yes);
        PostTapOn(::GetDlgItem(Foreground(), IDNO));
    });
    EXPECT_EQ(::MessageBox(AfxGetMainWnd()->m_hWnd, text, "Long", MB_YESNO), IDNO);
    // A rectangle equals its intersection with the client area only if it lies wholly inside, so
    // this checks all four edges at once.
    EXPECT_EQ(box & shell::kClientArea, box);
    EXPECT_EQ(yes & shell::kClientArea, yes);
}

}  // namespace

namespace {

// Input is queued in one batch and the view's reports are compared as a whole, which also proves
// what is not reported: the second press comes as "dbl" without a "down", and neither Ctrl+S nor
// Return produces a text line.
TEST_F(Demo, TheViewTellsOfItsStylusKeysAndTextInScreenPixelsAndMarksTheStylus)
{
    std::vector<std::string> told;
    View()->tell = [&](const std::string& line) { told.push_back(line); };
    CRect view;
    View()->GetWindowRect(&view);
    Input(InputEvent::Kind::StylusDown, 100, 200);
    Input(InputEvent::Kind::StylusMove, 104, 203);
    Input(InputEvent::Kind::StylusUp, 104, 203);
    Input(InputEvent::Kind::StylusDown, 104, 203);  // soon after, near: a double tap
    Input(InputEvent::Kind::StylusUp, 104, 203);
    PumpPending();
    EXPECT_EQ(ScreenAt(104, 203), ColorToPixel(RGB(220, 0, 0))) << "the cross at the last point";
    // Sends one half of a key press, so that Control can be held down while another key is pressed
    // and released.
    auto press = [](InputEvent::Kind kind, UINT vk) {
        InputEvent e;
        e.kind = kind;
        e.code = vk;
        WindowManager::Get().PostInput(e);
    };
    press(InputEvent::Kind::KeyDown, VK_CONTROL);
    Key('S');
    press(InputEvent::Kind::KeyUp, VK_CONTROL);
    Key(VK_RETURN);
    Type("\xC3");  // one code point, as the window system gives them
    // The code point 0xC3 is reported in UTF-8, where it takes the two bytes C3 83. The key
    // numbers are the virtual key codes: 'S' is 83 and Return is 13.
    EXPECT_EQ(told,
              (std::vector<std::string>{"input down 100 200", "input move 104 203", "input up 104 203",
                                        "input dbl 104 203", "input up 104 203", "input key 83 ctrl=1 shift=0",
                                        "input key 13 ctrl=0 shift=0", "input text \xC3\x83"}));
    EXPECT_EQ(view.top, shell::kClientArea.top) << "screen pixels, not the view's";
}

TEST_F(Demo, OverIsSeenOnceTheBarReachesTheEndOfItsTrackDuringARunAndClearedByAStart)
{
    // 4000 ms are 20 ticks of 200 ms, one full round, so the bar passes its end once while no run
    // is on.
    Advance(4000, 100);  // the bar goes round, stopped
    EXPECT_FALSE(View()->overSeen);
    Menu("Start");
    PumpPending();
    // Counts the ticks left until the position, ticks modulo 20, is 19. With 20 ticks gone toEnd
    // is 19: 18 ticks leave the bar one short, and the next 200 ms bring it to the end.
    const int toEnd = 19 - View()->ticks % 20;
    Advance(200 * (toEnd - 1), 100);
    EXPECT_FALSE(View()->overSeen);
    Advance(200, 100);
    EXPECT_TRUE(View()->overSeen);
    Menu("Stop");
    PumpPending();
    EXPECT_TRUE(View()->overSeen) << "it stays seen when the run stops";
    Menu("Start");
    PumpPending();
    EXPECT_FALSE(View()->overSeen);
}

}  // namespace
