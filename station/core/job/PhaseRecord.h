#pragma once
// The completion record of a job phase (IML or tool) of one job type, and what a job's folders
// hold of a phase.
//
// A phase ends by writing its files (tooling ball measurements, scan measurements and
// observations, drift measurements) and then, last, its record in both record folders: the
// names of those files with the size and SHA-256 of the job's copies. A phase is complete when a
// record's every file is there with those bytes; files without one are an interrupted run
// whatever their names say, so a crash between two files can never pass for a finished phase.
// Jobs written before records existed (by an older station) have none for either phase of their
// type: there the files decide as they always did, and every file the resume or the report reads
// must be present and readable.

#include "job/ImlResumeFiles.h"
#include "job/JobPaths.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class LogSink;

// The file names (no folder) a phase wrote. The scan measurements lie in the job folder, the
// others in its record folder.
struct PhaseFileNames {
    QString balls, measurements, observations, drift;
};

struct PhaseOnDisk {
    bool recorded = false; // this job type has a completion record of either phase
    bool complete = false;
    QDateTime finished; // the record's time; invalid without one
    // Full paths of the complete run's tooling ball and observation files (the resume's and the
    // report's input); for an incomplete phase what the search found, for the messages.
    ImlResumeFiles files;
};

// Writes the record of a phase whose files were all written: the job copies are read back for
// their sizes and hashes. Returns the paths of the record copies that could not be written (a
// missing job copy of a phase file writes no record and is named instead).
QStringList WritePhaseRecord(const JobPaths& paths, JobPhase phase, const PhaseFileNames& names,
                             const QDateTime& finished, LogSink* log);

// What the job's folders (the job and record folders, not the backup copies) hold of `phase` for
// the job type of `paths`. Reads only.
PhaseOnDisk InspectPhase(const JobPaths& paths, JobPhase phase);

// Every file of `phase` for the job type of `paths` in the job's folders and their backup copies:
// scan measurements and observations, tooling ball and drift measurements, completion records.
// When the phase is not complete these are the leftovers of an interrupted run.
QStringList PhaseFiles(const JobPaths& paths, JobPhase phase);

// Renames each file in its own folder to JobPaths::SetAsideName(name, stamp); never deletes.
// Returns the log lines (one per file, the failures among them); `failed` counts the failures.
QStringList SetFilesAside(const QStringList& files, const QString& stamp, int& failed);
