/*
 * Checks the path from a microphone's calibration file to corrected levels. MicResponse::Parse
 * turns the text into frequency and deviation points with an optional sensitivity factor, or names
 * the bad line. MicCorrection is built from that response and a gain in dB, and its ProcessCounts
 * changes 16-bit samples in place. The tests compare its response with the file's inverse, then
 * run tones through it ahead of a CLevelAnalyzer to see the change in the measured levels.
 */
#include "analysis/MicCorrection.h"
#include "analysis/IntervalRecord.h"
#include "analysis/LevelAnalyzer.h"
#include "tests/analysis/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A microphone 6 dB hot above 5 kHz: the meter takes 6 dB off there.
constexpr const char* kShelf = "* a shelf of +6 dB above 5 kHz\n20 0\n4500 0\n5000 6\n20000 6\n";

// A measurement microphone as its maker's file gives it: a quoted header
// with the sensitivity factor, CRLF line ends, tabs, a phase column.
constexpr const char* kTypical = "\"Sens Factor =-1.25dB, SERNO: 7001234\"\r\n"
                                 "* Freq(Hz)\tSPL(dB)\tPhase(degrees)\r\n"
                                 "10\t-6.1\t40\r\n20\t-2.9\t22\r\n31.5\t-1.4\t12\r\n50\t-0.6\t6\r\n"
                                 "100\t-0.1\t2\r\n1000\t0.0\t0\r\n4000\t0.4\t-3\r\n8000\t1.3\t-8\r\n"
                                 "12000\t2.6\t-14\r\n16000\t3.8\t-20\r\n20000\t-1.5\t-30\r\n";

// On a parse failure the test is marked as failed but goes on with an empty response, so callers
// that index the points must check their number first.
MicResponse Parsed(const char* text)
{
    std::string error;
    auto response = MicResponse::Parse(text, "mic.txt", error);
    EXPECT_TRUE(response) << error;
    return response.value_or(MicResponse{});
}

// The interval record of four seconds of a tone, through the correction when given.
IntervalRecord ToneRecord(double hz, MicCorrection* correction)
{
    CLevelAnalyzer an;
    an.SetCalibration(0.0f);
    signals::Tone tone(hz, 8000.0);
    IntervalRecord r{};
    for (int block = 0; block < 400; ++block) {
        signals::Block b = tone.Next();
        // The samples are corrected in place before the analyser sees them, so both runs differ in
        // nothing but the correction.
        if (correction)
            correction->ProcessCounts(b.data(), b.size());
        an.ProcessBlock(b.data());
        // Closing the interval after 300 blocks puts the settling of the filters into a record
        // that the last call replaces; the result covers blocks 300 to 399.
        if (block == 299)
            an.FinishInterval(r);  // the start-up left out
    }
    an.FinishInterval(r);
    return r;
}

TEST(MicResponseTest, ReadsAMakersFileWithItsSensitivityFactor)
{
    MicResponse r = Parsed(kTypical);
    ASSERT_EQ(r.hz.size(), 11u);
    EXPECT_EQ(r.hz.front(), 10.0);
    EXPECT_EQ(r.db.back(), -1.5);
    // The factor sits in a quoted line, which is otherwise skipped like a comment, so the parser
    // has to look into such lines.
    ASSERT_TRUE(r.sensFactorDb);
    EXPECT_DOUBLE_EQ(*r.sensFactorDb, -1.25);
    // Between the points linear over log frequency; beyond them flat.
    EXPECT_NEAR(r.DeviationAt(std::sqrt(4000.0 * 8000.0)), (0.4 + 1.3) / 2, 1e-12);
    EXPECT_EQ(r.DeviationAt(2.0), -6.1);
    EXPECT_EQ(r.DeviationAt(22000.0), -1.5);
    EXPECT_EQ(Parsed("Sens Factor = +0.5 dB\n1000 0\n").sensFactorDb.value_or(0), 0.5);
    EXPECT_FALSE(Parsed("100, 1\n1000; 2\n").sensFactorDb) << "commas and semicolons part columns too";
}

TEST(MicResponseTest, RefusesAMalformedFileNamingItsLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"* only comments\n\"and a quote\"\n", "mic.txt:2: no frequency and dB lines in the file"},
        {"", "mic.txt:0: no frequency and dB lines in the file"},
        {"20 0\n100 0.5\n80 1\n", "mic.txt:3: the frequencies do not rise (80 Hz after 100 Hz)"},
        {"20 0\n20 1\n", "mic.txt:2: the frequencies do not rise (20 Hz after 20 Hz)"},
        {"* header\n\n20 0\n1 kHz 3 dB\n",
         "mic.txt:4: cannot read \"1 kHz 3 dB\" as a frequency in Hz and a deviation in dB"},
        {"20\n", "mic.txt:1: cannot read \"20\" as a frequency in Hz and a deviation in dB"},
        {"20 1 2 3\n", "mic.txt:1: cannot read \"20 1 2 3\" as a frequency in Hz and a deviation in dB"},
        {"20 0\nnan 0\n", "mic.txt:2: cannot read \"nan 0\" as a frequency in Hz and a deviation in dB"},
        {"0 1\n", "mic.txt:1: the frequency 0 Hz is not above 0"},
        {"20 0\n30 75\n", "mic.txt:2: a deviation beyond 60 dB"},
        {"\"Sens Factor =loud\"\n20 0\n", "mic.txt:1: the Sens Factor is not a number of dB from -60 to 60"},
        {"Sens Factor=1dB\nSens Factor=2dB\n20 0\n", "mic.txt:2: a second Sens Factor"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(MicResponse::Parse(c.text, "mic.txt", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    EXPECT_FALSE(MicResponse::Load("/nonexistent/mic.txt", error));
    EXPECT_EQ(error, "/nonexistent/mic.txt: cannot be read");
}

TEST(MicCorrectionTest, FollowsTheFilesInverseAtEveryThirdOctave)
{
    for (const char* text : {kShelf, kTypical}) {
        // A gain of 0 dB leaves the file's inverse alone as the target.
        MicCorrection c(Parsed(text), 0.0);
        for (double f : MicCorrection::ThirdOctaves())
            EXPECT_NEAR(c.ResponseDb(f), c.TargetDb(f), 0.1) << f << " Hz";
        EXPECT_LE(c.WorstDeviationDb(), MicCorrection::kTolerance);
        EXPECT_LE(c.Taps(), MicCorrection::kMostTaps);
        ::testing::Test::RecordProperty(text == kShelf ? "shelfWorstDb" : "typicalWorstDb",
                                        std::to_string(c.WorstDeviationDb()));
    }
    // The shelf's target is the file's inverse.
    MicCorrection shelf(Parsed(kShelf), 0.0);
    EXPECT_DOUBLE_EQ(shelf.TargetDb(1000.0), 0.0);
    EXPECT_DOUBLE_EQ(shelf.TargetDb(8000.0), -6.0);
    // The shelf is flat at 0 dB at 1 kHz, so what remains there is the gain by itself.
    MicCorrection hot(Parsed(kShelf), 1.25);
    EXPECT_NEAR(hot.ResponseDb(1000.0), 1.25, 0.05) << "the sensitivity's gain at every frequency";
}

TEST(MicCorrectionTest, AShelfFileGivesTheExpectedBandLevels)
{
    struct Case {
        double hz;
        int band;
        double change;  // dB, corrected less plain
    };
    // Band indices count down in octaves from 8 kHz: band k lies near 8000 / 2^k Hz, so 1000 Hz is
    // band 3 and 63 Hz band 7. None of the tones lies on the slope between 4500 and 5000 Hz, so
    // the expected change is either 0 or the full -6 dB.
    const Case cases[] = {{63.0, 7, 0.0}, {250.0, 5, 0.0}, {1000.0, 3, 0.0}, {2000.0, 2, 0.0}, {8000.0, 0, -6.0}};
    for (const Case& c : cases) {
        // A new correction for each tone, so that nothing of the previous tone can carry over into
        // its levels.
        MicCorrection correction(Parsed(kShelf), 0.0);
        const IntervalRecord plain = ToneRecord(c.hz, nullptr);
        const IntervalRecord corrected = ToneRecord(c.hz, &correction);
        EXPECT_NEAR(corrected.bandEqs[c.band] - plain.bandEqs[c.band], c.change, 0.1) << c.hz << " Hz";
        // The tone is all the signal there is, so the unweighted level must move by as much as its
        // band.
        EXPECT_NEAR(corrected.levelZ.eqs - plain.levelZ.eqs, c.change, 0.1) << c.hz << " Hz";
    }
}

TEST(MicCorrectionTest, CountsAreRoundedAndHeldWithinFullScale)
{
    // A microphone reading 20 dB low gets a gain of ten: 1000 becomes 10000, while 4000 would
    // become 40000, beyond 16 bits, and is held at 32767 instead of wrapping to a negative count.
    MicCorrection loud(Parsed("1000 -20\n"), 0.0);  // 20 dB up everywhere
    std::int16_t samples[] = {1000, -1000, 4000, -4000, 0};
    loud.ProcessCounts(samples, 5);
    // Each result is expected at its input's own index, so a flat correction must not delay the
    // signal, even at the first sample.
    EXPECT_EQ(samples[0], 10000);
    EXPECT_EQ(samples[1], -10000);
    EXPECT_EQ(samples[2], 32767);
    EXPECT_EQ(samples[3], -32768);
}

}  // namespace
