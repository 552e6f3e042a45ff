/*
 * Holds the two process plans as ordered rows of data, built once and then shared. Rows refer to
 * one another by PlanMark instead of by number, and PlanIndex turns a mark into its position in a
 * given plan. A row can therefore be inserted without renumbering, as long as a mark other than
 * None stands on only one row of a plan.
 */
#include "job/PlanTable.h"

namespace {

PlanRow OpCheckRow() {
    return {.kind = StepKind::OpCheck,
            .name = QStringLiteral("Laser Radar Operational Checks"),
            .columns = {{QStringLiteral("Instrument Check"), 0, 200}, {QStringLiteral("Result"), 0, 50}}};
}

// Both marks must come from the phase that `imlPhase` names, as the check measures that phase's
// balls again before its scan is written.
PlanRow DriftRow(bool imlPhase, PlanMark locate, PlanMark scan) {
    return {.kind = StepKind::Drift,
            .name = QStringLiteral("Check Tooling Balls for Drift"),
            .imlPhase = imlPhase,
            .refersTo = locate,
            .guards = scan};
}

// Ten rows, 0 to 9, which is just what kMaxPlanSteps allows. The marks fall at ImlLocate 2,
// ImlScan 3, ToolPhaseStart 5, ToolLocate 6 and ToolScan 7. Designated fields have to follow the
// order of their declaration in PlanRow.
std::vector<PlanRow> ThicknessPlan() {
    return {
        OpCheckRow(),
        {.kind = StepKind::CheckList,
         .name = QStringLiteral("Pre-IML Measurement Checklist"),
         .imlPhase = true},
        {.kind = StepKind::Locate,
         .name = QStringLiteral("Measure Tooling Balls"),
         .imlPhase = true,
         .mark = PlanMark::ImlLocate},
        {.kind = StepKind::Scan,
         .name = QStringLiteral("Scan IML Surface"),
         .imlPhase = true,
         .mark = PlanMark::ImlScan},
        DriftRow(true, PlanMark::ImlLocate, PlanMark::ImlScan),
        {.kind = StepKind::CheckList,
         .name = QStringLiteral("Pre-Tool Measurement Checklist"),
         .mark = PlanMark::ToolPhaseStart},
        {.kind = StepKind::Locate,
         .name = QStringLiteral("Measure Tooling Balls"),
         .mark = PlanMark::ToolLocate,
         .startsFromFit = true},
        {.kind = StepKind::Scan,
         .name = QStringLiteral("Scan Tool Surface"),
         .mark = PlanMark::ToolScan,
         .refersTo = PlanMark::ImlScan},
        DriftRow(false, PlanMark::ToolLocate, PlanMark::ToolScan),
        // Pairs the IML scan with the tool scan (the mark of this row's `refersTo` and ToolScan).
        {.kind = StepKind::Results,
         .name = QStringLiteral("Analyze Measurements to Compute Thickness"),
         .refersTo = PlanMark::ImlScan},
    };
}

// Every step of the revaluation plan but its operational checks.
PlanRow ReValueRow(StepKind kind, const QString& name, PlanMark mark) {
    return {.kind = kind, .name = name, .imlPhase = true, .reValueStep = true, .mark = mark};
}

// Two rows are prepared ahead of the list because they set a field that ReValueRow does not take.
// The order gives checklist 1, balls 2, bracket 3 and surface 4.
std::vector<PlanRow> ReValuePlan() {
    PlanRow brackets =
        ReValueRow(StepKind::Locate, QStringLiteral("Measure T1 and T2 Points"), PlanMark::ReValBracket);
    brackets.measureOnly = true;
    PlanRow results = ReValueRow(StepKind::ToolReValResults,
                                 QStringLiteral("Confirm Results and Update Tool File"), PlanMark::None);
    results.columns = {{QStringLiteral("Name"), 0, 225}, {QStringLiteral("Value"), 0, 150}};
    return {
        OpCheckRow(),
        ReValueRow(StepKind::CheckList, QStringLiteral("Pre-Tool ReValue Measurement Checklist"),
                   PlanMark::ReValChecklist),
        ReValueRow(StepKind::Locate, QStringLiteral("Measure Tooling Balls"), PlanMark::ReValBalls),
        brackets,
        ReValueRow(StepKind::Scan, QStringLiteral("Scan Tool Surface"), PlanMark::ReValSurface),
        results,
    };
}

} // namespace

const std::vector<PlanRow>& PlanRows(bool toolReValuePlan) {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<PlanRow> thickness = ThicknessPlan();
    static const std::vector<PlanRow> reValue = ReValuePlan();
    return toolReValuePlan ? reValue : thickness;
}

int PlanIndex(const std::vector<PlanRow>& rows, PlanMark mark) {
    // Many rows carry None, so a search for it would return the first unmarked row, index 0, as if
    // it had been asked for.
    if (mark == PlanMark::None)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].mark == mark)
            return static_cast<int>(i);
    // A mark of the other plan ends here: ReValBalls in the thickness plan gives -1, which must be
    // tested before it is used as an index.
    return -1;
}
