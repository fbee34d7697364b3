// The page's dosimeters: their figures in the state, and a choice of rules
// kept in the device's dosimeters file before the meter takes it.
#include "host/web/DosimeterPort.h"
#include "meter/MeterCore.h"
#include "storage/DosimeterSettingsFile.h"
#include "tests/web/WebServerFixture.h"

#include <fstream>
#include <iterator>

namespace {

// The directory as the device names it. File() gives the same place on the host, under the
// fixture's root.
const std::string kProgramDirectory = "\\Program Files\\TVK-7\\";

// Adds a meter core and the port through which the server reaches its dosimeters. Tests look at
// the core directly to see whether a choice posted over HTTP was taken.
class WebServerDosimeters : public WebServerFixture {
protected:
    void ServeWithDosimeters()
    {
        // The port works on the test's own core, so a choice made through the route shows in core
        // without another request.
        port = std::make_unique<web::DosimeterPort>(core, kProgramDirectory);
        web::WebPorts ports{&frames, &input, &jacket, &meter, &deviceRoot};
        ports.dosimeters = port.get();
        server = std::make_unique<web::WebServer>(ports, Quick());
        std::string error;
        ASSERT_TRUE(server->Start("127.0.0.1", 0, "", error)) << error;
    }
    std::filesystem::path File() const { return root / "Program Files" / "TVK-7" / dosimeterfile::kFileName; }
    std::string Contents() const
    {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Declared before port, so it is built first and destroyed after the port that was given it.
    CMeterCore core;
    std::unique_ptr<web::DosimeterPort> port;
};

TEST_F(WebServerDosimeters, AChoiceIsKeptInTheFileAndTakenByTheMeter)
{
    // The choice is saved in this directory, so it must exist before the post. Without it the
    // answer is 507, as a later test shows.
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    ServeWithDosimeters();
    auto r = PostJson("/api/dosimeters", R"({"dosimeters":["acgih","custom:criterion=80,threshold=none","osha-hc"]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << r->body;
    // The core must hold the three rules in the order they were sent. In the custom rule
    // threshold=none leaves the threshold empty, which is not the same as 0 dB.
    std::vector<DosimeterRule> chosen = core.ChosenDosimeters();
    ASSERT_EQ(chosen.size(), 3u);
    EXPECT_EQ(chosen[0].name, "acgih");
    EXPECT_EQ(chosen[1].criterion, 80.0);
    EXPECT_FALSE(chosen[1].threshold);
    EXPECT_EQ(chosen[2].name, "osha-hc");
    // Before any interval the choice counts at once.
    EXPECT_EQ(core.Dosimeters()[2].Rule().name, "custom");
    // Loads the file back through the storage code and compares whole rules, so a field lost in
    // writing or reading would show.
    std::vector<DosimeterRule> kept;
    std::string error;
    ASSERT_TRUE(dosimeterfile::Load(kProgramDirectory, kept, error)) << error;
    EXPECT_EQ(kept, chosen);
}

// A refused choice must leave both the core and the disk as they were, and its message must name
// the entry at fault.
TEST_F(WebServerDosimeters, ABadChoiceChangesNothingAndSaysWhy)
{
    std::filesystem::create_directories(root / "Program Files" / "TVK-7");
    ServeWithDosimeters();
    const std::vector<DosimeterRule> before = core.ChosenDosimeters();
    // Messages count the chosen dosimeters from 2: "loud" is the second entry and is called
    // dosimeter 3, the number 3 in third place is dosimeter 4. The quotes around loud are looked
    // for with their backslashes because the search runs over raw JSON.
    const struct {
        const char* body;
        const char* says;
    } cases[] = {
        {R"({"dosimeters":["niosh","iso"]})", "array of three dosimeters"},
        {R"({"dosimeters":"niosh"})", "array of three dosimeters"},
        {R"({"dosimeters":["niosh","iso",3]})", "dosimeter 4 must be a string"},
        {R"({"dosimeters":["niosh","loud","iso"]})", "dosimeter 3: \\\"loud\\\": no such dosimeter"},
        {R"({"dosimeters":["niosh:hours=30","iso","iso"]})", "dosimeter 2: niosh: hours=30"},
        {R"({"dosimeters":["niosh","iso","iso"],"more":1})", "more"},
        {R"(["niosh"])", "object"},
    };
    for (const auto& c : cases) {
        auto r = PostJson("/api/dosimeters", c.body);
        ASSERT_TRUE(r) << c.body;
        EXPECT_EQ(r->status, 400) << c.body;
        EXPECT_NE(r->body.find(c.says), std::string::npos) << c.body << " -> " << r->body;
    }
    EXPECT_EQ(core.ChosenDosimeters(), before);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// The file is written first and the core changed after, so a failed write gives 507 and the old
// choice stays. Otherwise the meter would run on rules that are lost at the next start.
TEST_F(WebServerDosimeters, AChoiceThatCannotBeKeptIsNotTaken)
{
    // No program directory: the file cannot be written.
    ServeWithDosimeters();
    const std::vector<DosimeterRule> before = core.ChosenDosimeters();
    auto r = PostJson("/api/dosimeters", R"({"dosimeters":["acgih","acgih","acgih"]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 507) << r->body;
    EXPECT_EQ(core.ChosenDosimeters(), before);
}

// The fixture's plain Serve() is used here, without the dosimeter port, and the route answers 503.
TEST_F(WebServerDosimeters, WithoutDosimetersTheRouteSaysSo)
{
    Serve();
    auto r = PostJson("/api/dosimeters", R"({"dosimeters":["acgih","acgih","acgih"]})");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503) << r->body;
}

// Feeds one dosimeter a steady loud hour, puts it in the state by hand and checks the figures in
// the JSON text against values worked out apart.
TEST_F(WebServerDosimeters, TheStateTellsEachDosimetersFiguresAndTheChoice)
{
    Serve();
    std::string error;
    CDosimeter niosh(*DosimeterRule::Parse("niosh", error));
    IntervalRecord loud{};
    // The level of 116 dB lies above the ceiling of 115, so the whole hour counts as ULT_s, 3600
    // s. The peak of 138 dB passes 135 and 137 but not 140, hence the counts 36000, 36000 and 0.
    loud.levelA.S = loud.levelA.eqs = 116.0f;
    loud.levelC.pks = 138.0f;
    for (int i = 0; i < 36000; ++i)  // an hour
        niosh.Add(loud);
    web::MeterState s;
    s.measured = true;
    s.dosimeters = {niosh};
    // The choice is set apart from the running dosimeters, here to another rule, so the test can
    // tell the two members of the state from each other.
    s.dosimeterChoice = {*DosimeterRule::Parse("iso", error)};
    meter.Set(s);
    auto r = Client()->Get("/api/state");
    ASSERT_TRUE(r);
    const std::string& b = r->body;
    EXPECT_NE(b.find(R"("dosimeters":[{"name":"niosh","criterion":85,"threshold":80,"exchangeRate":3,)"),
              std::string::npos)
        << b;
    EXPECT_NE(b.find(R"("ULT_s":3600)"), std::string::npos) << b;
    EXPECT_NE(b.find(R"("peaks135":36000,"peaks137":36000,"peaks140":0)"), std::string::npos) << b;
    EXPECT_NE(
        b.find(R"("dosimeterChoice":["iso:criterion=85,threshold=none,exchange=3,weighting=leq,hours=8,ult=115"])"),
        std::string::npos)
        << b;
    // An hour at 116 dB under NIOSH's 85 dB for 8 h and 3 dB: 8 · 2^(31/3) %.
    const double dose = 100.0 / 8.0 * std::exp2(31.0 / 3.0);
    // The expected dose is 12.5 times 2^(31/3), about 16127 percent, where 31 is 116 less 85. The
    // state holds one dosimeter, so the first "dose" is its own, and 7 is the length of the quoted
    // name with its colon.
    auto at = b.find("\"dose\":");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::strtod(b.c_str() + at + 7, nullptr), dose, dose * 1e-6);
}

}  // namespace
