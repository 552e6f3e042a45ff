#pragma once
// The state of a job read from the files already in its folders: its type (pre-comp or
// post-comp), whether its IML phase is done and its tool phase pending, what an interrupted run
// left behind, and whether a process can be launched at all. Only reads; never creates a folder.
//
// A phase counts as done only when it is complete (app/PhaseRecord.h): a run stopped between two
// of its files is an interrupted run, never a finished phase, so it can neither strand the job at
// a resume that cannot load nor turn a pre-comp job into a post-comp one.

#include "job/JobPaths.h"
#include "job/PhaseRecord.h"

struct JobState {
    bool postComp = false;               // a complete pre-comp run exists
    bool imlCompleteToolPending = false; // this type's IML phase is done, its tool phase is not
    bool canLaunch = false;              // tool definition and a drive file are there
    // The launch starts a phase afresh over these files of an interrupted run of it (and, for the
    // IML phase, of the tool phase after it); they are set aside first.
    QStringList interruptedFiles;
    JobPhase interruptedPhase = JobPhase::Iml;
    // A post-comp job whose complete pre-comp run has no thickness report: the report's input.
    bool preCompReportMissing = false;
    QString preCompImlObservations, preCompToolObservations;
    QString preCompImlBalls, preCompToolBalls; // its locates' tooling ball files, for the uncertainty
};

// From the job's folders as `job` names them (its postComp is not read: the state decides it).
// Files of any date count.
JobState DetermineJobState(const JobFields& job);
