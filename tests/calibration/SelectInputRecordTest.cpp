// What the Select Input dialog leaves for the calibration record: each
// calibration made, with the level read and the constants before and after.
#include "tests/calibration/SelectInputFixture.h"

#include <ctime>

namespace {

TEST_F(SelectInput, EachCalibrationIsLeftForTheRecord)
{
    Open(2);
    Click(IDC_CALIBRATE_TOGGLE);
    const std::int64_t before = std::time(nullptr);
    LinkRecord(112.3f);
    Replace(IDC_CALIBRATOR_SPL, "114.0");
    Click(IDC_CALIBRATE);
    // Below 80 dB the value is the displayed constant: nothing is read.
    Replace(IDC_CALIBRATOR_SPL, "45.0");
    Click(IDC_CALIBRATE);
    ASSERT_EQ(Dlg().calibrations.size(), 2u);
    const CalibrationEntry& measured = Dlg().calibrations[0];
    EXPECT_EQ(measured.kind, CalibrationEntry::Kind::calibration);
    EXPECT_EQ(measured.input, 2);
    EXPECT_EQ(measured.inputName, "JX 4R - A");
    EXPECT_GE(measured.time, before);
    EXPECT_LE(measured.time, std::time(nullptr));
    EXPECT_EQ(measured.calibratorDb, 114.0);
    ASSERT_TRUE(measured.readingDb);
    EXPECT_NEAR(*measured.readingDb, 112.3, 1e-5);
    EXPECT_EQ(measured.constantBefore, kDefault);
    EXPECT_NEAR(measured.constantAfter, kDefault + 1.7, 1e-5);
    EXPECT_FALSE(measured.backgroundDb);
    const CalibrationEntry& entered = Dlg().calibrations[1];
    EXPECT_FALSE(entered.readingDb);
    EXPECT_NEAR(entered.constantBefore, kDefault + 1.7, 1e-5);
    EXPECT_NEAR(entered.constantAfter, 45.7, 1e-9);
}

TEST_F(SelectInput, ARefusedOrUnaskedCalibrationLeavesNothing)
{
    Open();
    Click(IDC_CALIBRATE_TOGGLE);
    LinkRecord(131.0f, false, true);  // over-range
    Asked asked;
    AnswerNextBox(IDOK, asked);
    Click(IDC_CALIBRATE);
    EXPECT_EQ(asked.boxes, 1);
    LinkRecord(54.0f);  // a 40 dB step, declined
    AnswerNextBox(IDNO, asked);
    Click(IDC_CALIBRATE);
    EXPECT_EQ(asked.boxes, 2);
    Click(IDC_CLEAR);  // no calibrator: no calibration
    EXPECT_TRUE(Dlg().calibrations.empty());
}

}  // namespace
