#pragma once
// The thickness report of a finished run that never got one (the station stopped after the run's
// last tool file and before its report): computed from the run's two observation files and the
// job's drive file with the results step's own analysis, and written as that step writes it.

#include "job/JobPaths.h"

#include <QString>
#include <QStringList>

class LogSink;

struct ReportFromFiles {
    bool written = false; // the job's copy was written
    QStringList lines;    // what was done, for the log and the operator
};

// `paths` names the run's job type; `film` is the settings' film thickness.
ReportFromFiles WriteReportFromFiles(const JobPaths& paths, const QString& imlObservations,
                                     const QString& toolObservations, double film);
