#pragma once
// What a job whose IML phase is finished resumes from: the IML scan observation file and the IML
// tooling ball measurement file of the same run, and the drive file's own values for the IML
// points read back.

#include "job/JobPaths.h"

#include <QDate>
#include <QString>
#include <QStringList>

class LocPointList;
class ScanPointList;

struct ImlResumeFiles {
    QString ballPattern;        // wildcard path searched for the tooling ball file
    QString observationPattern; // wildcard path searched for the observation file
    bool anyBallFile = false;
    bool anyObservationFile = false;
    QString observationFile; // the newest by the date in its name, then by file time; empty when none
    QString ballFile;        // the newest not dated after the observation file; empty when none
};

// Searches the job record folder for the job type of `paths`. Two runs' files side by side never
// mix: the tooling ball file is taken from the same day as the observation file or before it.
ImlResumeFiles FindImlResumeFiles(const JobPaths& paths);

// The DATE element ("MM-dd-yy") of a job file name built as <prefix>DATE.csv; invalid when the
// name holds no such date.
QDate JobFileDate(const QString& fileName, const QString& prefix);

// The observation file keeps neither the tolerance nor the IML nominal: each resumed point takes
// them from the drive file's point of the same name (the n-th occurrence with the n-th). Points the
// drive file does not name are removed, so they cannot be judged against a default band; one log
// line per removed point is returned.
QStringList TakeDriveFileValues(ScanPointList& resumed, const ScanPointList& drive);

// True when the override nominal file holds exactly the tool-frame centres (nominal - delta) of the
// balls the IML locate measured and fitted: that file is written only when the IML locate is
// accepted under a tolerance override, so a match says this job's IML locate was overridden.
bool OverrideNominalsFromLocate(const LocPointList& imlBalls, const QString& overrideNominalsPath);
