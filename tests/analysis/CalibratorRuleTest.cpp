/*
 * Checks which calibrator levels are accepted and how a series of readings becomes one level.
 */
#include "analysis/CalibratorRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Both ends of the range, 80 and 130 dB, are accepted, while 79.9, 130.1, NaN and infinity are
// not. An error text must be present exactly when a level is refused.
TEST(CalibratorRuleTest, CalibratorLevels)
{
    const struct {
        double db;
        bool taken;
    } cases[] = {
        {94.0, true},  {104.0, true},  {114.0, true}, {80.0, true}, {130.0, true},     {97.3, true},
        {79.9, false}, {130.1, false}, {0.0, false},  {NAN, false}, {INFINITY, false},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(calibratorrule::IsCalibratorLevel(c.db, error), c.taken) << c.db;
        EXPECT_EQ(error.empty(), c.taken) << c.db;
    }
}

TEST(CalibratorRuleTest, ASteadyReadingIsItsEnergyMeanAnUnsteadyOneIsRefused)
{
    std::string error;
    const std::vector<float> steady = {94.0f, 94.1f, 94.05f, 94.0f};
    const std::optional<double> level = calibratorrule::SteadyLevel(steady, error);
    ASSERT_TRUE(level) << error;
    double energy = 0;
    for (float l : steady)
        energy += std::pow(10.0, l / 10.0);
    EXPECT_NEAR(*level, 10.0 * std::log10(energy / 4), 1e-9);

    // A spread of 0.2 dB is refused here, where 0.1 dB passed above.
    const std::vector<float> unsteady = {94.0f, 94.2f, 94.0f};
    EXPECT_FALSE(calibratorrule::SteadyLevel(unsteady, error));
    EXPECT_NE(error.find("unsteady"), std::string::npos) << error;
    // Cleared so that the empty series has to supply a reason of its own.
    error.clear();
    EXPECT_FALSE(calibratorrule::SteadyLevel({}, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
