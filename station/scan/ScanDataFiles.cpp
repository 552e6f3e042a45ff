/*
 * Saves scan and drift results twice, in a backup folder and in the job's own, through
 * JobPaths::WriteBothCopies. That call is handed the two folders, the file name and a lambda that
 * writes to a given path, so the saving code is the same for both copies. The outcome of each copy
 * is kept apart and becomes log lines or a list of failed paths.
 */
#include "scan/ScanDataFiles.h"

#include "data/LocPointList.h"
#include "data/LogSink.h"
#include "data/ScanPointList.h"

// The result is true only when both the measurements and the observations report AllOk; a null log
// drops the lines but not the result.
bool SaveScanData(const ScanPointList& points, const JobPaths& paths, bool imlPhase, const QString& date,
                  LogSink* log) {
    QStringList lines;
    const JobPaths::DualWriteResult measurements = paths.WriteBothCopies(
        paths.backupJobFolder(), paths.jobFolder(), paths.scanMeasurementName(imlPhase, date),
        [&](const QString& path) { return points.saveMeasurements(path); });
    // A backup copy is mentioned only when it fails; the success line names the server copy.
    if (!measurements.backup.ok)
        lines
            << QStringLiteral("Could not save measurements to backup file: %1").arg(measurements.backup.path);
    if (!measurements.server.ok)
        lines << QStringLiteral("Could not save measurements to file: %1").arg(measurements.server.path);
    else
        lines << QStringLiteral("Scan Measurements saved to: %1").arg(measurements.server.path);

    // Tried even when the measurements failed, so one bad file does not cost the other.
    const JobPaths::DualWriteResult observations = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.scanObservationName(imlPhase, date),
        [&](const QString& path) { return points.saveObservations(path); });
    if (!observations.backup.ok)
        lines
            << QStringLiteral("Could not save observations to backup file: %1").arg(observations.backup.path);
    if (!observations.server.ok)
        lines << QStringLiteral("Could not save observations to file: %1").arg(observations.server.path);
    else
        lines << QStringLiteral("Scan Observations saved to: %1").arg(observations.server.path);

    if (log)
        log->AddLogEntries(lines);
    return measurements.AllOk() && observations.AllOk();
}

// Returns the paths that could not be written, backup first; an empty list means both copies
// exist. Failures are not logged here, so the caller has to report them.
QStringList SaveDriftMeasurements(const LocPointList& balls, const JobPaths& paths, JobPhase phase,
                                  const QString& date, LogSink* log) {
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.driftMeasurementName(phase, date),
        [&](const QString& path) { return balls.save(path); });
    if (written.server.ok && log)
        log->AddLogEntry(QStringLiteral("Drift Measurements saved to: %1").arg(written.server.path));
    QStringList failed;
    for (const JobPaths::CopyResult& copy : {written.backup, written.server})
        if (!copy.ok)
            failed << copy.path;
    return failed;
}
