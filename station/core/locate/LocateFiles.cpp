/*
 * Writes the results of an accepted locate one after another: the transform, the tooling ball
 * measurements and, after an override in the IML phase, the override nominals. A failed copy does
 * not stop the later ones; it only adds its line to the list handed back to the caller.
 */
#include "locate/LocateFiles.h"

#include "job/JobPaths.h"
#include "locate/LocateFit.h"
#include "log/LogSink.h"

namespace {
// One line per copy that failed.
void CollectFailures(const JobPaths::DualWriteResult& result, const QString& format, QStringList& failures) {
    for (const JobPaths::CopyResult* copy : {&result.backup, &result.server})
        if (!copy->ok)
            failures << format.arg(copy->path);
}
} // namespace

QStringList SaveAcceptedLocate(const LocateFit& fit, const JobPaths& paths, bool imlPhase, bool reValueStep,
                               const QDate& date, LogSink* log, QString* ballFileName) {
    QStringList failures;
    // Cleared before anything is written, so that a revaluation step or a failed job copy leaves
    // it empty.
    if (ballFileName)
        ballFileName->clear();
    const auto transform = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), JobPaths::transformGuessName(),
        [&](const QString& path) { return fit.locateTransform.SaveToCSVFile(path); });
    CollectFailures(transform, QStringLiteral("Transform could not be saved to %1"), failures);
    if (reValueStep)
        return failures;

    const QString name =
        paths.toolingBallMeasurementName(imlPhase ? JobPhase::Iml : JobPhase::Tool, JobPaths::DateText(date));
    const auto balls = paths.WriteBothCopies(paths.backupRecordFolder(), paths.jobRecordFolder(), name,
                                             [&](const QString& path) { return fit.points.save(path); });
    if (balls.server.ok && log)
        log->AddLogEntry(QStringLiteral("Tooling Ball Measurements saved to: %1").arg(balls.server.path));
    // The name depends on the job copy alone: when only the backup copy fails, the name is still
    // given and the failure is listed.
    if (balls.server.ok && ballFileName)
        *ballFileName = name;
    CollectFailures(balls, QStringLiteral("Tooling Ball Measurements could not be saved to %1"), failures);

    // OverrideNominals maps the measured centres with the same transform that was saved above, and
    // leaves discarded balls out.
    if (fit.overrideActive && imlPhase) {
        const QString path = paths.overrideNominalsFile();
        if (!path.isEmpty() && fit.OverrideNominals().WriteToFile(path, true)) {
            if (log)
                log->AddLogEntry(
                    QStringLiteral("Tooling Ball Measurements for OVERRIDE saved to: %1").arg(path));
        } else {
            failures << QStringLiteral("Override nominals could not be saved to %1").arg(path);
        }
    }
    return failures;
}
