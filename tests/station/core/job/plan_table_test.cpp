/*
 * Checks the two fixed step tables that drive a measurement: the thickness plan and the
 * revaluation plan. Steps refer to each other by mark, and PlanIndex turns a mark into a row
 * number, or -1 when the plan has no such row. The tests pin the order, the flags and these
 * references, so inserting or moving a step means updating the numbers here.
 */
#include "job/PlanTable.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <set>

namespace {

QStringList Names(const std::vector<PlanRow>& rows) {
    QStringList names;
    for (const PlanRow& row : rows)
        names << row.name;
    return names;
}

TEST(PlanTable, ThicknessPlanRowsFlagsAndIndices) {
    const std::vector<PlanRow>& rows = PlanRows(false);
    EXPECT_EQ(Names(rows),
              QStringList({"Laser Radar Operational Checks", "Pre-IML Measurement Checklist",
                           "Measure Tooling Balls", "Scan IML Surface", "Check Tooling Balls for Drift",
                           "Pre-Tool Measurement Checklist", "Measure Tooling Balls", "Scan Tool Surface",
                           "Check Tooling Balls for Drift", "Analyze Measurements to Compute Thickness"}));
    // The size is asserted before rows are indexed, because a shorter table would otherwise be
    // read past its end.
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0].kind, StepKind::OpCheck);
    ASSERT_EQ(rows[0].columns.size(), 2u);
    EXPECT_EQ(rows[0].columns[0].caption, "Instrument Check");
    EXPECT_EQ(rows[0].columns[0].width, 200);
    EXPECT_EQ(rows[0].columns[1].caption, "Result");
    EXPECT_EQ(rows[0].columns[1].width, 50);
    EXPECT_EQ(rows[1].kind, StepKind::CheckList);
    EXPECT_TRUE(rows[1].imlPhase);
    EXPECT_EQ(rows[5].kind, StepKind::CheckList);
    EXPECT_FALSE(rows[5].imlPhase);
    // The IML locate measures from scratch; the tool phase's starts from the IML locate's transform.
    const struct {
        int row;
        bool imlPhase, startsFromFit;
    } locates[] = {{2, true, false}, {6, false, true}};
    for (const auto& l : locates) {
        EXPECT_EQ(rows[l.row].kind, StepKind::Locate) << l.row;
        EXPECT_EQ(rows[l.row].imlPhase, l.imlPhase) << l.row;
        EXPECT_EQ(rows[l.row].startsFromFit, l.startsFromFit) << l.row;
        EXPECT_TRUE(rows[l.row].columns.empty()) << l.row; // the locate step has its own
    }
    // Each scan follows its locate, and each drift check its scan; the tool scan pairs with the
    // IML scan, each drift check with the locate before its scan.
    const struct {
        int row;
        StepKind kind;
        bool imlPhase;
        int refersTo;
    } measuring[] = {{3, StepKind::Scan, true, -1},
                     {4, StepKind::Drift, true, 2},
                     {7, StepKind::Scan, false, 3},
                     {8, StepKind::Drift, false, 6}};
    for (const auto& m : measuring) {
        EXPECT_EQ(rows[m.row].kind, m.kind) << m.row;
        EXPECT_EQ(rows[m.row].imlPhase, m.imlPhase) << m.row;
        // A row stores the mark of the step it refers to, not its number. The drift check in row
        // 8, for example, refers to the tool locate and so resolves to 6. The first scan has
        // nothing to pair with and gives -1.
        EXPECT_EQ(PlanIndex(rows, rows[m.row].refersTo), m.refersTo) << m.row;
        EXPECT_TRUE(rows[m.row].columns.empty()) << m.row;
    }
    EXPECT_EQ(PlanIndex(rows, PlanMark::ImlLocate), 2);
    EXPECT_EQ(PlanIndex(rows, PlanMark::ImlScan), 3);
    // The tool phase starts at its checklist, one row before its locate, so a job whose IML phase
    // is done enters the plan at row 5.
    EXPECT_EQ(PlanIndex(rows, PlanMark::ToolPhaseStart), 5);
    EXPECT_EQ(PlanIndex(rows, PlanMark::ToolLocate), 6);
    EXPECT_EQ(PlanIndex(rows, PlanMark::ToolScan), 7);
    // The analysis pairs the IML scan (its reference) with the tool scan.
    EXPECT_EQ(rows[9].kind, StepKind::Results);
    EXPECT_FALSE(rows[9].imlPhase);
    EXPECT_EQ(PlanIndex(rows, rows[9].refersTo), 3);
    EXPECT_TRUE(rows[9].columns.empty()); // the step has its own
    // Rows without a mark carry None, but looking up None must not find one of them. Otherwise a
    // step that refers to nothing would seem to refer to the first unmarked row.
    EXPECT_EQ(PlanIndex(rows, PlanMark::None), -1);
    for (const PlanRow& row : rows)
        EXPECT_FALSE(row.reValueStep) << row.name.toStdString();
}

TEST(PlanTable, ReValuePlanMarksEveryStepButTheChecksAsRevaluation) {
    const std::vector<PlanRow>& rows = PlanRows(true);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, StepKind::OpCheck);
    EXPECT_EQ(rows[0].name, "Laser Radar Operational Checks");
    // The operational check is the same in both plans and belongs to no phase, so neither flag is
    // set.
    EXPECT_FALSE(rows[0].imlPhase || rows[0].reValueStep);
    // Revaluation steps carry the IML flag as well, although they measure the tool. Code that
    // looks at imlPhase alone cannot tell them from the steps of a thickness run.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].imlPhase && rows[i].reValueStep) << rows[i].name.toStdString();
    const int checklist = PlanIndex(rows, PlanMark::ReValChecklist);
    ASSERT_EQ(checklist, 1);
    EXPECT_EQ(rows[checklist].name, "Pre-Tool ReValue Measurement Checklist");
    // The measuring steps at the places the revaluation keeps, then the results step.
    ASSERT_EQ(rows.size(), 6u);
    const struct {
        PlanMark mark;
        int index;
        StepKind kind;
        const char* name;
        // Set only for the T1 and T2 points, which are measured with a locate step like the balls
        // but marked to measure and nothing more.
        bool measureOnly;
    } marked[] = {{PlanMark::ReValBalls, 2, StepKind::Locate, "Measure Tooling Balls", false},
                  {PlanMark::ReValBracket, 3, StepKind::Locate, "Measure T1 and T2 Points", true},
                  {PlanMark::ReValSurface, 4, StepKind::Scan, "Scan Tool Surface", false}};
    for (const auto& m : marked) {
        // Asserted, because a mark that is not found gives -1, which must not be used as an index.
        ASSERT_EQ(PlanIndex(rows, m.mark), m.index) << m.name;
        EXPECT_EQ(rows[m.index].kind, m.kind) << m.name;
        EXPECT_EQ(rows[m.index].name, m.name);
        EXPECT_EQ(rows[m.index].measureOnly, m.measureOnly) << m.name;
        EXPECT_FALSE(rows[m.index].startsFromFit) << m.name;
    }
    EXPECT_EQ(rows[5].kind, StepKind::ToolReValResults);
    EXPECT_EQ(rows[5].name, "Confirm Results and Update Tool File");
    ASSERT_EQ(rows[5].columns.size(), 2u);
    EXPECT_EQ(rows[5].columns[0].caption, "Name");
    EXPECT_EQ(rows[5].columns[0].width, 225);
    EXPECT_EQ(rows[5].columns[1].caption, "Value");
    EXPECT_EQ(rows[5].columns[1].width, 150);
    // The thickness plan's marks belong to the thickness plan only.
    for (PlanMark mark : {PlanMark::ImlLocate, PlanMark::ImlScan, PlanMark::ToolPhaseStart})
        EXPECT_EQ(PlanIndex(rows, mark), -1);
}

TEST(PlanTable, EveryPlanFitsTheWindowAndKeepsEachIndexOnce) {
    for (bool reValue : {false, true}) {
        const std::vector<PlanRow>& rows = PlanRows(reValue);
        // kMaxPlanSteps is the most rows a plan may have, so a longer plan needs that limit raised
        // first.
        EXPECT_LE(static_cast<int>(rows.size()), kMaxPlanSteps) << reValue;
        std::set<PlanMark> marks;
        for (const PlanRow& row : rows) {
            EXPECT_FALSE(row.name.isEmpty());
            if (row.mark != PlanMark::None) {
                // insert reports false for a mark already in the set. Marks have to be unique
                // within a plan, since PlanIndex can return only one row; None is exempt and may
                // repeat.
                EXPECT_TRUE(marks.insert(row.mark).second) << row.name.toStdString();
            }
        }
    }
}

} // namespace
