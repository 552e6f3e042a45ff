#pragma once
// Resuming a job whose IML phase is finished at its tool phase: the IML locate and scan steps get
// the measurements of that earlier run, the steps of the IML phase show done, and the operational
// checks then jump to the tool phase.

#include <QStringList>

class ActionWrapper;

// True at once when the job is not pending at its tool phase. Otherwise loads the earlier run's
// IML tooling ball measurements and IML scan observations (the files its completion record names;
// for a job without records, one run's files, the newest), gives the
// scan points their drive file's tolerances, takes the job's transform guess (without one the
// tool locate starts by hand), restores a tolerance override the IML locate was accepted under,
// and marks the IML phase done. False with the reasons appended to `errors`.
bool LoadEarlierIMLData(ActionWrapper& context, QStringList& errors);
