// Select Input / Calibrate: inputs with their routing and constants, the
// calibration part, the calibrator value, Calibrate and Clear, the
// question on OK, and constants that are no numbers.

#include "calibration/CalibratorValue.h"
#include "platform/kernel/Clock.h"
#include "platform/ui/SoftInputPanel.h"
#include "tests/calibration/SelectInputFixture.h"

#include <functional>
#include <limits>

namespace {

constexpr int kPart[] = {
    IDC_CAL_HEADING,    IDC_CONSTANTS_LABEL, IDC_CONSTANT,  IDC_CURRENT_LABEL, IDC_CURRENT_SPL, IDC_CALIBRATOR_LABEL,
    IDC_CALIBRATOR_SPL, IDC_CALIBRATOR_SPIN, IDC_CALIBRATE, IDC_CLEAR,         IDC_INSTRUCTIONS};

TEST_F(SelectInput, OpensOnItsInputWithTheDisplayedConstantAndThePartHidden)
{
    // Made with 0.0 everywhere and then 41.5 for input 3 alone, so the 40.8 shown (41.5 - 0.7) can
    // only come from the selected input's constant. It must be set before Create, which already
    // applies it.
    Make(3, 0.0);
    Dlg().constants[3] = 41.5;
    ASSERT_TRUE(Dlg().Create(IDD_SELECT_INPUT));
    Dlg().ShowWindow(SW_SHOW);
    PumpPending();
    EXPECT_EQ(Dlg().GetCheckedRadioButton(IDC_INPUT_FIRST, IDC_INPUT_LAST), IDC_INPUT_FIRST + 3);
    EXPECT_EQ(Text(IDC_CONSTANT), "40.8");
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "94.0");
    // The spin counts tenths of a decibel: 94.0 dB is position 940, and the range 0 to 1200 is 0.0
    // to 120.0 dB.
    EXPECT_EQ(static_cast<CSpinButtonCtrl*>(Item(IDC_CALIBRATOR_SPIN))->GetPos32(), 940);
    int lo = 0, hi = 0;
    static_cast<CSpinButtonCtrl*>(Item(IDC_CALIBRATOR_SPIN))->GetRange32(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1200);
    EXPECT_EQ(static_cast<CSpinButtonCtrl*>(Item(IDC_CALIBRATOR_SPIN))->GetBuddy(), Item(IDC_CALIBRATOR_SPL));
    EXPECT_EQ(Text(IDC_CALIBRATE_TOGGLE), "Calibrate...");
    for (int id : kPart)
        EXPECT_FALSE(Item(id)->IsWindowVisible()) << id;
    EXPECT_EQ(Dlg().timer, 0u);
    EXPECT_EQ(Dlg().changed, 0);
    // The opening applies the input: routed, and both analyzers on its constant.
    ASSERT_FALSE(m_jacket.routed.empty());
    EXPECT_EQ(m_jacket.routed.back(), (RoutingJacket::Route{2, 1}));
    EXPECT_EQ(RunOffset(), 41.5f);
    EXPECT_EQ(MonitorOffset(), 41.5f);
    EXPECT_EQ(Item(IDC_CAL_HEADING)->GetFont(), &Dlg().m_smallBoldFont);
}

TEST_F(SelectInput, EachInputRoutesItsDeviceTypeAndGivesTheAnalyzersItsConstant)
{
    Open();
    // Changed behind the dialog's back after it opened, so each click below must fetch the
    // constant afresh. A different value per input shows up a wrong index.
    for (int i = 0; i < CSelectInputDlg::kInputs; ++i)
        Dlg().constants[i] = 40.0 + i;
    const struct {
        const char* text;
        int type;
    } inputs[] = {{"JX7M", 0},      {"JX7M - 2nd", 0},  {"JX 4R - A", 2},        {"JX 4R - B", 2},
                  {"JX 4R - C", 2}, {"Mic Dynamic", 0}, {"RCA (Channel #1)", 3}, {"JX 6R", 2}};
    for (int i = 0; i < CSelectInputDlg::kInputs; ++i) {
        const int id = IDC_INPUT_FIRST + i;
        EXPECT_EQ(Text(id), inputs[i].text);
        // Emptied before each click, so the comparison also proves that one click routes exactly
        // once. Input 0 is already selected, yet clicking it routes and applies its constant
        // again.
        m_jacket.routed.clear();
        Click(id);
        EXPECT_EQ(Dlg().input, i);
        EXPECT_EQ(m_jacket.routed, (std::vector<RoutingJacket::Route>{{inputs[i].type, 1}})) << inputs[i].text;
        EXPECT_EQ(RunOffset(), float(40.0 + i)) << inputs[i].text;
        EXPECT_EQ(MonitorOffset(), float(40.0 + i)) << inputs[i].text;
        EXPECT_EQ(Text(IDC_CONSTANT), CalibratorValue::Text(40.0 + i - 0.7)) << inputs[i].text;
        EXPECT_EQ(Dlg().GetCheckedRadioButton(IDC_INPUT_FIRST, IDC_INPUT_LAST), id);
    }
}

TEST_F(SelectInput, OnlyADifferentInputCountsAsAChange)
{
    Open(0);
    Click(IDC_INPUT_FIRST);
    EXPECT_EQ(Dlg().changed, 0) << "the input already selected";
    Click(IDC_INPUT_FIRST + 1);
    EXPECT_EQ(Dlg().changed, 1);
    Click(IDC_INPUT_FIRST);
    // The flag records that something was changed, not that the input differs from the one at
    // opening, so it is not taken back on return to input 0.
    EXPECT_EQ(Dlg().changed, 1) << "going back keeps it set";
}

TEST_F(SelectInput, TheToggleShowsAndHidesThePartWithItsTimer)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    EXPECT_EQ(Dlg().calibrationShown, 1);
    EXPECT_EQ(Text(IDC_CALIBRATE_TOGGLE), "Hide...");
    EXPECT_EQ(Dlg().timer, CSelectInputDlg::kTimerId);
    for (int id : kPart) {
        EXPECT_TRUE(Item(id)->IsWindowVisible()) << id;
        EXPECT_TRUE(Item(id)->IsWindowEnabled()) << id;
    }
    Click(IDC_CALIBRATE_TOGGLE);
    EXPECT_EQ(Dlg().calibrationShown, 0);
    EXPECT_EQ(Text(IDC_CALIBRATE_TOGGLE), "Calibrate...");
    EXPECT_EQ(Dlg().timer, 0u);
    for (int id : kPart) {
        EXPECT_FALSE(Item(id)->IsWindowVisible()) << id;
        EXPECT_FALSE(Item(id)->IsWindowEnabled()) << id;
    }
}

// Being disabled is separate from being hidden: with the part open, choosing the RCA input leaves
// its controls on screen but dead, and choosing another input revives them.
TEST_F(SelectInput, TheRcaInputShowsThePartDisabled)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    Click(IDC_INPUT_FIRST + CSelectInputDlg::kRcaInput);
    for (int id : kPart) {
        EXPECT_TRUE(Item(id)->IsWindowVisible()) << id;
        EXPECT_FALSE(Item(id)->IsWindowEnabled()) << id;
    }
    // A tap on the disabled Calibrate does nothing.
    LinkRecord(100.0f);
    // With 100 dB linked and the calibrator at 94.0, a live button would move the constant by -6
    // dB without asking, so an unchanged constant shows that the tap was ignored. TapItem goes by
    // screen position, where Click sends its message straight to the button.
    TapItem(IDC_CALIBRATE);
    EXPECT_EQ(Dlg().constants[CSelectInputDlg::kRcaInput], kDefault);
    Click(IDC_INPUT_FIRST + 7);
    for (int id : kPart)
        EXPECT_TRUE(Item(id)->IsWindowEnabled()) << id;
}

TEST_F(SelectInput, TheTimerShowsTheNewestLevelEvery200Ms)
{
    // Frozen before the dialog opens, so that the timer's 200 ms are counted only by the Advance
    // calls and not by the machine's speed.
    Clock::Freeze();
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    Advance(200, 20);
    EXPECT_EQ(Text(IDC_CURRENT_SPL), "0.0 dB") << "nothing recorded yet";
    LinkRecord(93.96f);
    // 180 ms and then 20 ms complete one period since the last tick, so the new level must appear
    // at the second step and not at the first.
    Advance(180, 20);
    EXPECT_EQ(Text(IDC_CURRENT_SPL), "0.0 dB") << "not before the 200 ms";
    Advance(20, 20);
    EXPECT_EQ(Text(IDC_CURRENT_SPL), "94.0");
    LinkRecord(112.34f);
    Advance(200, 20);
    EXPECT_EQ(Text(IDC_CURRENT_SPL), "112.3");
    // Hidden, it stops.
    Click(IDC_CALIBRATE_TOGGLE);
    LinkRecord(60.0f);
    // Two whole periods: a timer still running would have replaced 112.3 with 60.0.
    Advance(400, 20);
    EXPECT_EQ(Text(IDC_CURRENT_SPL), "112.3");
}

TEST_F(SelectInput, TheCalibratorValueIsClampedShownWithOneDecimalAndMovesTheSpin)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    auto* spin = static_cast<CSpinButtonCtrl*>(Item(IDC_CALIBRATOR_SPIN));
    const struct {
        const char* entered;
        const char* shown;
        int position;
    } cases[] = {
        {"130", "120.0", 1200}, {"-5", "0.0", 0},          {"114", "114.0", 1140},
        {"45", "45.0", 450},    {"94.5 dB", "94.5", 945},  {"abc", "0.0", 0},
        {"nan", "0.0", 0},      {"120.04", "120.0", 1200}, {"", "0.0", 0},
    };
    for (const auto& c : cases) {
        // Puts a known other value in between. "abc" and "nan" both end at 0.0 and position 0, so
        // without this step the second would pass on what the first left behind.
        Replace(IDC_CALIBRATOR_SPL, "1.0");
        Replace(IDC_CALIBRATOR_SPL, c.entered);
        EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), c.shown) << c.entered;
        EXPECT_EQ(spin->GetPos32(), c.position) << c.entered;
    }
    // The spin moved to 1015 (as its arrows move it: position, then the scroll).
    spin->SetPos32(1015);
    // The scroll message goes to the dialog, with the spin's handle in lParam to say which control
    // moved. Position 1015 reads as 101.5 dB.
    Dlg().SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1015), reinterpret_cast<LPARAM>(spin->m_hWnd));
    PumpPending();
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "101.5");
    // And by a tap on its upper arrow.
    CRect r;
    spin->GetWindowRect(&r);
    // Two pixels below the top edge lies in the upper arrow; one step adds 1 to the position,
    // which is 0.1 dB.
    Tap(r.CenterPoint().x, r.top + 2);
    EXPECT_EQ(spin->GetPos32(), 1016);
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "101.6");
}

TEST_F(SelectInput, DigitsTypedIntoTheFieldStayAsTypedUntilItIsLeft)
{
    // The input panel is shared by the whole process, so it is lowered first; otherwise its being
    // up after the tap would prove nothing.
    SoftInputPanel::Get().Lower();
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    // This lookup relies on the spin's id coming directly after the field's.
    auto* spin = static_cast<CSpinButtonCtrl*>(Item(IDC_CALIBRATOR_SPL + 1));
    TapItem(IDC_CALIBRATOR_SPL);
    EXPECT_TRUE(SoftInputPanel::Get().IsUp()) << "an editable field raises the input panel";
    ::SendMessage(Item(IDC_CALIBRATOR_SPL)->m_hWnd, EM_SETSEL, 0, -1);
    Type("11");
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "11");
    // The spin follows each keystroke although the text is left alone: "11" is 11.0 dB, so 110,
    // and a further "4" makes it 1140.
    EXPECT_EQ(spin->GetPos32(), 110);
    Type("4");
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "114");
    EXPECT_EQ(spin->GetPos32(), 1140);
    // Out of range it is put right at once.
    Type("0");
    // "1140" is over 120 and is rewritten as "120.0" with the caret at its end, which the four
    // backspaces below need to get down to "1".
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "120.0");
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    Key(VK_BACK);
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "1");
    Type("01.5");
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "101.5");
    // Leaving the field writes the value in its form.
    Replace(IDC_CALIBRATOR_SPL, "101");
    // A tap takes the focus out of the field, which lowers the panel and formats the text. Click
    // would send its message to the button without touching the field.
    TapItem(IDC_CLEAR);
    EXPECT_FALSE(SoftInputPanel::Get().IsUp());
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "101.0");
}

TEST_F(SelectInput, TheFieldCanBeClearedAndRetypedAsAUserTypes)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    LinkRecord(94.0f);
    TapItem(IDC_CALIBRATOR_SPL);
    // The caret goes behind the last character, so that each backspace takes one off the end of
    // "94.0".
    Key(VK_END);
    // Emptied a character at a time, it stays as typed: empty included.
    const char* left[] = {"94.", "94", "9", ""};
    for (const char* expected : left) {
        Key(VK_BACK);
        EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), expected);
    }
    const char* typed[] = {"9", "93", "93.", "93.5"};
    for (const char* expected : typed) {
        // Types only the last character of the expected text, since the ones before it are already
        // in the field.
        Type(std::string(1, expected[std::string(expected).size() - 1]));
        EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), expected);
    }
    TapItem(IDC_CALIBRATE);
    EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), "93.5");
    // 93.5 - 94.0 moves the constant by -0.5, from 42.8 to 42.3, shown as 41.6. The half-typed
    // values on the way had no effect on it.
    EXPECT_NEAR(Dlg().constants[0], kDefault - 0.5, 1e-5);
    EXPECT_EQ(Text(IDC_CONSTANT), "41.6");
}

TEST_F(SelectInput, TheFieldsTextIsSelectedByEveryUsualGesture)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    CRect field;
    Item(IDC_CALIBRATOR_SPL)->GetWindowRect(&field);
    const int y = field.CenterPoint().y;
    // Each selects the whole "94.0", which the typed text then replaces.
    const struct {
        const char* gesture;
        std::function<void()> select;
        const char* typed;
    } cases[] = {
        {"double tap",
         [&] {
             // Two taps on the same spot with nothing between them, so that they count as one
             // double tap.
             Tap(field.left + 8, y);
             Tap(field.left + 8, y);
         },
         "101"},
        {"ctrl+a",
         [&] {
             TapItem(IDC_CALIBRATOR_SPL);
             Chord(VK_CONTROL, 'A');
         },
         "114"},
        {"shift+end",
         [&] {
             TapItem(IDC_CALIBRATOR_SPL);
             Key(VK_HOME);
             Chord(VK_SHIFT, VK_END);
         },
         "104"},
        {"drag",
         [&] {
             // The drag starts and ends one pixel inside the field, with a move halfway, so that
             // it sweeps over all the text.
             Input(InputEvent::Kind::StylusDown, field.left + 1, y);
             Input(InputEvent::Kind::StylusMove, field.CenterPoint().x, y);
             Input(InputEvent::Kind::StylusMove, field.right - 1, y);
             Input(InputEvent::Kind::StylusUp, field.right - 1, y);
             PumpPending();
         },
         "89.5"},
    };
    for (const auto& c : cases) {
        Replace(IDC_CALIBRATOR_SPL, "94.0");
        // A tap away from the field, so that the next on it is a first one.
        TapItem(IDC_CONSTANT);
        c.select();
        int start = -1, end = -1;
        static_cast<CEdit*>(Item(IDC_CALIBRATOR_SPL))->GetSel(start, end);
        EXPECT_EQ(start, 0) << c.gesture;
        // "94.0" has four characters, so a selection from 0 to 4 is the whole text.
        EXPECT_EQ(end, 4) << c.gesture;
        Type(c.typed);
        EXPECT_EQ(Text(IDC_CALIBRATOR_SPL), c.typed) << c.gesture;
    }
}

TEST_F(SelectInput, CalibrateRefusesAReadingOutOfTheInputsRange)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    const struct {
        bool under;
        bool over;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        // The flags decide, not the level. At 12 dB the step would be 82 dB and would bring up the
        // question about large steps, so a notice here shows that the range is checked first.
        LinkRecord(c.over ? 131.0f : 12.0f, c.under, c.over);
        Replace(IDC_CALIBRATOR_SPL, "94.0");
        Asked asked;
        // Must be arranged before the click, which does not return while the box is open.
        AnswerNextBox(IDOK, asked);
        Click(IDC_CALIBRATE);
        EXPECT_EQ(asked.boxes, 1) << c.over;
        EXPECT_EQ(asked.caption, "Calibration");
        EXPECT_FALSE(asked.question) << "a notice, not a question";
        EXPECT_EQ(Dlg().constants[0], kDefault);
        EXPECT_EQ(Text(IDC_CONSTANT), "42.1");
        EXPECT_EQ(RunOffset(), 42.8f);
        EXPECT_EQ(Dlg().changed, 0);
    }
}

TEST_F(SelectInput, CalibrateAsksBeforeMovingTheConstantMoreThanTenDecibels)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    // A calibrator of 94 dB heard at 54 dB: a 40 dB step.
    LinkRecord(54.0f);
    Replace(IDC_CALIBRATOR_SPL, "94.0");
    Asked asked;
    AnswerNextBox(IDNO, asked);
    Click(IDC_CALIBRATE);
    EXPECT_EQ(asked.boxes, 1);
    EXPECT_TRUE(asked.question);
    EXPECT_EQ(Dlg().constants[0], kDefault) << "No keeps the constant";
    EXPECT_EQ(Dlg().changed, 0);
    // The same Asked is used again, so its count goes on to 2. Declining left the constant at
    // 42.8, so the second click offers the same 40 dB step.
    AnswerNextBox(IDYES, asked);
    Click(IDC_CALIBRATE);
    EXPECT_EQ(asked.boxes, 2);
    EXPECT_NEAR(Dlg().constants[0], kDefault + 40.0, 1e-5);
    EXPECT_EQ(Text(IDC_CONSTANT), "82.1");
    EXPECT_EQ(Dlg().changed, 1);
    // Ten decibels exactly are taken without a question (the box would
    // hang the test here, unanswered).
    LinkRecord(84.0f);
    // 94 - 84 is exactly 10, so the limit itself is still allowed: 82.8 becomes 92.8, which is the
    // default plus 50.
    Click(IDC_CALIBRATE);
    EXPECT_NEAR(Dlg().constants[0], kDefault + 50.0, 1e-4);
}

TEST_F(SelectInput, CalibrateShiftsTheConstantByTheCalibratorLessTheMeasuredLevel)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    LinkRecord(100.0f);
    LinkRecord(112.3f);  // the newest
    Replace(IDC_CALIBRATOR_SPL, "114.0");
    Click(IDC_CALIBRATE);
    // 114.0 - 112.3 = 1.7. Reading the older 100.0 would give a step of 14 dB and a question. The
    // tolerance is there because the level is a float, which holds 112.3 only nearly.
    EXPECT_NEAR(Dlg().constants[0], kDefault + 1.7, 1e-5);
    EXPECT_EQ(Text(IDC_CONSTANT), "43.8");
    EXPECT_EQ(RunOffset(), static_cast<float>(Dlg().constants[0]));
    EXPECT_EQ(MonitorOffset(), static_cast<float>(Dlg().constants[0]));
    EXPECT_EQ(Dlg().changed, 1);
    for (int i = 1; i < CSelectInputDlg::kInputs; ++i)
        EXPECT_EQ(Dlg().constants[i], kDefault) << "only the selected input's constant";
}

TEST_F(SelectInput, BelowEightyTheCalibratorValueIsTheDisplayedConstant)
{
    Open(2);
    Click(IDC_CALIBRATE_TOGGLE);
    // Two levels far apart must give the same constant, which shows that the reading plays no part
    // below 80. The stored value is 45.0 + 0.7 = 45.7.
    for (float level : {112.3f, 20.0f}) {
        LinkRecord(level);
        Replace(IDC_CALIBRATOR_SPL, "45.0");
        Click(IDC_CALIBRATE);
        EXPECT_EQ(Text(IDC_CONSTANT), "45.0") << level;
        EXPECT_NEAR(Dlg().constants[2], 45.7, 1e-9) << level;
    }
    // 79.9 is still below (a step of 34.9 dB, so asked first); 80.0 is
    // measured against.
    Replace(IDC_CALIBRATOR_SPL, "79.9");
    Asked asked;
    AnswerNextBox(IDYES, asked);
    Click(IDC_CALIBRATE);
    EXPECT_EQ(asked.boxes, 1);
    EXPECT_EQ(Text(IDC_CONSTANT), "79.9");
    // Reads 80.4 against 80.0, so 80.6 falls by 0.4 to 80.2. Taken as a displayed constant, 80.0
    // would have given 80.7 instead.
    LinkRecord(79.9f + 0.5f);
    Replace(IDC_CALIBRATOR_SPL, "80.0");
    Click(IDC_CALIBRATE);
    EXPECT_NEAR(Dlg().constants[2], 80.6 + (80.0 - 80.4), 1e-5);
}

TEST_F(SelectInput, AtEightyOrMoreWithNothingRecordedCalibrateDoesNothing)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    // The field still holds the 94.0 it opened with, so a reading is needed and there is none. No
    // box may come up either, as nothing here would answer it.
    Click(IDC_CALIBRATE);
    EXPECT_EQ(Dlg().constants[0], kDefault);
    EXPECT_EQ(Dlg().changed, 0);
    EXPECT_EQ(Text(IDC_CONSTANT), "42.1");
}

TEST_F(SelectInput, ClearSetsTheConstantToZeroShownAsMinusZeroPointSeven)
{
    Open(1);
    Click(IDC_CALIBRATE_TOGGLE);
    // Goes from 42.8 to 0 without a question: the 10 dB limit belongs to Calibrate, not to Clear.
    Click(IDC_CLEAR);
    EXPECT_EQ(Dlg().constants[1], 0.0);
    EXPECT_EQ(Text(IDC_CONSTANT), "-0.7");
    EXPECT_EQ(RunOffset(), 0.0f);
    EXPECT_EQ(MonitorOffset(), 0.0f);
    EXPECT_EQ(Dlg().changed, 1);
}

TEST_F(SelectInput, TheAnalyzersTakeEachConstantLessTheGainOfTheDisplayRange)
{
    Make(0);
    // Set between Make and Create, because opening already hands the analyzers their offset: 42.8
    // - 20 = 22.8.
    Dlg().rangeGain = 20;
    ASSERT_TRUE(Dlg().Create(IDD_SELECT_INPUT));
    PumpPending();
    EXPECT_EQ(RunOffset(), 42.8f - 20.0f);
    Click(IDC_CALIBRATE_TOGGLE);
    // Levels are read with the gain taken off, so the constant itself moves
    // by the difference only.
    LinkRecord(93.5f);
    Click(IDC_CALIBRATE);
    EXPECT_NEAR(Dlg().constants[0], kDefault + 0.5, 1e-5);
    EXPECT_EQ(RunOffset(), static_cast<float>(Dlg().constants[0]) - 20.0f);
    Click(IDC_CLEAR);
    // The gain still comes off a cleared constant, so the offset is 0 - 20.
    EXPECT_EQ(MonitorOffset(), -20.0f);
}

TEST_F(SelectInput, AConstantThatIsNoNumberIsRefusedAndToldOnce)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    int boxes = 0;
    std::string said;
    for (float level : bad) {
        LinkRecord(level);
        // Queued before each click but expected to find a box only the first time. Later rounds
        // must refuse the value silently, so the count over all three stays at 1.
        WhenIdle([&] {
            if (CWnd* box = Box()) {
                ++boxes;
                said = box->GetWindowText();
                PostKey(VK_RETURN);
            }
        });
        Click(IDC_CALIBRATE);
        EXPECT_EQ(Dlg().constants[0], kDefault) << level;
        EXPECT_EQ(Text(IDC_CONSTANT), "42.1") << level;
        EXPECT_EQ(RunOffset(), 42.8f) << level;
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(said, "Calibration");
    EXPECT_EQ(Dlg().changed, 0);
    // A sound level after them is taken as usual.
    LinkRecord(93.0f);
    Click(IDC_CALIBRATE);
    EXPECT_NEAR(Dlg().constants[0], kDefault + 1.0, 1e-5);
}

// ---- Closing, as the caller sees it.

TEST_F(SelectInput, OkWithoutAChangeClosesWithoutAQuestion)
{
    Make(4);
    bool asked = false;
    // DoModal returns only when the dialog has closed, so the steps are queued before it and run
    // from its loop. The inner WhenIdle looks again once the posted tap has been handled.
    WhenIdle([&] {
        asked = Box() != nullptr;
        PostTapOn(Item(IDOK)->m_hWnd);
        WhenIdle([&] { asked |= Box() != nullptr; });
    });
    EXPECT_EQ(Dlg().DoModal(), IDOK);
    EXPECT_FALSE(asked);
    EXPECT_EQ(Dlg().input, 4);
}

TEST_F(SelectInput, AfterAChangeOkAsksAndTheAnswerDecides)
{
    const struct {
        int answer;
        INT_PTR result;
    } cases[] = {{IDYES, IDOK}, {IDNO, IDCANCEL}, {IDCANCEL, IDCANCEL}};
    for (const auto& c : cases) {
        // A new dialog for each answer, since the change flag stays set once it has been raised.
        Make(0);
        std::string caption;
        bool openAfterCancel = false;
        WhenIdle([&] {
            // Opens the part so that its timer is running; otherwise the check for a stopped timer
            // at the end would hold without any work done.
            Click(IDC_CALIBRATE_TOGGLE);
            Click(IDC_CLEAR);
            // Posted, not sent: a sent click would not return until the question was closed, and
            // the callback that answers it would never be queued.
            PostTapOn(Item(IDOK)->m_hWnd);
            WhenIdle([&] {
                CWnd* box = Box();
                ASSERT_NE(box, nullptr);
                caption = box->GetWindowText();
                // The question, its icon and its three buttons.
                if (c.answer == IDYES) {
                    EXPECT_TRUE(ScreenMatchesGolden("select_input_question"));
                }
                PostTapOn(box->GetDlgItem(c.answer)->m_hWnd);
                // Yes and No both end DoModal, but Cancel only returns to the dialog, so a second
                // tap is needed here or the loop would run on.
                if (c.answer == IDCANCEL) {
                    WhenIdle([&] {
                        // The box is gone, the dialog stays: Cancel ends it.
                        openAfterCancel = Box() == nullptr && ::IsWindow(Dlg().m_hWnd);
                        PostTapOn(Item(IDCANCEL)->m_hWnd);
                    });
                }
            });
        });
        EXPECT_EQ(Dlg().DoModal(), c.result) << c.answer;
        EXPECT_EQ(caption, "Select Input");
        EXPECT_EQ(openAfterCancel, c.answer == IDCANCEL);
        EXPECT_EQ(Dlg().timer, 0u) << "closing stops the timer";
    }
}

TEST_F(SelectInput, CancelClosesWithoutAQuestionWhateverChanged)
{
    Make(0);
    bool asked = false;
    WhenIdle([&] {
        // Choosing another input raises the change flag, so OK would ask here. Escape must close
        // the dialog as Cancel does, without the question.
        Click(IDC_INPUT_FIRST + 2);
        PostKey(VK_ESCAPE);
        WhenIdle([&] { asked = Box() != nullptr; });
    });
    EXPECT_EQ(Dlg().DoModal(), IDCANCEL);
    EXPECT_FALSE(asked);
}

}  // namespace
