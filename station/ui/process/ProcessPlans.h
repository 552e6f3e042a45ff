#pragma once
// The station's side of the two process plans (their step objects, built from the plan table)
// and the two launch sequences.

class ActionWrapper;
class JobEntry;
class QWidget;

// Deletes the old steps and builds the plan of the mode from its table (PlanRows): one step
// object per row with its caption, flags and columns, and the indices the context (thickness
// plan) or the revaluation (revaluation plan) keeps.
void BuildProcessPlan(ActionWrapper& context, bool toolReValuePlan);
// The multi-line process header entry.
void LogProcessHeader(ActionWrapper& context);

// The launch sequences of the job entry window's two buttons: reset the plan, take the typed job,
// check it, load every step's input, then run the process window modally (through the modal
// runner) on `owner`. False when the launch stopped before the process window opened.
bool LaunchProcess(ActionWrapper& context, JobEntry& entry, QWidget* owner);
bool LaunchReValue(ActionWrapper& context, JobEntry& entry, QWidget* owner);
