#pragma once
// The two process plans, the job state read from a job's folders, and the two launch sequences.

class ActionWrapper;
class JobEntry;
class QWidget;

struct JobState {
    bool postComp = false;               // a complete pre-comp run exists
    bool imlCompleteToolPending = false; // this type's IML phase is done, its tool phase is not
    bool canLaunch = false;              // tool definition and a drive file are there
};

// Deletes the old steps and builds the plan of the mode with its captions, flags and indices.
void BuildProcessPlan(ActionWrapper& context, bool toolReValuePlan);
// From the files in the job's folders (the context's job fields name the job).
JobState DetermineJobState(const ActionWrapper& context);
// The multi-line process header entry.
void LogProcessHeader(ActionWrapper& context);

// The launch sequences of the job entry window's two buttons: reset the plan, take the typed job,
// check it, load every step's input, then run the process window modally (through the modal
// runner) on `owner`. False when the launch stopped before the process window opened.
bool LaunchProcess(ActionWrapper& context, JobEntry& entry, QWidget* owner);
bool LaunchReValue(ActionWrapper& context, JobEntry& entry, QWidget* owner);
// The revaluation needs steps this station does not have yet; the job window keeps it disabled.
bool ReValueAvailable();
