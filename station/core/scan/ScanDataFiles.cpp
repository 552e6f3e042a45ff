/*
 * Writes the results of a scan and of its drift check, each as a backup copy and a job copy. The
 * path object supplies folders and names and does the double write; the functions here hand it a
 * callback that saves to a given path, then turn the outcome into log text and a return value.
 */
#include "scan/ScanDataFiles.h"

#include "log/LogSink.h"
#include "points/LocPointList.h"
#include "points/ScanPointList.h"

#include <functional>

namespace {
// One scan file in both copies; the failures and the job copy's success go to `lines`.
bool WriteScanFile(const JobPaths& paths, const QString& backupFolder, const QString& jobFolder,
                   const QString& name, const QString& kind, const QString& savedWhat,
                   const std::function<bool(const QString& path)>& write, QStringList& lines) {
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(backupFolder, jobFolder, name, write);
    if (!written.backup.ok)
        lines << QStringLiteral("Could not save %1 to backup file: %2").arg(kind, written.backup.path);
    // The job copy gets a line either way, while a good backup copy adds none.
    if (!written.server.ok)
        lines << QStringLiteral("Could not save %1 to file: %2").arg(kind, written.server.path);
    else
        lines << QStringLiteral("%1 saved to: %2").arg(savedWhat, written.server.path);
    return written.AllOk();
}
} // namespace

bool SaveScanData(const ScanPointList& points, const JobPaths& paths, bool imlPhase, const QString& date,
                  LogSink* log) {
    QStringList lines;
    const bool measurements = WriteScanFile(
        paths, paths.backupJobFolder(), paths.jobFolder(), paths.scanMeasurementName(imlPhase, date),
        QStringLiteral("measurements"), QStringLiteral("Scan Measurements"),
        [&](const QString& path) { return points.saveMeasurements(path); }, lines);
    // The first result is held in a variable instead of being joined to this call with &&, since a
    // failed measurement file would then skip the observation file.
    const bool observations = WriteScanFile(
        paths, paths.backupRecordFolder(), paths.jobRecordFolder(), paths.scanObservationName(imlPhase, date),
        QStringLiteral("observations"), QStringLiteral("Scan Observations"),
        [&](const QString& path) { return points.saveObservations(path); }, lines);
    if (log)
        log->AddLogEntries(lines);
    return measurements && observations;
}

QStringList SaveDriftMeasurements(const LocPointList& balls, const JobPaths& paths, JobPhase phase,
                                  const QString& date, LogSink* log) {
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.driftMeasurementName(phase, date),
        [&](const QString& path) { return balls.save(path); });
    if (written.server.ok && log)
        log->AddLogEntry(QStringLiteral("Drift Measurements saved to: %1").arg(written.server.path));
    // An empty list means both copies were written. Failures are not logged here, so the caller
    // has to report the paths it gets back.
    QStringList failed;
    for (const JobPaths::CopyResult& copy : {written.backup, written.server})
        if (!copy.ok)
            failed << copy.path;
    return failed;
}
