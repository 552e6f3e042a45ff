/*
 * Rebuilds a finished run's thickness uncertainties from its saved files. Both phases' scans are
 * loaded, then both locates' balls; the thicknesses are recomputed from the scans and the
 * uncertainties from all of these. The first step that fails ends the work with one line giving
 * the reason, before anything is written.
 */
#include "uncertainty/UncertaintyFromFiles.h"

#include "points/LocPointList.h"
#include "points/ScanPointList.h"
#include "results/ArchivedScans.h"
#include "results/ThicknessAnalysis.h"
#include "settings/QueltSettings.h"
#include "uncertainty/ThicknessUncertainty.h"
#include "zel/ZelCsvWriter.h"

UncertaintyFromFiles WriteUncertaintyFromFiles(const JobPaths& paths, const QString& imlObservations,
                                               const QString& toolObservations, const QString& imlBalls,
                                               const QString& toolBalls, const QueltSettings& settings,
                                               const ErrorModel& model) {
    UncertaintyFromFiles result;
    const auto fail = [&result](const QString& why) {
        result.lines << QStringLiteral("No uncertainty: %1").arg(why);
        return result;
    };
    ScanPointList iml, tool;
    QString error;
    if (!ArchivedScans::Load(imlObservations, toolObservations, paths.ScanDriveFile(), iml, tool, error))
        return fail(error);
    LocPointList imlLocate, toolLocate;
    // The path is tested first, so load is not called for an empty one.
    for (const auto& [path, balls] : {std::pair{imlBalls, &imlLocate}, std::pair{toolBalls, &toolLocate}})
        if (path.isEmpty() || !balls->load(path))
            return fail(QStringLiteral("cannot read the tooling ball measurements %1").arg(path));
    ThicknessAnalysis analysis;
    // The film thickness comes from the settings passed in, not from the observation files.
    analysis.computeThickness(iml, tool, settings.filmThickness);
    ThicknessUncertainty uncertainty;
    if (!uncertainty.Compute(analysis, iml, tool, imlLocate, toolLocate, settings, model, error))
        return fail(error);
    result.lines << uncertainty.residualCheck.Line() << uncertainty.NotDecidableLine();
    // One companion is built and saved to both places, so the two copies hold the same rows.
    const CsvWriter file = uncertainty.CompanionFile(analysis);
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.uncertaintyReportName(JobPaths::Today()),
        [&file](const QString& path) { return file.SaveToFile(path); });
    for (const JobPaths::CopyResult& copy : {written.backup, written.server})
        result.lines << (copy.ok ? QStringLiteral("Thickness uncertainty saved to: %1")
                                 : QStringLiteral("Error - could not save thickness uncertainty to: %1"))
                            .arg(copy.path);
    // A failed backup shows only in the lines: with the server copy saved and the backup not,
    // written is still true.
    result.written = written.server.ok;
    return result;
}
