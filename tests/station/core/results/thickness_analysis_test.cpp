/*
 * Checks how ThicknessAnalysis turns an IML scan and a tool scan into a thickness for each point
 * and each group, and how the report and status lines present the result. computeThickness comes
 * first: it pairs the points by name, fills items and groups and sets the counters and largest
 * errors. ThicknessFile and the two status lines then read that state, so a second computation
 * must replace all of it.
 */
#include "ResultsTestData.h"
#include "results/ThicknessAnalysis.h"
#include "zel/ZelCsvWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Report(const ThicknessAnalysis& a) {
    return a.ThicknessFile().ToString();
}

TEST(ThicknessAnalysis, ToolOnItsNominalAndImlFilmBeyondTheImlNominalIsNominalThickness) {
    ScanPointList iml, tool;
    ScanPoint* i = FlatPoint("A11", 2, 3, 0.25);
    ScanPoint* t = FlatPoint("A11", 2, 3, 0.25);
    i->status = t->status = true;
    // The reading lies kFilm beyond the IML nominal, and computeThickness takes the same kFilm off
    // again, so the nominal 0.25 is left.
    i->measured = i->imlNominal + i->direction * kFilm;
    t->measured = t->nominal;
    iml.Add(i);
    tool.Add(t);
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    ASSERT_EQ(a.items.GetSize(), 1);
    EXPECT_NEAR(a.items.GetAt(0)->measuredThickness, 0.25, 1e-12);
    // The raw thickness is compared within 1e-12, but the rounded excess must be exactly zero:
    // rounding removes the floating-point noise.
    EXPECT_EQ(a.items.GetAt(0)->excessRounded, 0.0);
    EXPECT_EQ(a.pointsOut + a.pointsMissing + a.groupsOut + a.groupsMissing, 0);
    EXPECT_EQ(a.groups.GetAt(0)->excessThickness, 0.0);
}

TEST(ThicknessAnalysis, TheReportHoldsBothSectionsWithEveryColumnAndVerdict) {
    // Band -0.010 .. 0.020. A1: one thick point, one missing; B1: in tolerance; C1: thin;
    // D1: no data at all.
    ScanPointList iml, tool;
    // The number after the name is the excess given to the point: 0.025 on a nominal of 0.25
    // reports a thickness of 0.275. The two flags say which scans measured it, and one false flag
    // is enough to leave it without a thickness.
    AddPairs(iml, tool,
             {{"A11", 0.025},
              {"A12", 0, true, false},
              {"B11", 0.001},
              {"B12", 0.003},
              {"C11", -0.0126},
              {"D11", 0, false, true},
              {"D12", 0, false, false}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    // A group's average covers only points with a thickness, so A12 does not pull A1 down and the
    // count is 1. The group's excess is rounded to three decimals: C1 shows -0.013000 where its
    // single point shows -0.012600. A point without data has blank cells, while a group without
    // any gets zeros and a message.
    EXPECT_EQ(
        Report(a),
        "// Group,Average Thickness,Number of Points,Nominal Thickness,Excess Thickness,Thick or Thin\r\n"
        "A1,0.275000,1,0.250000,0.025000,OUT> Thick\r\n"
        "B1,0.252000,2,0.250000,0.002000,\r\n"
        "C1,0.237400,1,0.250000,-0.013000,OUT> Thin\r\n"
        "D1,0.000000,0,0.250000,0.000000,NO THICKNESS DATA!\r\n"
        "// Name,Thickness,Nominal Thickness,Excess Thickness,Thick or Thin\r\n"
        "A11,0.275000,0.250000,0.025000,OUT> Thick\r\n"
        "A12,,0.250000,,\r\n"
        "B11,0.251000,0.250000,0.001000,\r\n"
        "B12,0.253000,0.250000,0.003000,\r\n"
        "C11,0.237400,0.250000,-0.012600,OUT> Thin\r\n"
        "D11,,0.250000,,\r\n"
        "D12,,0.250000,,\r\n");
    // A11 and C11 are out; A12, D11 and D12 are missing. A1 is not a missing group because A11
    // still gives it an average; only D1 has none.
    EXPECT_EQ(a.pointsOut, 2);
    EXPECT_EQ(a.pointsMissing, 3);
    EXPECT_EQ(a.groupsOut, 2);
    EXPECT_EQ(a.groupsMissing, 1);
    EXPECT_EQ(a.StatusLine1(), "2 GROUPS out of tolerance.  Max error = 0.025.  1 missing");
    EXPECT_EQ(a.StatusLine2(), "2 points out of tolerance.  Max error = 0.025.  3 missing");

    QTemporaryDir dir;
    const QString path = dir.filePath("report.csv");
    ASSERT_TRUE(a.writeThicknessFile(path));
    QFile file(path);
    // Opened without the Text flag, so the \r\n line ends are not translated and can be compared
    // with the report.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), Report(a));
    EXPECT_FALSE(a.writeThicknessFile(dir.filePath("no such folder/report.csv")));
}

TEST(ThicknessAnalysis, AnEmptyJobWritesAnEmptyReport) {
    ScanPointList iml, tool;
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    // Without items the title lines are left out too, but the status line is still complete.
    EXPECT_EQ(Report(a), "");
    EXPECT_EQ(a.StatusLine1(), "0 GROUPS out of tolerance.  Max error = 0.000.  0 missing");
}

TEST(ThicknessAnalysis, ExcessExactlyZeroOutsideABandAboveZeroIsThin) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.0}});
    // An excess of 0 lies below this lower limit of 0.001. The band is changed only on the IML
    // point, so this is also where the analysis takes its tolerance from. Zero is not above zero,
    // hence the word Thin.
    iml.GetAt(0)->tolerance = Tolerance(0.001, 0.02);
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    ASSERT_TRUE(a.items.GetAt(0)->outOfTolerance);
    EXPECT_EQ(a.items.GetAt(0)->excessRounded, 0.0);
    EXPECT_TRUE(Report(a).endsWith("A11,0.250000,0.250000,0.000000,OUT> Thin\r\n"));
    EXPECT_TRUE(a.groups.GetAt(0)->outOfTolerance);
    EXPECT_TRUE(Report(a).contains("A1,0.250000,1,0.250000,0.000000,OUT> Thin\r\n"));
}

TEST(ThicknessAnalysis, TheGroupsLastPointGivesItsNominalAndTolerance) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.0, true, true, 0.25}, {"A12", 0.0, true, true, 0.30}});
    // The bands differ so that the choice shows: the average of 0.25 and 0.30 is 0.275, which is
    // 0.025 below the last nominal. That would pass the first band of 0.1 either way but fails the
    // second.
    iml.GetAt(0)->tolerance = Tolerance(-0.1, 0.1);
    iml.GetAt(1)->tolerance = Tolerance(-0.01, 0.02);
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    ASSERT_EQ(a.groups.GetSize(), 1);
    const ThicknessGroupItem& g = *a.groups.GetAt(0);
    EXPECT_EQ(g.nominalThickness, 0.30);
    EXPECT_EQ(g.tolerance.GetLower(), -0.01);
    EXPECT_EQ(g.excessThickness, -0.025); // average 0.275 against 0.30
    EXPECT_TRUE(g.outOfTolerance);
    // The largest error is kept as a magnitude, so an excess of -0.025 gives 0.025.
    EXPECT_EQ(a.maxGroupError, 0.025);
}

TEST(ThicknessAnalysis, GroupsAreFoundWithoutRegardToCaseInOrderOfFirstAppearance) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"b11", 0.001}, {"A11", 0.0}, {"B12", 0.003}, {"a12", 0.0}, {"B13", 0.002}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    ASSERT_EQ(a.groups.GetSize(), 2);
    // The group keeps the spelling of its first point, b11. Its excess is the mean of 0.001, 0.003
    // and 0.002.
    EXPECT_EQ(a.groups.GetAt(0)->name, "b1");
    EXPECT_EQ(a.groups.GetAt(0)->thicknesses.GetSize(), 3);
    EXPECT_EQ(a.groups.GetAt(0)->excessThickness, 0.002);
    EXPECT_EQ(a.groups.GetAt(1)->name, "A1");
    // Gives for each item the index of its group: b11, B12 and B13 belong to group 0, A11 and a12
    // to group 1.
    EXPECT_EQ(a.groupOfItem, (std::vector<int>{0, 1, 0, 1, 0}));
}

TEST(ThicknessAnalysis, ListsOfDifferentLengthAndOrderPairByName) {
    ScanPointList iml, tool;
    AddPairs(iml, tool, {{"A11", 0.001}, {"A12", 0.002}, {"A13", 0.030}, {"B11", 0.0}});
    // The tool scan in reverse order, without B11, with a point the IML scan lacks.
    ScanPointList reversed;
    // Starting at size minus 2 leaves out B11, the last point; the rest are added as A13, A12,
    // A11. Pairing by position would give A11 the tool point of A13.
    for (int i = tool.GetSize() - 2; i >= 0; --i) {
        reversed.Add(FlatPoint(tool.GetAt(i)->name, i));
        Measured(reversed.GetAt(reversed.GetSize() - 1), 0.0);
    }
    reversed.Add(Measured(FlatPoint("C11", 9), 0.0));
    ThicknessAnalysis a;
    a.computeThickness(iml, reversed, kFilm);
    ASSERT_EQ(a.items.GetSize(), 5);
    // Items follow the order of the IML scan, and a point found only in the tool scan comes after
    // them.
    const char* names[] = {"A11", "A12", "A13", "B11", "C11"};
    const double excess[] = {0.001, 0.002, 0.030};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.items.GetAt(i)->name, names[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a.items.GetAt(i)->excessThickness, excess[i], 1e-12) << names[i];
    EXPECT_TRUE(a.items.GetAt(3)->imlValid && !a.items.GetAt(3)->toolValid);
    EXPECT_TRUE(!a.items.GetAt(4)->imlValid && a.items.GetAt(4)->toolValid);
    // B11 and C11 each lack one scan. Of the three complete points only A13, at 0.030, exceeds the
    // upper limit of 0.020.
    EXPECT_EQ(a.pointsMissing, 2);
    EXPECT_EQ(a.pointsOut, 1);
    EXPECT_EQ(a.unpairedLines,
              QStringList({"Point B11 is in the IML scan but not in the tool scan.  Counted as missing.",
                           "Point C11 is in the tool scan but not in the IML scan.  Counted as missing."}));
    EXPECT_EQ(a.groupsMissing, 2); // B1 and C1
}

TEST(ThicknessAnalysis, ComputingAgainStartsAfresh) {
    ScanPointList iml, tool;
    // The first run leaves one point out of tolerance and one missing, so counters or maxima that
    // were not reset would show in the sums below.
    AddPairs(iml, tool, {{"A11", 0.05}, {"A12", 0, true, false}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    ScanPointList fineIml, fineTool;
    AddPairs(fineIml, fineTool, {{"A11", 0.0}});
    a.computeThickness(fineIml, fineTool, kFilm);
    EXPECT_EQ(a.items.GetSize(), 1);
    EXPECT_EQ(a.groups.GetSize(), 1);
    EXPECT_EQ(a.pointsOut + a.pointsMissing + a.groupsOut + a.groupsMissing, 0);
    EXPECT_EQ(a.maxPointError + a.maxGroupError, 0.0);
}

} // namespace
