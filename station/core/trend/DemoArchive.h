#pragma once
// An archive of earlier jobs of a template for the demo and the benchmark: every job's thickness
// report written through the station's own analysis and writer (SimulatedReport) into both trees,
// as a run of the station writes it, with file times one measuring shift apart.
//
// The process is stable but for two planted changes: one group creeps steadily thicker from a
// given serial on, another steps up at a given serial. Every point keeps a bias of its own, every
// part a small offset shared by its points, and every measurement noise of its own; the numbers
// are seeded, so one seed gives one archive.

#include <QDateTime>
#include <QString>

namespace DemoArchive {

struct Options {
    QString part = QStringLiteral("QD-100");
    int jobs = 300;
    int seed = 1;
    QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(6, 0));
    int hoursBetweenJobs = 8;
    double pointBiasSigma = 0.0010;   // inches, fixed per point
    double partSigma = 0.0008;        // inches, per part, shared by its points
    double measurementSigma = 0.0015; // inches, per point and part
    QString creepingGroup = QStringLiteral("D1");
    int creepFrom = 120;            // index of the first job that creeps
    double creepPerSerial = 0.0001; // inches per serial
    QString steppedGroup = QStringLiteral("B3");
    int stepAt = 200;         // index of the first job stepped up
    double step = 0.005;      // inches
    bool backupCopies = true; // also the station's local backup copy of each report
};

// "SN0001" for index 0: the demo's serial numbers, in measuring order.
QString Serial(int index);
// False with `error` when the template's drive file cannot be read or a report cannot be written.
bool Write(const QString& root, const Options& options, QString& error);

} // namespace DemoArchive
