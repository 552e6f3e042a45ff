/*
 * Computes a job's thickness report from its archived files and collects in `lines` the text that
 * tells what was read, found and saved. Loading, computing and saving run in that order, and a
 * failed load returns before any report file is written.
 */
#include "results/ReportFromFiles.h"

#include "points/ScanPointList.h"
#include "results/ArchivedScans.h"
#include "results/ThicknessAnalysis.h"

ReportFromFiles WriteReportFromFiles(const JobPaths& paths, const QString& imlObservations,
                                     const QString& toolObservations, double film) {
    ReportFromFiles result;
    result.lines << QStringLiteral(
                        "The %1 run of this job has no thickness report.  Computing it from its files:")
                        .arg(paths.Fields().postComp ? QStringLiteral("post-comp")
                                                     : QStringLiteral("pre-comp"))
                 << QStringLiteral("IML scan observations: %1").arg(imlObservations)
                 << QStringLiteral("Tool scan observations: %1").arg(toolObservations);
    const QString drive = paths.ScanDriveFile();
    ScanPointList iml, tool;
    QString error;
    if (!ArchivedScans::Load(imlObservations, toolObservations, drive, iml, tool, error)) {
        result.lines << QStringLiteral("The report could not be computed: %1").arg(error);
        return result;
    }
    ThicknessAnalysis analysis;
    analysis.computeThickness(iml, tool, film);
    result.lines << analysis.unpairedLines << analysis.StatusLine1() << analysis.StatusLine2();
    // The lambda writes the one computed analysis to whichever path it is given, so both copies
    // hold the same result. The report name is built from Today(), not from a date in the
    // observation files.
    const JobPaths::DualWriteResult written = paths.WriteBothCopies(
        paths.backupRecordFolder(), paths.jobRecordFolder(), paths.thicknessReportName(JobPaths::Today()),
        [&](const QString& path) { return analysis.writeThicknessFile(path); });
    for (const JobPaths::CopyResult& copy : {written.backup, written.server})
        result.lines << (copy.ok ? QStringLiteral("Thickness Data saved to: %1")
                                 : QStringLiteral("Error - could not save thickness to: %1"))
                            .arg(copy.path);
    // The server copy alone decides success: when the backup is saved but the server copy fails,
    // `written` is false although a line reports the saved backup.
    result.written = written.server.ok;
    return result;
}
