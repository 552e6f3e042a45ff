#pragma once
// The job file ("<part>_Template.tyjob"): the part model the stand-in extracts nominals from and
// registers measurements to. Comma-separated text, part frame, inches; the format is described in
// README.md beside this file.

#include "PointFiles.h"

#include <QString>
#include <vector>

struct SurfacePoint {
    QString name;
    Vector position;
    Vector normal; // unit length
};

struct AnalysisJob {
    static constexpr int kBracketPointCount = 4; // T1/T2 points the station measures

    std::vector<NamedPoint> bracketPoints;   // "T" records, file order
    std::vector<SurfacePoint> surfacePoints; // "S" records, file order
    std::vector<NamedPoint> ballNominals;    // "B" records, file order

    // False with `error` naming the file and line when the file cannot be read, a record is
    // unknown or short, a number does not read, a normal has no length, a name comes twice within
    // its kind, or the file does not hold exactly four T1/T2 points.
    bool Load(const QString& path, QString& error);
};
