#pragma once
// Taking up a scan after a crash, a lost instrument or an Exit: the launch finds the scan journal
// of the phase it runs, says what it holds and offers to continue it. Continuing runs the phase
// from its locate as usual (the head may have moved since), with the journal's points already
// measured, so that only the others are measured and the phase ends exactly as an uninterrupted
// one, its checks over all the points.

#include "job/JobPaths.h"
#include "job/ScanJournal.h"

class ActionWrapper;
struct JobState;

struct PhaseJournal {
    JobPhase phase = JobPhase::Iml; // the phase this launch runs
    QString path;
    JournalContents contents;
};

enum class JournalChoice {
    None,       // no journal with a measured point: the launch goes on as it always did
    Continue,   // the operator continues the scan
    StartAgain, // the operator starts the phase again
    Cancel      // nothing is launched
};

// The journal of the phase the launch of `state` runs. A journal left by a phase that is complete
// (a stop between its record and the renaming) is renamed aside here, logged.
PhaseJournal FindPhaseJournal(ActionWrapper& context, const JobState& state);

// Asks the operator when the journal holds measured points; logs the answer.
JournalChoice AskToContinue(ActionWrapper& context, const PhaseJournal& journal);

// The journal's points into the phase's scan step (its drive file loaded). Logged.
void TakeUpJournal(ActionWrapper& context, const PhaseJournal& journal);

// A phase that starts again sets its journal aside with the interrupted run's files ("Set aside
// <stamp> <name>"); true when there was none or it was renamed.
bool SetJournalOfInterruptedRunAside(ActionWrapper& context, const PhaseJournal& journal,
                                     const QString& stamp);
