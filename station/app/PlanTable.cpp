#include "app/PlanTable.h"

namespace {

PlanRow OpCheckRow() {
    return {.kind = StepKind::OpCheck,
            .name = QStringLiteral("Laser Radar Operational Checks"),
            .columns = {{QStringLiteral("Instrument Check"), 0, 200}, {QStringLiteral("Result"), 0, 50}}};
}

// The measuring steps (locate, scan, drift, analysis) join the thickness plan as they are built;
// until then it holds the steps that exist and nothing pretends to measure.
std::vector<PlanRow> ThicknessPlan() {
    return {
        OpCheckRow(),
        {.kind = StepKind::CheckList,
         .name = QStringLiteral("Pre-IML Measurement Checklist"),
         .imlPhase = true},
        {.kind = StepKind::CheckList,
         .name = QStringLiteral("Pre-Tool Measurement Checklist"),
         .mark = PlanMark::ToolPhaseStart},
    };
}

std::vector<PlanRow> ReValuePlan() {
    return {
        OpCheckRow(),
        {.kind = StepKind::CheckList,
         .name = QStringLiteral("Pre-Tool ReValue Measurement Checklist"),
         .imlPhase = true,
         .reValueStep = true,
         .mark = PlanMark::ReValChecklist},
    };
}

} // namespace

const std::vector<PlanRow>& PlanRows(bool toolReValuePlan) {
    static const std::vector<PlanRow> thickness = ThicknessPlan();
    static const std::vector<PlanRow> reValue = ReValuePlan();
    return toolReValuePlan ? reValue : thickness;
}

int PlanIndex(const std::vector<PlanRow>& rows, PlanMark mark) {
    if (mark == PlanMark::None)
        return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].mark == mark)
            return static_cast<int>(i);
    return -1;
}
