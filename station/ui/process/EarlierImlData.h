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
// and marks the IML phase done. False with the reasons appended to `errors`. A drive file revised
// since the IML scan, with IML points elsewhere now (PointsMovedInDriveFile), is refused: the
// reasons name the points (the first ten), the log gets every one, and `movedPoints` (when given)
// their names.
bool LoadEarlierIMLData(ActionWrapper& context, QStringList& errors, QStringList* movedPoints = nullptr);

// The way out of a resume refused because the drive file moved IML points: offers the operator to
// measure the job's IML phase again, with that phase's files set aside (renamed, never deleted),
// and logs the choice; true when the operator took it and the files were set aside (the tool
// phase's files of the job type too: they belong to the IML run that is set aside).
bool OfferImlPhaseAgain(ActionWrapper& context, const QStringList& movedPoints);

// Sets `files` aside under `stamp` (SetFilesAside) and logs `heading` with a line per file; a file
// that could not be set aside is also shown, and the result is then false.
bool SetAsideAndLog(ActionWrapper& context, const QString& heading, const QStringList& files,
                    const QString& stamp);
