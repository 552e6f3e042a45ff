#pragma once
// An archived job's two scans as the results step held them, from the job's two scan observation
// files and the part's drive file: each observed point takes its nominal point, normal, nominal
// thickness and tolerance band from the drive-file row of its name (an observation file keeps
// neither the band nor more than six decimals), and keeps its own measurement.

#include <QString>

class ScanPointList;

struct ArchivedScans {
    // False with `error` set when a file cannot be read or holds no point, or when the files are
    // not of one job: an observed point whose name the drive file lacks, or whose nominal lies
    // more than kNominalMismatch from its drive-file row.
    static bool Load(const QString& imlObservations, const QString& toolObservations,
                     const QString& driveFile, ScanPointList& iml, ScanPointList& tool, QString& error);

    // Six-decimal coordinates of one point agree far closer; a different revision does not.
    static constexpr double kNominalMismatch = 0.001; // inches
};
