// tvk7-analyze --iso9612 over plans of recordings and measurement files made here.
#include "formats/JsonValue.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace {

using Result = ProgramResult;
using formats::JsonValue;

// Builds plans and the recordings they name in a temporary directory, runs tvk7-analyze on them
// and checks the JSON, the text, the HTML fiche or the error. Tone and Plan write the inputs,
// Analyze runs the tool, and Json and Number read the figures back. Laeq measures one recording in
// a run of its own, so the uncertainty test checks the arithmetic over the plan and takes the
// levels as given. A plan must be written after the recordings it names and before the run.
class Iso9612Plan : public ::testing::Test {
protected:
    Result Analyze(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }

    // Two seconds of a 1 kHz tone at `amplitude` counts.
    std::string Tone(const std::string& name, double amplitude)
    {
        auto path = dir.path() / name;
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // Without this libsndfile would scale the doubles as -1 to 1 instead of storing them as
        // counts.
        sf_command(f, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        // 88200 samples hold 2000 whole cycles, so the tone's level does not depend on where it
        // stops.
        std::vector<double> data(2 * 44100);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = std::round(amplitude * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / 44100));
        sf_writef_double(f, data.data(), static_cast<sf_count_t>(data.size()));
        sf_close(f);
        return path.string();
    }
    std::string Plan(const std::string& name, const std::string& json)
    {
        // The stream closes at the end of the statement. An existing file of that name is
        // replaced, which lets a loop write plan.json again for each case.
        std::ofstream(dir.path() / name) << json;
        return (dir.path() / name).string();
    }
    static JsonValue Json(const std::string& text)
    {
        std::string error;
        auto v = JsonValue::ParseObject(text, error);
        EXPECT_TRUE(v) << error << "\n" << text;
        return v ? *v : JsonValue{};
    }
    static double Number(const JsonValue& v, const char* key)
    {
        const JsonValue* m = v.Find(key);
        EXPECT_TRUE(m) << key;
        // NaN fails any later EXPECT_NEAR too, so a missing key cannot pass as a figure.
        return m ? m->AsNumber() : NAN;
    }
    // The LAeq tvk7-analyze reads of one recording at a constant.
    double Laeq(const std::string& wav, const char* cal)
    {
        Result r = Analyze(wav + " --json --cal " + cal);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Number(Json(r.out), "LAeq");
    }

    TempDir dir;
};

// Two tasks of three measurements each: the tool's LEX,8h, u and U against
// the same plan worked by hand from each recording's own LAeq.
TEST_F(Iso9612Plan, TaskBasedPlanAgainstTheHandWorkedUncertainty)
{
    const std::vector<std::string> a = {Tone("a1.wav", 16000), Tone("a2.wav", 20000), Tone("a3.wav", 18000)};
    const std::vector<std::string> b = {Tone("b1.wav", 7000), Tone("b2.wav", 9000), Tone("b3.wav", 8000)};
    // The two tasks take different ways through the plan: one states its hours and their
    // uncertainty, the other gives estimates to derive both from. Measurements appear as bare
    // names and as objects with their own constant.
    const std::string plan = Plan("plan.json", R"({"strategy": "task", "tasks": [
        {"name": "machining", "hours": 3, "hoursUncertainty": 0.5,
         "measurements": ["a1.wav", {"path": "a2.wav", "cal": 0}, "a3.wav"]},
        {"name": "assembly", "hoursEstimates": [4.75, 5.25, 5.0, 5.0],
         "measurements": [{"path": "b1.wav", "cal": 0}, {"path": "b2.wav", "cal": 0}, {"path": "b3.wav", "cal": 0}]}]})");
    // The default constant for a1 and a3, 0 for the others: 42.8 dB apart.
    const std::vector<double> la = {Laeq(a[0], "42.8"), Laeq(a[1], "0"), Laeq(a[2], "42.8")};
    const std::vector<double> lb = {Laeq(b[0], "0"), Laeq(b[1], "0"), Laeq(b[2], "0")};
    // Averages energy, not decibels: 80 and 90 dB give 87.4 dB.
    auto energyMean = [](const std::vector<double>& l) {
        double sum = 0;
        for (double x : l)
            sum += std::pow(10, x / 10);
        return 10 * std::log10(sum / static_cast<double>(l.size()));
    };
    // The standard uncertainty of the mean of exactly three levels: the sample deviation, divisor
    // 2, over √3. For 80, 82 and 84 dB the squares sum to 8, the deviation is 2 dB and the result
    // 1.15 dB.
    auto u1a = [](const std::vector<double>& l) {
        const double mean = (l[0] + l[1] + l[2]) / 3;
        double sq = 0;
        for (double x : l)
            sq += (x - mean) * (x - mean);
        return std::sqrt(sq / 2) / std::sqrt(3.0);
    };
    const double LA = energyMean(la), LB = energyMean(lb);
    // Each task's energy weighs by its share of the 8 hours, here 3 h and 5 h.
    const double lex = 10 * std::log10(3.0 / 8 * std::pow(10, LA / 10) + 5.0 / 8 * std::pow(10, LB / 10));
    // Each coefficient is the task's share of the day's energy, so the two add up to 1.
    const double c1aA = 3.0 / 8 * std::pow(10, (LA - lex) / 10), c1aB = 5.0 / 8 * std::pow(10, (LB - lex) / 10);
    // How far the daily level moves for an hour more of the task; 4.34 is 10 / ln 10, from the
    // derivative of the logarithm.
    const double c1bA = 4.34 * c1aA / 3, c1bB = 4.34 * c1aB / 5;
    // Four estimates of assembly's hours, 5 h on average: u1b = √(0.125 / (4 · 3)).
    const double u1bB = std::sqrt((0.0625 + 0.0625) / 12);
    // 0.49 and 1 are the squares of 0.7 dB for the instrument and 1.0 dB for the position; 0.25 is
    // the square of machining's 0.5 h.
    const double u = std::sqrt(c1aA * c1aA * (u1a(la) * u1a(la) + 0.49 + 1) + c1bA * c1bA * 0.25 +
                               c1aB * c1aB * (u1a(lb) * u1a(lb) + 0.49 + 1) + c1bB * c1bB * u1bB * u1bB);

    const std::string html = (dir.path() / "fiche.html").string();
    Result r = Analyze("--iso9612 " + plan + " --json --html " + html);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JsonValue v = Json(r.out);
    EXPECT_NEAR(Number(v, "LEX8h"), lex, 0.01);
    EXPECT_NEAR(Number(v, "u"), u, 0.01);
    EXPECT_NEAR(Number(v, "U"), 1.65 * u, 0.01);
    const auto& tasks = v.Find("tasks")->Items();
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_NEAR(Number(tasks[0], "c1a"), c1aA, 1e-3);
    EXPECT_NEAR(Number(tasks[1], "c1b"), c1bB, 1e-3);
    // These two depend on the plan's numbers alone and on no recording, hence the much tighter
    // tolerance.
    EXPECT_NEAR(Number(tasks[1], "hours"), 5.0, 1e-12);
    EXPECT_NEAR(Number(tasks[1], "hoursUncertainty"), u1bB, 1e-12);
    const std::string fiche = Slurp(html);
    EXPECT_NE(fiche.find("<h1>Daily noise exposure (ISO 9612)</h1>"), std::string::npos);
    char line[64];
    // Formatted from the tool's own figure, not the hand-worked one, so that a difference within
    // the tolerance cannot round to another last digit.
    std::snprintf(line, sizeof line, "L<sub>EX,8h</sub> = %.1f dB(A)", Number(v, "LEX8h"));
    EXPECT_NE(fiche.find(line), std::string::npos) << fiche;
    Result text = Analyze("--iso9612 " + plan);
    std::snprintf(line, sizeof line, "  U              %.1f dB (1.65 u)", Number(v, "U"));
    EXPECT_NE(text.out.find(line), std::string::npos) << text.out;
}

TEST_F(Iso9612Plan, AMeasurementFileCountsItsStoredIntervals)
{
    const std::string wav = Tone("m.wav", 12000);
    const std::string tvk = (dir.path() / "m.tvk").string();
    // The level is read at a constant of 30. The plan below names none, and its result must still
    // match, so the stored levels have to count as they stand.
    Result made = Analyze(wav + " --cal 30 --json --tvk " + tvk);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const double laeq = Number(Json(made.out), "LAeq");
    // With 8 hours of the one task the daily level is equal to the LAeq itself.
    const std::string plan = Plan("day.json", R"({"strategy": "job", "tasks": [
        {"name": "fitter", "hours": 8, "measurements": ["m.tvk", "m.tvk", "m.tvk", "m.tvk", "m.tvk"]}]})");
    Result r = Analyze("--iso9612 " + plan + " --json");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const JsonValue v = Json(r.out);
    EXPECT_NEAR(Number(v, "LEX8h"), laeq, 0.01);
    // Five equal samples: no spread, the instrument and the position alone.
    EXPECT_NEAR(Number(v, "u"), std::hypot(0.7, 1.0), 1e-6);
    // Five times 2 s is 10 s, or 0.003 h, printed as 0.00. Too short a time is a warning: the run
    // still exits with 0.
    EXPECT_NE(r.err.find("last 0.00 h together; the job-based strategy asks for 5 h or more"), std::string::npos)
        << r.err;
}

TEST_F(Iso9612Plan, ABadPlanGetsOneLine)
{
    Tone("a.wav", 10000);
    // The "g" is no hexadecimal digit, so it ends the \x05 escape and the file starts with exactly
    // those two bytes.
    std::ofstream(dir.path() / "damaged.tvk") << "\x7a\x05garbage";
    const struct {
        const char* json;
        const char* says;
    } cases[] = {
        {R"({"strategy": "week", "tasks": []})", "unknown strategy \"week\" (task, job or day)"},
        {R"({"strategy": "task", "tasks": []})", "array of one task or more"},
        {R"({"strategy": "task", "tasks": [{"name": "idle", "hours": 1, "measurements": []}]})",
         "task \"idle\": has no measurement"},
        {R"({"strategy": "task", "tasks": [{"name": "x", "hours": 1, "measurements": ["nothere.wav"]}]})",
         "nothere.wav: no such file"},
        {R"({"strategy": "task", "tasks": [{"name": "x", "hours": 1, "measurements": ["damaged.tvk"]}]})",
         "damaged.tvk: offset "},
        {R"({"strategy": "task", "tasks": [{"name": "x", "hours": 20, "measurements": ["a.wav"]},
                                           {"name": "y", "hours": 5, "measurements": ["a.wav"]}]})",
         "25.00 h, past the 24 h of a day"},
        {R"({"strategy": "task", "tasks": [{"name": "x", "measurements": ["a.wav"]}]})", "has no \"hours\""},
        {R"({"strategy": "task", "tasks": [{"name": "x", "hours": 1, "measurements": ["a.wav"], "colour": 1}]})",
         "colour"},
        {R"({"strategy": "task")", "plan.json: "},
        {R"({"strategy": "task", "tasks": [{"name": "x", "hoursEstimates": [2], "measurements": ["a.wav"]}]})",
         "two estimates or more"},
        {R"({"strategy": "task", "tasks": [{"name": "x", "hours": 2, "hoursEstimates": [2, 3],
                                            "measurements": ["a.wav"]}]})",
         "not both"},
    };
    for (const auto& c : cases) {
        Result r = Analyze("--iso9612 " + Plan("plan.json", c.json));
        // Whatever is wrong inside the plan or with a file it names exits with 1; the option
        // errors further down exit with 2.
        EXPECT_EQ(r.exitCode, 1) << c.json << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.json << "\n" << r.err;
        // Counting newlines also makes sure that the one message ends its line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    Result noPlan = Analyze("--iso9612 " + (dir.path() / "none.json").string());
    EXPECT_EQ(noPlan.exitCode, 1);
    EXPECT_NE(noPlan.err.find("none.json: cannot be read"), std::string::npos) << noPlan.err;
    Result html = Analyze((dir.path() / "a.wav").string() + " --html x.html");
    EXPECT_EQ(html.exitCode, 2);
    EXPECT_NE(html.err.find("--html writes the fiche of an --iso9612 plan"), std::string::npos) << html.err;
    // A recording on the command line and a plan exclude each other.
    Result both = Analyze((dir.path() / "a.wav").string() + " --iso9612 plan.json");
    EXPECT_EQ(both.exitCode, 2);
    // The fiche never replaces the plan or a measurement.
    const std::string plan = Plan("ok.json", R"({"strategy": "task", "tasks": [
        {"name": "x", "hours": 1, "measurements": ["a.wav"]}]})");
    // The first target is the plan itself, the second a recording that is named only inside it, so
    // the check has to cover the plan's measurements as well.
    for (const std::string& target : {plan, (dir.path() / "a.wav").string()}) {
        Result r = Analyze("--iso9612 " + plan + " --html " + target);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("an output never replaces an input"), std::string::npos) << r.err;
    }
    // The refusal must come before the output is opened, or the plan would already be cut to
    // nothing.
    EXPECT_NE(Slurp(plan).find("\"strategy\""), std::string::npos);
}

}  // namespace
