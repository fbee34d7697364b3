/*
 * Builds jacket sources from text forms such as "tone:1000:94" and measures the signal they
 * generate. Samples are treated as sound pressure in pascals, so levels come out in dB relative to
 * 20 micropascals. Steady forms are checked by their plain RMS level, while the scenes go second
 * by second through an A-weighting filter that has a test of its own at the end. Refused forms are
 * checked through the text left in the error string.
 */
#include "jacket/SignalSource.h"
#include "tests/jacket/AWeighting.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kRate = SignalSource::kSampleRate;

// EXPECT_TRUE is used because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. A refused form is therefore logged as a failure with its message, and
// the null pointer still goes back to the caller.
std::unique_ptr<SignalSource> Make(const std::string& form, std::uint64_t seed = SignalSource::kDefaultSeed)
{
    std::string error;
    auto source = SignalSource::Create(form, error, seed);
    EXPECT_TRUE(source) << form << ": " << error;
    return source;
}

std::vector<float> Take(SignalSource& source, std::size_t count)
{
    std::vector<float> out(count);
    source.Generate(out.data(), out.size());
    return out;
}

// The mean square is divided by the squared reference pressure, so no square root is needed: an
// RMS of 1 Pa gives 1 / 4e-10 = 2.5e9, or about 94 dB. All-zero samples give minus infinity, and
// an empty vector gives 0 / 0.
double LevelOf(const std::vector<float>& p)
{
    double sum = 0.0;
    for (float v : p)
        sum += static_cast<double>(v) * v;
    return 10.0 * std::log10(sum / static_cast<double>(p.size()) / (20e-6 * 20e-6));
}

TEST(SignalSourceTest, AcceptsEveryDocumentedForm)
{
    for (const char* form :
         {"scene:quiet", "scene:office", "scene:street", "scene:factory", "tone:1000:94", "tone:31.5:60.5",
          "noise:pink:80", "noise:white:-3", "calibrator:94", "calibrator:114", "silence"}) {
        auto source = Make(form);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->Name(), form);
    }
}

struct BadForm {
    const char* form;
    const char* problem;  // a part of the message that names the trouble
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the struct's
// namespace. Without it a parameter is printed as raw bytes, here two pointers.
void PrintTo(const BadForm& c, std::ostream* os) { *os << c.form; }

class BadSourceTest : public ::testing::TestWithParam<BadForm> {};

TEST_P(BadSourceTest, NamesTheProblemAndTheAcceptedForms)
{
    std::string error;
    EXPECT_FALSE(SignalSource::Create(GetParam().form, error));
    EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
    // The full list of forms has to follow even when the message already names one precise
    // trouble, such as a bad level.
    EXPECT_NE(error.find(SignalSource::kAcceptedForms), std::string::npos) << error;
}

// The limits themselves are among the cases: 0 Hz and 22050 Hz are both refused, so a tone's
// frequency must lie strictly between them.
INSTANTIATE_TEST_SUITE_P(
    Forms, BadSourceTest,
    ::testing::Values(BadForm{"", "unknown jacket source"}, BadForm{"street", "unknown jacket source \"street\""},
                      BadForm{"scene:jungle", "unknown scene \"jungle\""}, BadForm{"tone:1000", "tone:HZ:DB"},
                      BadForm{"tone:abc:80", "frequency \"abc\""}, BadForm{"tone:0:80", "frequency \"0\""},
                      BadForm{"tone:22050:80", "below 22050"}, BadForm{"tone:1000:loud", "level \"loud\""},
                      BadForm{"tone:1000:200", "level \"200\""}, BadForm{"noise:brown:80", "noise:pink:DB"},
                      BadForm{"noise:pink:", "level \"\""}, BadForm{"calibrator:104", "94 or 114"},
                      BadForm{"silence:5", "unknown jacket source"}, BadForm{"wav:", "needs a file path"},
                      BadForm{"wav:/no/such/file.wav", "no such file"}, BadForm{"alsa:", "needs a capture device"},
                      BadForm{"alsa:tvk_no_such_pcm", "alsa:tvk_no_such_pcm: cannot open the capture device"}),
    [](const auto& info) { return TextName(info.param.form); });

struct LevelCase {
    const char* form;
    double db;  // unweighted level, dB SPL
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.form; }

class SteadyLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SteadyLevelTest, GivesItsLevelInPascals)
{
    auto source = Make(GetParam().form);
    ASSERT_TRUE(source);
    // Ten seconds let the random swings of the noise forms average out to within 0.1 dB. The tones
    // complete whole cycles in that time, 630 of them at 63 Hz.
    EXPECT_NEAR(LevelOf(Take(*source, 10 * kRate)), GetParam().db, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Forms, SteadyLevelTest,
                         ::testing::Values(LevelCase{"calibrator:94", 94.0}, LevelCase{"calibrator:114", 114.0},
                                           LevelCase{"tone:63:70", 70.0}, LevelCase{"tone:8000:40", 40.0},
                                           LevelCase{"noise:pink:80", 80.0}, LevelCase{"noise:white:55", 55.0}),
                         [](const auto& info) { return TextName(info.param.form); });

TEST(SignalSourceTest, ACalibratorIsASteadyOneKilohertzTone)
{
    auto source = Make("calibrator:114");
    std::vector<float> p = Take(*source, kRate);
    int crossings = 0;
    // A sine changes sign twice a cycle, so one second of 1 kHz gives 2000 changes, give or take
    // those at the ends. Zero counts as positive, which keeps a sample of exactly zero from being
    // counted twice.
    for (std::size_t i = 1; i < p.size(); ++i)
        crossings += (p[i - 1] < 0.0f) != (p[i] < 0.0f);
    EXPECT_NEAR(crossings, 2000, 2);
    float peak = *std::max_element(p.begin(), p.end());
    // A sine's peak is the square root of two times its RMS: 114 dB is about 10.02 Pa RMS and so
    // 14.18 Pa peak.
    EXPECT_NEAR(peak, std::sqrt(2.0) * 20e-6 * std::pow(10.0, 114.0 / 20.0), 0.01);
}

TEST(SignalSourceTest, SilenceIsSilent)
{
    auto source = Make("silence");
    std::vector<float> p = Take(*source, 4410);
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](float v) { return v == 0.0f; }));
}

TEST(SignalSourceTest, TheSameSeedGivesTheSameSignal)
{
    // These forms must change with the seed. Two sources with the default seed have to agree
    // sample for sample, with no tolerance, and a third with another seed must differ.
    for (const char* form : {"scene:quiet", "scene:office", "scene:street", "scene:factory", "noise:pink:60"}) {
        auto a = Make(form);
        auto b = Make(form);
        auto c = Make(form, 12345);
        std::vector<float> pa = Take(*a, kRate), pb = Take(*b, kRate), pc = Take(*c, kRate);
        EXPECT_EQ(pa, pb) << form;
        EXPECT_NE(pa, pc) << form;
    }
}

// Per-second A-weighted levels of a minute of a scene.
struct SceneMinute {
    double leq = 0.0;
    // The starting values lie beyond any real level, so the first second measured replaces both.
    double loudestSecond = -1e9, quietestSecond = 1e9;
    // Taken from the raw pressure, so unlike the other levels it is not A-weighted.
    double peakDb = 0.0;
};

SceneMinute Measure(SignalSource& source, int seconds)
{
    SceneMinute m;
    AWeighting whole;
    double peak = 0.0;
    std::vector<float> p(kRate);
    for (int s = 0; s < seconds; ++s) {
        source.Generate(p.data(), p.size());
        // A new filter for each pass makes its level cover that second alone, while the one
        // outside the loop keeps running for the level of the whole stretch.
        AWeighting second;
        for (float v : p) {
            double y = second.Process(v);
            whole.Process(v);
            (void)y;
            peak = std::max(peak, std::fabs(static_cast<double>(v)));
        }
        m.loudestSecond = std::max(m.loudestSecond, second.LevelDb());
        m.quietestSecond = std::min(m.quietestSecond, second.LevelDb());
    }
    m.leq = whole.LevelDb();
    // A peak is an amplitude, hence the factor 20: 20 Pa is a million times the reference, or 120
    // dB.
    m.peakDb = 20.0 * std::log10(peak / 20e-6);
    return m;
}

struct SceneCase {
    const char* form;
    double laeq;
    double minSwing;  // dB between the loudest and the quietest second, at least
    double maxSwing;  // and at most
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.form; }

class SceneTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneTest, HasItsNominalALevelAndCharacterOverAMinute)
{
    const SceneCase& c = GetParam();
    auto source = Make(c.form);
    ASSERT_TRUE(source);
    SceneMinute m = Measure(*source, 60);
    EXPECT_NEAR(m.leq, c.laeq, 0.5);
    double swing = m.loudestSecond - m.quietestSecond;
    EXPECT_GE(swing, c.minSwing);
    EXPECT_LE(swing, c.maxSwing);
    // Another variant of the same scene has about the same level.
    auto other = Make(c.form, 987654321);
    // The tolerance is three times that of the default seed, since another seed places the scene's
    // random parts differently.
    EXPECT_NEAR(Measure(*other, 60).leq, c.laeq, 1.5);
}

// Test names may hold only letters, digits and underscores, so substr(6) cuts off "scene:" with
// its colon and leaves, for example, "quiet".
INSTANTIATE_TEST_SUITE_P(Scenes, SceneTest,
                         ::testing::Values(SceneCase{"scene:quiet", 35.0, 0.5, 6.0},
                                           SceneCase{"scene:office", 55.0, 8.0, 40.0},
                                           SceneCase{"scene:street", 70.0, 6.0, 30.0},
                                           SceneCase{"scene:factory", 90.0, 0.3, 10.0}),
                         [](const auto& info) { return std::string(info.param.form).substr(6); });

TEST(SceneTest, FactoryImpactsMakePeaksFarAboveTheLevel)
{
    auto source = Make("scene:factory");
    SceneMinute m = Measure(*source, 20);
    EXPECT_GE(m.peakDb, 115.0);
    EXPECT_LE(m.peakDb, 130.0) << "peaks stay below the jacket's full scale at 0 dB gain (133 dB)";
    // This sets an unweighted peak against an A-weighted level, so it is not a crest factor in the
    // strict sense.
    EXPECT_GE(m.peakDb - m.leq, 20.0);
}

// The scene tests take their levels from this filter, so an error here would shift their results
// too. The tolerance is tightest at 1 kHz, where A-weighting is 0 dB by definition.
TEST(AWeightingTest, FollowsTheStandardWeightingWhereTheScenesLive)
{
    AWeighting a;
    struct Point {
        double hz, db, tolerance;
    } points[] = {{31.5, -39.4, 0.2}, {63, -26.2, 0.2}, {125, -16.1, 0.2}, {250, -8.6, 0.1}, {500, -3.2, 0.1},
                  {1000, 0.0, 0.01},  {2000, 1.2, 0.1}, {4000, 1.0, 0.2},  {8000, -1.1, 1.5}};
    for (const Point& p : points)
        EXPECT_NEAR(a.ResponseDb(p.hz), p.db, p.tolerance) << p.hz << " Hz";
}

}  // namespace
