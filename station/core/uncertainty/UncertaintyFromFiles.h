#pragma once
// The uncertainty companion of a report computed from a finished run's files (the run stopped
// before its report): the run's two observation files, the drive file and its two locates' tooling
// ball files, with the settings and the error model, written into both record folders as the
// results step writes it.

#include "job/JobPaths.h"

#include <QString>
#include <QStringList>

class ErrorModel;
class QueltSettings;

struct UncertaintyFromFiles {
    bool written = false; // the job's copy was written
    QStringList lines;    // what was done, for the log and the operator
};

UncertaintyFromFiles WriteUncertaintyFromFiles(const JobPaths& paths, const QString& imlObservations,
                                               const QString& toolObservations, const QString& imlBalls,
                                               const QString& toolBalls, const QueltSettings& settings,
                                               const ErrorModel& model);
