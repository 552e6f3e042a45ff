/*
 * Checks the step lists that PlanRows returns for the thickness plan and the revaluation plan, and
 * the lookup of marked rows through PlanIndex. The first two tests pin names, flags and indices of
 * one plan apiece. The last one runs over both plans and checks the limits they share.
 */
#include "app/PlanTable.h"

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
    EXPECT_EQ(Names(rows), QStringList({"Laser Radar Operational Checks", "Pre-IML Measurement Checklist",
                                        "Pre-Tool Measurement Checklist"}));
    // The rows are indexed directly below, so a wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].kind, StepKind::OpCheck);
    ASSERT_EQ(rows[0].columns.size(), 2u);
    EXPECT_EQ(rows[0].columns[0].caption, "Instrument Check");
    EXPECT_EQ(rows[0].columns[0].width, 200);
    EXPECT_EQ(rows[0].columns[1].caption, "Result");
    EXPECT_EQ(rows[0].columns[1].width, 50);
    EXPECT_EQ(rows[1].kind, StepKind::CheckList);
    EXPECT_TRUE(rows[1].imlPhase);
    EXPECT_FALSE(rows[2].imlPhase);
    // Row 2 is the checklist whose imlPhase is false, so this mark and that flag have to move
    // together when a row is inserted before it.
    EXPECT_EQ(PlanIndex(rows, PlanMark::ToolPhaseStart), 2);
    // Steps the plan does not hold yet keep no index.
    EXPECT_EQ(PlanIndex(rows, PlanMark::ImlLocate), -1);
    EXPECT_EQ(PlanIndex(rows, PlanMark::ImlScan), -1);
    EXPECT_EQ(PlanIndex(rows, PlanMark::None), -1);
    for (const PlanRow& row : rows)
        EXPECT_FALSE(row.reValueStep) << row.name.toStdString();
}

TEST(PlanTable, ReValuePlanMarksEveryStepButTheChecksAsRevaluation) {
    const std::vector<PlanRow>& rows = PlanRows(true);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, StepKind::OpCheck);
    EXPECT_EQ(rows[0].name, "Laser Radar Operational Checks");
    EXPECT_FALSE(rows[0].imlPhase || rows[0].reValueStep);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_TRUE(rows[i].imlPhase && rows[i].reValueStep) << rows[i].name.toStdString();
    const int checklist = PlanIndex(rows, PlanMark::ReValChecklist);
    // A mark the plan lacks gives -1, which must not reach the subscript on the next line.
    ASSERT_EQ(checklist, 1);
    EXPECT_EQ(rows[checklist].name, "Pre-Tool ReValue Measurement Checklist");
    // The thickness plan's marks belong to the thickness plan only.
    for (PlanMark mark : {PlanMark::ImlLocate, PlanMark::ImlScan, PlanMark::ToolPhaseStart})
        EXPECT_EQ(PlanIndex(rows, mark), -1);
}

TEST(PlanTable, EveryPlanFitsTheWindowAndKeepsEachIndexOnce) {
    for (bool reValue : {false, true}) {
        const std::vector<PlanRow>& rows = PlanRows(reValue);
        EXPECT_LE(static_cast<int>(rows.size()), kMaxPlanSteps) << reValue;
        std::set<PlanMark> marks;
        for (const PlanRow& row : rows) {
            EXPECT_FALSE(row.name.isEmpty());
            // Unmarked rows share None, so uniqueness is asked of real marks alone. The second
            // member of insert's result is false when a mark turns up twice; PlanIndex returns a
            // single index and could then name just one of the two rows.
            if (row.mark != PlanMark::None) {
                EXPECT_TRUE(marks.insert(row.mark).second) << row.name.toStdString();
            }
        }
    }
}

} // namespace
