// tvk7-analyze over several recordings or a folder: each file's outputs
// are those of a run on that file alone.
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes short synthetic recordings into a temporary folder, runs the analyser over several of
// them in one command, and compares what comes out with runs on the same files one at a time. The
// single run is the reference, so the comparisons are byte for byte and no levels are worked out
// here. The other tests cover which inputs and output folders a batch refuses. The fixture's
// helpers share one folder, and the output folders must be created before the program runs.
class Tvk7AnalyzeBatch : public ::testing::Test {
protected:
    ProgramResult Run(const std::string& args) { return RunProgram(TVK7_ANALYZE, args, dir.path()); }

    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }

    // seconds of a tone of hz at amplitude counts, 16 bits at rate.
    std::string Tone(const std::string& name, double hz, double amplitude, int rate = 44100, double seconds = 1.5)
    {
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(Path(name).c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // Samples are counted, not seconds: the default 1.5 s is 66150 samples at 44100 Hz and
        // 72000 at 48000 Hz.
        std::vector<short> samples(static_cast<std::size_t>(seconds * rate));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<short>(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate)));
        sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        // Closing completes the WAV header on disk; the program opens the file by name afterwards,
        // so this has to come before the path is used.
        sf_close(f);
        return Path(name);
    }

    TempDir dir;
};

// A folder's recordings, in the order of their names, each with the table,
// measurement file and summary a run on it alone gives; a file that is no
// recording is reported and the others go on; other files are left alone.
TEST_F(Tvk7AnalyzeBatch, AFolderGivesWhatRunsOnEachFileGive)
{
    fs::create_directories(Path("in"));
    fs::create_directories(Path("batch"));
    fs::create_directories(Path("single"));
    // The list is written in name order because the summaries are joined in that order below. The
    // three rates differ, so resampled and native recordings go through the same batch.
    const std::vector<std::string> files = {Tone("in/a.wav", 1000, 10000), Tone("in/b.wav", 125, 3000, 48000),
                                            Tone("in/d.wav", 4000, 20000, 32000)};
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // program starts.
    std::ofstream(Path("in/c.wav")) << "this is not audio";
    std::ofstream(Path("in/notes.txt")) << "not a recording";

    // Both spellings of an option's value are used, one with a space and one with an equals sign.
    // The 4 in the expected message counts a, b, c and d; notes.txt is not among them.
    ProgramResult batch =
        Run(Path("in") + " --jobs 2 --json --cal 40 --csv " + Path("batch") + " --tvk=" + Path("batch"));
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_EQ(batch.err,
              "tvk7-analyze: " + Path("in/c.wav") +
                  ": not a recording libsndfile can read (Format not recognised.)\n"
                  "tvk7-analyze: 1 of 4 recordings could not be analysed\n");

    std::string summaries;
    for (const std::string& file : files) {
        const std::string stem = fs::path(file).stem().string();
        // The input path is spelt as the batch sees it, because the path is part of the output
        // being compared. Only the output paths differ between the two runs.
        ProgramResult one = Run(file + " --json --cal 40 --csv " + Path("single/" + stem + ".csv") + " --tvk " +
                                Path("single/" + stem + ".tvk"));
        ASSERT_EQ(one.exitCode, 0) << one.err;
        summaries += one.out;
        for (const char* extension : {".csv", ".tvk"}) {
            const std::string mine = Slurp(Path("batch/" + stem + extension));
            // Two empty strings would compare equal, so the batch's output must have content
            // before the comparison means anything.
            EXPECT_FALSE(mine.empty()) << stem << extension;
            EXPECT_EQ(mine, Slurp(Path("single/" + stem + extension))) << stem << extension;
        }
    }
    EXPECT_EQ(batch.out, summaries);
    // Three readable recordings times two outputs make 6; a file for c.wav or a leftover temporary
    // one would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("batch")), fs::directory_iterator()), 6);
}

// With --json=DIR each file's JSON summary is a file of its own, what a
// run on it alone prints; a file that fails gets none, and nothing goes to
// standard output.
TEST_F(Tvk7AnalyzeBatch, JsonIntoAFolderGivesEachFileItsOwnSummary)
{
    fs::create_directories(Path("json"));
    const std::string a = Tone("a.wav", 1000, 10000), b = Tone("b.wav", 250, 3000, 48000);
    std::ofstream(Path("c.wav")) << "this is not audio";
    ProgramResult batch = Run(a + " " + b + " " + Path("c.wav") + " --cal 40 --json=" + Path("json"));
    EXPECT_EQ(batch.exitCode, 1) << batch.err;
    EXPECT_EQ(batch.out, "");
    for (const std::string& file : {a, b}) {
        ProgramResult one = Run(file + " --cal 40 --json");
        ASSERT_EQ(one.exitCode, 0) << one.err;
        EXPECT_EQ(Slurp(Path("json/" + fs::path(file).stem().string() + ".json")), one.out) << file;
    }
    EXPECT_FALSE(fs::exists(Path("json/c.json")));
    // One summary each for a and b, and nothing else in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("json")), fs::directory_iterator()), 2);
}

// Inputs named one by one keep their order, with any number at once.
TEST_F(Tvk7AnalyzeBatch, InputsNamedKeepTheirOrder)
{
    const std::string loud = Tone("loud.wav", 1000, 20000), soft = Tone("soft.wav", 1000, 200);
    std::string expected;
    // The soft recording comes first and last, so an order sorted by name or with duplicates
    // removed would not match.
    for (const std::string& file : {soft, loud, soft}) {
        ProgramResult one = Run(file);
        ASSERT_EQ(one.exitCode, 0) << one.err;
        expected += one.out;
    }
    // With 3 jobs all three inputs may run together, and the output must still follow the command
    // line.
    for (const char* jobs : {"1", "3"}) {
        ProgramResult batch = Run(soft + " " + loud + " " + soft + " --jobs " + jobs);
        EXPECT_EQ(batch.exitCode, 0) << batch.err;
        EXPECT_EQ(batch.err, "");
        EXPECT_EQ(batch.out, expected) << "--jobs " << jobs;
    }
}

TEST_F(Tvk7AnalyzeBatch, CommandLinesABatchCannotRun)
{
    const std::string a = Tone("a.wav", 1000, 1000);
    fs::create_directories(Path("other"));
    fs::create_directories(Path("empty"));
    // It has the same stem as a.wav in another folder, so both would write a.* into one output
    // folder.
    const std::string otherA = Tone("other/a.wav", 500, 1000);
    struct Case {
        std::string args;
        int exitCode;
        std::string line;
    };
    const Case cases[] = {
        {a + " -", 2, "tvk7-analyze: standard input cannot be one of the inputs of a batch"},
        {a + " " + Path("other") + " --csv " + Path("out.csv"), 2,
         "tvk7-analyze: --csv " + Path("out.csv") +
             ": a batch writes one file for each input into a folder, and "
             "this is none"},
        {a + " " + Path("other") + " --tvk -", 2,
         "tvk7-analyze: --tvk -: a batch writes one file for each input into a folder, and this is none"},
        {a + " " + Path("other") + " --csv " + Path("empty"), 2,
         "tvk7-analyze: " + a + " and " + otherA + " would write the same outputs, a.*"},
        {a + " " + a + " --cal-from -", 2,
         "tvk7-analyze: standard input can be read once, not by each file of a batch"},
        {a + " --jobs 0", 2, "tvk7-analyze: --jobs: \"0\" is not a number of files at once (1, 2, ...)"},
        {a + " " + Path("other") + " --json=" + a, 2,
         "tvk7-analyze: --json=" + a + ": a batch writes one file for each input into a folder, and this is none"},
        {a + " --json=" + Path("empty"), 2,
         "tvk7-analyze: --json=DIR is for a batch (several inputs or a folder); one summary goes to standard "
         "output"},
        {Path("empty"), 1, "tvk7-analyze: " + Path("empty") + ": holds no recording"},
    };
    for (const Case& c : cases) {
        ProgramResult r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        // Only the first line of stderr is compared, as more text may follow it.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.line) << c.args;
    }
    // This folder is named as an output in two of the cases, so it also shows that a refused
    // command line writes nothing there.
    EXPECT_TRUE(fs::is_empty(Path("empty")));
}

}  // namespace
