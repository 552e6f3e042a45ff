#pragma once
// The state of a job read from the files already in its folders: its type (pre-comp or
// post-comp), whether its IML phase is done and its tool phase pending, and whether a process
// can be launched at all. Only reads; never creates a folder.

#include "app/JobPaths.h"

struct JobState {
    bool postComp = false;               // a complete pre-comp run exists
    bool imlCompleteToolPending = false; // this type's IML phase is done, its tool phase is not
    bool canLaunch = false;              // tool definition and a drive file are there
};

// From the job's folders as `job` names them (its postComp is not read: the state decides it).
// Files of any date count.
JobState DetermineJobState(const JobFields& job);
