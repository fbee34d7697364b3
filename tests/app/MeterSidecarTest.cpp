// What the meter notes beside its data file: the clock of each test's
// start, and the whole sidecar with its clips carried by Save As, Reset
// and the keeping of an unsaved measurement.

#include "app/TestClockNote.h"
#include "formats/MeasurementSidecarData.h"
#include "platform/kernel/Thread.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/MessageBoxWindow.h"
#include "res/tables/ResourceIds.h"
#include "tests/app/MeterAppFixture.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using std::chrono::system_clock;

const std::string kData = "\\Program Files\\TVK-7\\tempdata.tvk";

// Sets TZ for the test's span, as the meter's local clock reads it.
class LocalZone {
public:
    explicit LocalZone(const char* tz)
    {
        // The value is copied at once, because the pointer from getenv may not outlive the setenv
        // below.
        if (const char* was = std::getenv("TZ"))
            m_saved = was;
        // Kept apart from the text, so that a TZ set to nothing is told from one that was not set
        // at all.
        m_had = std::getenv("TZ") != nullptr;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    // Puts back the zone found at construction, so zones can nest: in the test below EST5 goes
    // first and restores CET, then the outer one restores the machine's own. Without tzset the C
    // library could go on with the old rules.
    ~LocalZone()
    {
        if (m_had)
            ::setenv("TZ", m_saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string m_saved;
    bool m_had = false;
};

system_clock::time_point Utc(std::int64_t ms) { return system_clock::time_point(std::chrono::milliseconds(ms)); }

TEST(TestClockNote, UtcMillisecondsAndTheLocalOffsetThen)
{
    // POSIX counts hours west of Greenwich, so CET-1 lies one hour east and gives +3600 s, and
    // summer time from the last Sunday of March to that of October gives +7200 s. EST5 further
    // down gives -5 * 3600 = -18000 s.
    LocalZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // 2027-01-03T16:30:00.250Z, winter; 2027-07-03T16:30:00Z, summer time.
    formats::TestClock winter = testclocknote::At(3, Utc(1798993800250));
    EXPECT_EQ(winter.test, 3);
    EXPECT_EQ(winter.startUnixMs, 1798993800250);
    EXPECT_EQ(winter.utcOffset_s, 3600);
    formats::TestClock summer = testclocknote::At(1, Utc(1814718600000));
    EXPECT_EQ(summer.utcOffset_s, 7200);
    LocalZone west("EST5");
    EXPECT_EQ(testclocknote::At(1, Utc(1798993800000)).utcOffset_s, -18000);
}

class SidecarFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(DeviceFileSystem::SetRoot(m_dir.path()));
        std::filesystem::create_directories(m_dir.path() / "Program Files" / "TVK-7");
    }
    TempDir m_dir;
};

TEST_F(SidecarFolder, ANoteReplacesTheClockOfItsTestAndKeepsTheRest)
{
    std::string error;
    // No sidecar exists yet, so the update has to start from an empty one and create the file.
    ASSERT_TRUE(formats::UpdateSidecar(
        kData,
        [](formats::MeasurementSidecarData& d) {
            formats::MeasurementEvent e;
            e.test = 1;
            e.number = 1;
            e.trigger = "marker";
            d.events.push_back(e);
            d.excluded.push_back({1, ExcludedSpan{1, 2, "door"}});
        },
        error))
        << error;
    ASSERT_TRUE(testclocknote::Note(kData, formats::TestClock{1, 1000, 0}, error)) << error;
    ASSERT_TRUE(testclocknote::Note(kData, formats::TestClock{2, 2000, 60}, error)) << error;
    // A second note for test 1: its entry goes from 1000 ms and 0 s to 3000 ms and 120 s, and the
    // list stays at two clocks, not three.
    ASSERT_TRUE(testclocknote::Note(kData, formats::TestClock{1, 3000, 120}, error)) << error;
    std::optional<formats::MeasurementSidecarData> d = formats::ReadSidecar(kData, error);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->tests.size(), 2u);
    EXPECT_EQ(d->ClockOf(1)->startUnixMs, 3000);
    EXPECT_EQ(d->ClockOf(1)->utcOffset_s, 120);
    EXPECT_EQ(d->ClockOf(2)->startUnixMs, 2000);
    EXPECT_EQ(d->events.size(), 1u);
    EXPECT_EQ(d->excluded.size(), 1u);
}

class MeterSidecar : public MeterApp {
protected:
    // The jacket is found some time after the launch, so this polls for up to 300 * 10 ms = 3 s.
    // Call it before StartStop, which begins no test without a jacket.
    void LaunchWithJacket()
    {
        PlugIn("calibrator:94");
        Launch();
        for (int i = 0; i < 300 && !App().m_device.IsPresent(); ++i)
            Thread::Sleep(10);
        ASSERT_TRUE(App().m_device.IsPresent());
    }
    // SendMessage returns when the command has been handled, so a dialog it opens runs within this
    // call. Whatever is to answer that dialog must be queued beforehand with WhenIdle.
    void Command(UINT id)
    {
        AfxGetMainWnd()->SendMessage(WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0);
        PumpPending();
    }
    // Names the file in the save-file dialog in front and presses OK.
    void SaveAsIn(const std::string& name)
    {
        WhenIdle([name] {
            auto* files = dynamic_cast<CFileDialog*>(CWnd::FromHandle(Foreground()));
            ASSERT_NE(files, nullptr);
            files->SetDlgItemText(CFileDialog::kNameEdit, name);
            PostTapOn(files->GetDlgItem(IDOK)->m_hWnd);
        });
    }
    std::filesystem::path Root() const { return m_dir.path() / "root"; }
    // A file that cannot be opened gives an empty string, so a comparison with expected bytes
    // fails without a separate check for existence.
    std::string Bytes(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Two events of test 1 beside the data file, the first with its clip.
    void EventsBesideTheDataFile()
    {
        std::string error;
        ASSERT_TRUE(formats::UpdateSidecar(
            App().m_dataPath,
            [](formats::MeasurementSidecarData& d) {
                for (int n = 1; n <= 2; ++n) {
                    formats::MeasurementEvent e;
                    e.test = 1;
                    e.number = n;
                    e.trigger = "level";
                    e.start_s = n;
                    e.clip = n == 1 ? "tempdata-event001.wav" : "tempdata-event002.wav";
                    d.events.push_back(e);
                }
                d.excluded.push_back({1, ExcludedSpan{0.5, 0.7, "cough"}});
            },
            error))
            << error;
        // Event 2 names a clip that gets no file, so a save or a reset has to cope with one that
        // is absent. The temporary stream closes at the end of the statement, which puts the bytes
        // on disk.
        std::ofstream(ProgramFile("tempdata-event001.wav"), std::ios::binary) << "RIFF one";
    }
    std::optional<formats::MeasurementSidecarData> SidecarOf(const std::string& device)
    {
        std::string error;
        std::optional<formats::MeasurementSidecarData> d = formats::ReadSidecar(device, error);
        // EXPECT rather than ASSERT, as ASSERT may stand only in functions that return void. The
        // caller has to test the result before using it.
        EXPECT_TRUE(d) << error;
        return d;
    }
};

// The cast cuts to whole milliseconds, so a start within the same millisecond equals the bound;
// hence the comparisons with >= and <=.
std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST_F(MeterSidecar, EachNewTestNotesTheClockOfItsStart)
{
    LaunchWithJacket();
    App().m_testNumber = 2;
    const std::int64_t before = NowMs();
    View().StartStop();
    const std::int64_t after = NowMs();
    ASSERT_EQ(App().m_running.load(), 1);
    auto d = SidecarOf(App().m_dataPath);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->tests.size(), 1u);
    const formats::TestClock first = d->tests[0];
    EXPECT_EQ(first.test, 2);
    EXPECT_GE(first.startUnixMs, before);
    EXPECT_LE(first.startUnixMs, after);
    // The expected offset is worked out anew from the noted instant, so the test holds in whatever
    // zone the machine has.
    EXPECT_EQ(first.utcOffset_s, testclocknote::At(2, Utc(first.startUnixMs)).utcOffset_s);

    // Stopped and started again, the test goes on from its first start.
    View().StartStop();
    // The pause makes a start noted afresh differ by at least 5 ms; without it both could fall in
    // one millisecond and the comparison below would prove nothing.
    Thread::Sleep(5);
    View().StartStop();
    d = SidecarOf(App().m_dataPath);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->tests.size(), 1u);
    EXPECT_EQ(d->tests[0].startUnixMs, first.startUnixMs);

    // The reset button begins test 3, whose start is its own.
    View().StartStop();
    CTVKView::OnResetButton(&View(), 0, 0);
    View().StartStop();
    d = SidecarOf(App().m_dataPath);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->tests.size(), 2u);
    ASSERT_TRUE(d->ClockOf(3));
    EXPECT_GE(d->ClockOf(3)->startUnixMs, first.startUnixMs);
    EXPECT_EQ(d->ClockOf(2)->startUnixMs, first.startUnixMs);
    View().StartStop();
}

TEST_F(MeterSidecar, SaveAsMovesTheSidecarAndItsClipsUnderTheNewName)
{
    LaunchWithJacket();
    // One start and stop puts the clock of test 1 into the sidecar, which the check on
    // saved->tests needs.
    View().StartStop();
    View().StartStop();
    EventsBesideTheDataFile();
    // An older measurement of that name had a clip of its own.
    std::ofstream(Root() / "My Documents" / "run1-event005.wav") << "old";
    // The old sidecar is what ties run1-event005.wav to the old measurement; saving over that name
    // has to remove the clip along with it.
    std::ofstream(Root() / "My Documents" / "run1.json")
        << "{\"events\":[{\"test\":1,\"number\":5,\"clip\":\"run1-event005.wav\"}]}";
    SaveAsIn("run1");
    Command(ID_FILE_SAVE_AS);
    ASSERT_TRUE(std::filesystem::exists(Root() / "My Documents" / "run1.tvk"));
    auto saved = SidecarOf("\\My Documents\\run1.tvk");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->events.size(), 2u);
    EXPECT_EQ(saved->events[0].clip, "run1-event001.wav");
    EXPECT_EQ(saved->events[1].clip, "") << "its clip was never there";
    ASSERT_EQ(saved->excluded.size(), 1u);
    EXPECT_EQ(saved->excluded[0].span.reason, "cough");
    ASSERT_EQ(saved->tests.size(), 1u) << "the clock of the test's start";
    EXPECT_EQ(Bytes(Root() / "My Documents" / "run1-event001.wav"), "RIFF one");
    EXPECT_FALSE(std::filesystem::exists(Root() / "My Documents" / "run1-event005.wav"));
    // The data file starts again with nothing beside it.
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("tempdata.json")));
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("tempdata-event001.wav")));
}

TEST_F(MeterSidecar, ResetTakesTheSidecarAndItsClipsAway)
{
    LaunchWithJacket();
    View().StartStop();
    View().StartStop();
    EventsBesideTheDataFile();
    // The sidecar names two clips but one file exists, so the reset has to get past the absent one
    // and still delete the other.
    Command(ID_FILE_RESET);
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("tempdata.json")));
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("tempdata-event001.wav")));
}

// A start-of-test item (job A, area B, test 1) and one interval of zeros.
std::string OneTest()
{
    // The length is given because the literal holds zero bytes, and a plain char pointer would end
    // the string after one byte. The pieces add up to it: 9 + 6 + 6 + 4 = 25.
    std::string start("\x7A\0\0\0\0\0\0\0\0\xFF\xFE\xFF\x01\x41\x00\xFF\xFE\xFF\x01\x42\x00\x01\0\0\0", 25);
    std::string interval = "\x6F\x01";
    for (int g = 0; g < 3; ++g)
        interval += '\x01' + std::string(60, '\0');
    interval += std::string(160, '\0');
    return start + interval;
}

TEST_F(MeterSidecar, AnUnsavedMeasurementKeepsItsSidecarAndClips)
{
    // What a run that did not end cleanly left: the data file, its sidecar and a clip.
    std::ofstream(ProgramFile("tempdata.tvk"), std::ios::binary) << OneTest();
    std::ofstream(ProgramFile("tempdata.json"))
        << "{\"events\":[{\"test\":1,\"number\":1,\"trigger\":\"marker\",\"clip\":\"tempdata-event001.wav\"}],"
           "\"excluded\":[{\"test\":1,\"from_s\":0,\"to_s\":0.1,\"reason\":\"start\"}]}";
    std::ofstream(ProgramFile("tempdata-event001.wav"), std::ios::binary) << "RIFF kept";
    // The start tells where the measurement is kept.
    std::string told;
    // The box comes up inside Launch, which waits for its answer, so the answer is queued first.
    // The title is read before Return is posted to close the box.
    WhenIdle([&told] {
        HWND box = Foreground();
        if (box && CWnd::FromHandle(box)->GetClassName() == MessageBoxWindow::kClassName)
            told = CWnd::FromHandle(box)->GetWindowText();
        PostKey(VK_RETURN);
    });
    Launch();
    EXPECT_EQ(told, "Data File");
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(Root() / "My Documents"))
        kept.push_back(entry.path().filename().string());
    // Directory order is not defined. Sorted, '-' comes before '.' and ".json" before ".tvk", so
    // clip, sidecar and data file stand at 0, 1 and 2.
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 3u);
    // What follows "Unsaved " is not fixed here, so the base is cut from the clip's name and the
    // other two names are checked against it.
    const std::string base = kept[0].substr(0, kept[0].size() - std::string("-event001.wav").size());
    EXPECT_EQ(base.rfind("Unsaved ", 0), 0u) << base;
    EXPECT_EQ(kept[0], base + "-event001.wav");
    EXPECT_EQ(kept[1], base + ".json");
    EXPECT_EQ(kept[2], base + ".tvk");
    auto d = SidecarOf("\\My Documents\\" + base + ".tvk");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->events.size(), 1u);
    EXPECT_EQ(d->events[0].clip, base + "-event001.wav");
    EXPECT_EQ(d->excluded.size(), 1u);
    EXPECT_EQ(Bytes(Root() / "My Documents" / kept[0]), "RIFF kept");
    // The originals are gone, so the files were moved and not copied, and the new data file starts
    // with nothing beside it.
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("tempdata-event001.wav")));
    EXPECT_FALSE(std::filesystem::exists(ProgramFile("tempdata.json")));
}

}  // namespace
