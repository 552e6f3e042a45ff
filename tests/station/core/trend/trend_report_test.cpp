/*
 * Round-trip checks for the parser that turns a thickness report's text back into group and point
 * excesses. One test lets ThicknessAnalysis write a report from measured pairs and parses that
 * text; the other feeds broken texts and checks the error and the untouched output.
 */
#include "ResultsTestData.h"
#include "results/ThicknessAnalysis.h"
#include "trend/ThicknessReportValues.h"
#include "zel/ZelCsvWriter.h"

#include <gtest/gtest.h>

namespace {

TEST(ThicknessReportValues, ReadsBackWhatTheStationsWriterWroteLeavingOutRowsWithoutData) {
    ScanPointList iml, tool;
    // Five pairs in groups A1, B1 and D1. The flagged A12 and D11 yield no value, so three points
    // and two groups come back.
    AddPairs(
        iml, tool,
        {{"A11", 0.025}, {"A12", 0, true, false}, {"B11", 0.001}, {"B12", 0.0034}, {"D11", 0, false, true}});
    ThicknessAnalysis a;
    a.computeThickness(iml, tool, kFilm);
    ThicknessReportValues v;
    QString error;
    ASSERT_TRUE(ThicknessReportValues::Parse(a.ThicknessFile().ToString(), v, error)) << error.toStdString();
    ASSERT_EQ(v.groups.size(), 2u); // D1 has no data
    EXPECT_EQ(v.groups[0].name, "A1");
    EXPECT_NEAR(v.groups[0].excess, 0.025, 1e-6);
    EXPECT_EQ(v.groups[1].name, "B1");
    // The report rounds the group's excess to 3 decimals; the trend keeps the average's 6.
    EXPECT_NEAR(v.groups[1].excess, 0.0022, 1e-6);
    ASSERT_EQ(v.points.size(), 3u);
    EXPECT_EQ(v.points[2].name, "B12");
    EXPECT_NEAR(v.points[2].excess, 0.0034, 1e-6);
}

TEST(ThicknessReportValues, ADamagedReportFailsWithTheLineThatShowsItAndKeepsNothing) {
    const QString groups =
        "// Group,Average Thickness,Number of Points,Nominal Thickness,Excess Thickness,Thick or Thin\r\n";
    // Each error is compared as a prefix, so only its start is fixed: the line number and the
    // reason.
    const struct {
        const char* what;
        QString text;
        const char* error;
    } cases[] = {
        {"empty file", "", "no thickness report"},
        {"not a report", "name,x,y,z\r\nA11,1,2,3\r\n", "line 1: a row before"},
        {"average not a number", groups + "A1,0.27x,2,0.25,0.02,\r\n", "line 2: group A1 has no average"},
        {"cut short", groups + "A1,0.27", "line 2: a group row of 2 cells"},
        {"unknown section", "// Tooling Balls,x\r\n", "line 1: unknown section"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ThicknessReportValues v;
        // A group put in beforehand shows that a failed parse leaves the caller's values alone,
        // neither cleared nor partly filled.
        v.groups.push_back({"kept", 1.0});
        QString error;
        EXPECT_FALSE(ThicknessReportValues::Parse(c.text, v, error));
        EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error.toStdString();
        ASSERT_EQ(v.groups.size(), 1u);
        EXPECT_EQ(v.groups[0].name, "kept");
    }
}

} // namespace
