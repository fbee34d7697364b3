// The meter program headless under scripts that drive its dialogs as a
// user would (`click`, `set`): a calibration that is kept in the settings,
// and what a script cannot do to a dialog, told with its line.

#include "formats/JsonValue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class MeterDialogScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(root / "My Documents");
        // A first start: JX7M's constant from this file is 45.0 + 0.7 dB,
        // 2.9 dB above what the simulated microphone needs.
        std::ofstream(root / "My Documents" / "JX7v1.cfg")
            << "Calibrations: 45.0 42.1 42.1 42.1 42.1 42.1 42.1 42.1 42.1\n";
    }
    ProgramResult Run(const std::string& script)
    {
        auto path = dir.path() / "run.script";
        std::ofstream(path) << script;
        return RunProgram(TVK7,
                          "--ui headless --pace fast --jacket calibrator:94 --root " + root.string() + " --script " +
                              path.string(),
                          dir.path());
    }
    // The constants kept in settings.dat.
    std::vector<double> Constants()
    {
        ProgramResult dump = RunProgram(
            TVKDUMP, "--json '" + (root / "Program Files" / "TVK-7" / "settings.dat").string() + "'", dir.path());
        EXPECT_EQ(dump.exitCode, 0) << dump.err;
        std::string error;
        auto json = formats::JsonValue::ParseObject(dump.out, error);
        EXPECT_TRUE(json) << error << dump.out;
        std::vector<double> out;
        if (json && json->Find("calibration"))
            for (const auto& c : json->Find("calibration")->Items())
                out.push_back(c.AsNumber());
        return out;
    }

    TempDir dir;
    std::filesystem::path root = dir.path() / "root";
};

TEST_F(MeterDialogScript, ACalibrationOnTheCalibratorIsKeptInTheSettings)
{
    const struct {
        const char* what;
        const char* calibrator;  // what is put into the field before Calibrate
        bool asked;              // a step of more than 10 dB, confirmed with Yes
        double constant, within;
    } cases[] = {
        // As the field shows it at first: the constant that reads 94.0.
        {"94.0 as shown", nullptr, false, 42.8, 0.1},
        // Taken as the displayed constant.
        {"45, below 80", "45", false, 45.7, 1e-4},
        // Clamped to 120.0 first: 23.1 dB above the level read.
        {"130, clamped", "130", true, 45.7 + 120.0 - 96.9, 0.1},
    };
    for (const auto& c : cases) {
        std::string script = "wait 500\nmenu Calibrate\nclick 413\nclick 432\nwait 500\n";
        if (c.calibrator)
            script += std::string("set 427 ") + c.calibrator + "\n";
        script += c.asked ? "click 429\nclick 6\n" : "click 429\n";
        script += "wait 200\nclick 1\nclick 6\nwait 200\nquit\n";
        std::filesystem::remove(root / "Program Files" / "TVK-7" / "settings.dat");
        ProgramResult r = Run(script);
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        const std::vector<double> constants = Constants();
        ASSERT_EQ(constants.size(), 8u) << c.what;
        EXPECT_NEAR(constants[0], c.constant, c.within) << c.what;
        for (std::size_t i = 1; i < constants.size(); ++i)
            EXPECT_NEAR(constants[i], 42.8, 1e-4) << c.what << ", input " << i;
    }
}

TEST_F(MeterDialogScript, WhatAScriptCannotDoToADialogIsToldWithItsLine)
{
    // Calibrate asks for the jacket, which attaches a moment after the start.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"wait 500\nmenu Calibrate\nclick 999\nquit\n",
         "run.script:3: click 999: there is no control 999 in \"Select Input\""},
        {"wait 500\nmenu Calibrate\nclick 429\nquit\n",
         "run.script:3: click 429: control 429 in \"Select Input\" is hidden"},
        {"wait 500\nmenu Calibrate\nclick 432\nclick 419\nclick 429\nquit\n",
         "run.script:5: click 429: control 429 in \"Select Input\" is disabled"},
        {"wait 500\nmenu Calibrate\nset 423 50\nquit\n",
         "run.script:3: set 423: control 423 in \"Select Input\" is no edit field"},
        {"menu Job/Area\nclick 1000\nquit\n",
         "run.script:2: click 1000: control 1000 in \"Job / Area Name\" is no button"},
        {"wait 500\nmenu Calibrate\nclick 1\nclick 999\nquit\n",
         "run.script:4: click 999: no dialog or message box is open"},
    };
    for (const auto& c : cases) {
        ProgramResult r = Run(c.script);
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_EQ(r.err, "tvk7: " + (dir.path() / c.error).string() + "\n") << c.script;
    }
}

}  // namespace
