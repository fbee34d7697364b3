// The periodic table and a set of figures as JSON and CSV.
#include "formats/SurveyFormats.h"

#include "formats/JsonWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace formats {
namespace {

// Formats fixed figures and compares the whole text with literals, so that field order, number
// formatting and missing values are all pinned. Figures varies two values and keeps the rest
// constant, while Nothing is a set without data, whose NaNs must come out as null in JSON and as
// empty cells in CSV. Periods joins them into three rows, the middle one empty, for both table
// tests.
IntervalFigureValues Figures(double laeq, float lafmax)
{
    IntervalFigureValues v;
    v.intervals = 4500;
    v.covered_s = 450;
    v.LAeq = laeq;
    v.LCeq = 70.25;
    v.LZeq = 72.5;
    v.LAFmax = lafmax;
    v.LAFmin = 40.5f;
    v.LCpeak = 101.25f;
    // As a double, 66.1f is about 66.0999985, so the expected 66.1 holds only if these are written
    // with float precision.
    v.L10 = 66.1f;
    v.L50 = 60.0f;
    v.L90 = 45.3f;
    for (int k = 0; k < kBandCount; ++k)
        v.bandEq[k] = 50 + k;
    return v;
}

IntervalFigureValues Nothing()
{
    IntervalFigureValues v;
    v.intervals = 0;
    v.covered_s = 0;
    v.LAeq = v.LCeq = v.LZeq = NAN;
    v.LAFmax = v.LAFmin = v.LCpeak = v.L10 = v.L50 = v.L90 = NAN;
    for (double& b : v.bandEq)
        b = NAN;
    return v;
}

std::vector<PeriodFigures> Periods()
{
    // The last period spans 0.1 s while its figures say 450 s, which shows that covered_s comes
    // from the figures and not from end minus start.
    return {PeriodFigures{0, 450, Figures(62.5, 80.5f)}, PeriodFigures{450, 1350, Nothing()},
            PeriodFigures{1350, 1350.1, Figures(60, 61.25f)}};
}

TEST(SurveyFormats, PeriodsAsJson)
{
    EXPECT_EQ(PeriodsJson(Periods()),
              "{\"periods\":["
              "{\"start_s\":0,\"end_s\":450,\"covered_s\":450,\"LAeq\":62.5,\"LAFmax\":80.5,\"LAFmin\":40.5,"
              "\"L10\":66.1,\"L50\":60,\"L90\":45.3},"
              "{\"start_s\":450,\"end_s\":1350,\"covered_s\":0,\"LAeq\":null,\"LAFmax\":null,\"LAFmin\":null,"
              "\"L10\":null,\"L50\":null,\"L90\":null},"
              "{\"start_s\":1350,\"end_s\":1350.1,\"covered_s\":450,\"LAeq\":60,\"LAFmax\":61.25,\"LAFmin\":40.5,"
              "\"L10\":66.1,\"L50\":60,\"L90\":45.3}]}");
    // WritePeriods writes just the array: the caller supplies the object and the key.
    JsonWriter json;
    json.BeginObject().Key("periods");
    WritePeriods(json, Periods());
    json.EndObject();
    EXPECT_EQ(json.Text(), PeriodsJson(Periods()));
}

TEST(SurveyFormats, PeriodsAsCsv)
{
    EXPECT_EQ(PeriodsCsvHeader(false), "start_s,end_s,covered_s,LAeq,LAFmax,LAFmin,L10,L50,L90\n");
    EXPECT_EQ(PeriodsCsvHeader(true), "test,start_s,end_s,covered_s,LAeq,LAFmax,LAFmin,L10,L50,L90\n");
    const std::string rows = "0,450,450,62.5,80.5,40.5,66.1,60,45.3\n"
                             "450,1350,0,,,,,,\n"
                             "1350,1350.1,450,60,61.25,40.5,66.1,60,45.3\n";
    // Test number 0 leaves out the test column, matching PeriodsCsvHeader(false); 3 puts "3," in
    // front.
    EXPECT_EQ(PeriodsCsvRows(Periods(), 0), rows);
    EXPECT_EQ(PeriodsCsvRows(Periods(), 3).substr(0, 40), "3,0,450,450,62.5,80.5,40.5,66.1,60,45.3\n");
    EXPECT_EQ(PeriodsCsvRows({}, 1), "");
}

TEST(SurveyFormats, FiguresAsJson)
{
    JsonWriter a;
    // A third needs 17 digits to read back as the same double.
    WriteFigures(a, Figures(1.0 / 3 + 60, 80.5f));
    EXPECT_EQ(a.Text(),
              "{\"intervals\":4500,\"covered_s\":450,\"LAeq\":60.333333333333336,\"LCeq\":70.25,"
              "\"LZeq\":72.5,\"LAFmax\":80.5,\"LAFmin\":40.5,\"LCpeak\":101.25,\"L10\":66.1,\"L50\":60,"
              "\"L90\":45.3,\"bandEq\":[50,51,52,53,54,55,56,57,58]}");
    JsonWriter b;
    WriteFigures(b, Nothing());
    EXPECT_EQ(b.Text(),
              "{\"intervals\":0,\"covered_s\":0,\"LAeq\":null,\"LCeq\":null,\"LZeq\":null,\"LAFmax\":null,"
              "\"LAFmin\":null,\"LCpeak\":null,\"L10\":null,\"L50\":null,\"L90\":null,"
              "\"bandEq\":[null,null,null,null,null,null,null,null,null]}");
}

}  // namespace
}  // namespace formats
