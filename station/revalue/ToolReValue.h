#pragma once
// The tool revaluation's own state in the context: where its steps sit in the revaluation plan.
// The exchange with the analysis application builds on these indices.

class ActionWrapper;

class ToolReValue {
public:
    explicit ToolReValue(ActionWrapper& context) : context(context) {}

    // Plan indices of the revaluation steps; -1 while the plan has no such step.
    int checklistStep = -1;
    int ballStep = -1;
    int bracketStep = -1;
    int surfaceStep = -1;

private:
    [[maybe_unused]] ActionWrapper& context;
};
