#pragma once
// "Confirm Results and Update Tool File", the revaluation plan's last step: when it starts the
// analysis registers the earlier steps' measurements to the part, and the operator sees the
// registration results, then installs the revalued tooling balls ("Apply new TB") or ends the
// process without changing the tool ("Cancel").

#include "process/ProcStep.h"

class ProcToolReValResults : public ProcStep {
public:
    explicit ProcToolReValResults(ActionWrapper& context) : ProcStep(context) {}

    // Runs the registration; a failure (already shown) ends the plan.
    bool Start() override;
    // One row per results line of two or more items: item 2 as "Name", item 1 as "Value"; then one
    // row per ball an install would leave as it is: "not revalued: keeps its nominal" for a ball of
    // the tool's definition the analysis did not revalue, "not in the tool definition: not added"
    // for a revalued ball the definition lacks.
    void FillList(MainList& list) override;
    // 1 applies the revalued balls and completes the process; 3 completes it without applying.
    void OnAction(int action) override;
    bool GetAction1Caption(QString& caption) override; // "Apply new TB"
    bool GetAction3Caption(QString& caption) override; // "Cancel"
};
