/*
 * Puts the measurements of an earlier IML run back into the locate and scan steps so that a
 * pending job can go on at its tool phase, and offers a new IML phase when the drive file no
 * longer fits. LoadEarlierIMLData finds the files, passes the balls and then the observations
 * through two loaders, and marks the steps done once both have succeeded. Each refusal appends its
 * reasons to the caller's errors. OfferImlPhaseAgain asks the operator and has SetAsideAndLog
 * rename the old files.
 */
#include "process/EarlierImlData.h"

#include "job/ImlResumeFiles.h"
#include "job/PhaseRecord.h"
#include "process/ActionWrapper.h"
#include "process/ProcLocate.h"
#include "process/ProcScan.h"
#include "scan/MovedDrivePoints.h"

namespace {

bool LoadBalls(ProcLocate& locate, const ImlResumeFiles& files, QStringList& errors) {
    // The caller has already turned away a job without any ball file, so an empty name here means
    // that ball files exist but none has a date that fits the scan.
    if (files.ballFile.isEmpty()) {
        errors << QStringLiteral("Unable to load the IML tooling ball measurements.") << files.ballPattern;
        if (files.anyBallFile)
            errors << QStringLiteral("None is dated on or before the IML scan data: %1")
                          .arg(files.observationFile);
        return false;
    }
    if (!locate.points.load(files.ballFile)) {
        errors << QStringLiteral("Unable to import the IML tooling ball measurements.") << files.ballFile;
        return false;
    }
    // Three points are the least that fix a position and an orientation in space: a file with two
    // balls is refused, one with three goes on.
    if (locate.points.GetSize() < 3) {
        errors << QStringLiteral("Not enough IML Tooling points.  3 required.") << files.ballFile;
        return false;
    }
    return true;
}

// Names the IML points a revised drive file placed elsewhere; false when there are any.
bool SameDrivePlaces(ActionWrapper& context, const ScanPointList& observed, const ScanPointList& drive,
                     QStringList& errors, QStringList* movedPoints) {
    const std::vector<MovedDrivePoint> moved = PointsMovedInDriveFile(observed, drive);
    if (moved.empty())
        return true;
    constexpr int kShown = 10;
    const QString heading =
        QStringLiteral("The drive file was changed after the IML phase was measured; these IML points lie "
                       "elsewhere in it now:");
    const QString driveFile = context.Paths().FindDriveFile();
    // The full list goes to the log only when the message has to shorten it: 14 moved points are
    // logged as 14 and shown as 10, while 10 or fewer are already complete in the errors.
    if (int(moved.size()) > kShown)
        context.AddLogEntries({heading, MovedDrivePointsText(moved, int(moved.size())), driveFile});
    errors << heading << MovedDrivePointsText(moved, kShown) << driveFile
           << QStringLiteral("The IML phase must be measured again with this drive file.");
    if (movedPoints)
        for (const MovedDrivePoint& point : moved)
            *movedPoints << point.name;
    return false;
}

// The observation file keeps no tolerance: the resumed points take their drive file's, so that
// the thickness judges them as the uninterrupted process would.
bool LoadScan(ActionWrapper& context, ProcScan& scan, const ImlResumeFiles& files, QStringList& errors,
              QStringList& notes, QStringList* movedPoints) {
    // loadObservations works on scan.points itself, so the drive file's points are copied out
    // first; the comparison of places and the tolerances both need them afterwards.
    ScanPointList drive;
    drive.copyFrom(scan.points);
    if (!scan.points.loadObservations(files.observationFile)) {
        errors << QStringLiteral("Unable to import the IML scan data.") << files.observationFile;
        return false;
    }
    // A moved point stops the resume before any drive file value is put on the measured points.
    if (!SameDrivePlaces(context, scan.points, drive, errors, movedPoints))
        return false;
    if (scan.points.GetSize() > 0)
        notes << TakeDriveFileValues(scan.points, drive);
    if (scan.points.GetSize() == 0) {
        errors << QStringLiteral("No IML Scan data imported from file.") << files.observationFile;
        return false;
    }
    return true;
}

} // namespace

bool LoadEarlierIMLData(ActionWrapper& context, QStringList& errors, QStringList* movedPoints) {
    // Set ahead of the pending test, so currentStep is 0 on every return: resumed, refused or
    // nothing to resume.
    context.currentStep = 0;
    if (!context.imlCompleteToolPending)
        return true;
    ProcLocate* locate = context.StepAs<ProcLocate>(context.imlLocateStep);
    ProcScan* scan = context.StepAs<ProcScan>(context.imlScanStep);
    if (!locate || !scan) {
        errors << QStringLiteral("This plan has no IML locate and scan to resume from.");
        return false;
    }
    const JobPaths paths = context.Paths();
    const ImlResumeFiles files = InspectPhase(paths, JobPhase::Iml).files;
    if (!files.anyBallFile) {
        errors << QStringLiteral("Unable to load the IML tooling ball measurements.") << files.ballPattern;
        return false;
    }
    if (files.observationFile.isEmpty()) {
        errors << QStringLiteral("Unable to load the IML scan data.") << files.observationPattern;
        return false;
    }
    // Collected here but logged only after both loaders have succeeded, so a refused resume leaves
    // no "Resuming" entry behind.
    QStringList notes{QStringLiteral("Resuming at the tool phase with the IML data of an earlier run:"),
                      QStringLiteral("IML tooling ball measurements: %1").arg(files.ballFile),
                      QStringLiteral("IML scan observations: %1").arg(files.observationFile)};
    if (!LoadBalls(*locate, files, errors) || !LoadScan(context, *scan, files, errors, notes, movedPoints))
        return false;

    Transform guess;
    // Without a readable guess file the context's transform stays as it was, and the locate right
    // after toolPhaseStart (step 6 when that is 5) is told that it has no fit.
    if (guess.LoadFromCSVFile(JobPaths::FileIn(paths.jobRecordFolder(), JobPaths::transformGuessName())))
        context.instrumentToPart = guess;
    else if (ProcLocate* toolLocate = context.StepAs<ProcLocate>(context.toolPhaseStart + 1))
        toolLocate->haveFit = false;

    // An IML locate accepted under an override left its balls as the tool's override nominals; the
    // tool locate, the banner and the end message follow that override as they would have.
    if (OverrideNominalsFromLocate(locate->points, paths.overrideNominalsFile())) {
        locate->overrideActive = true;
        notes << QStringLiteral("The IML locate was accepted under a tolerance override: %1")
                     .arg(paths.overrideNominalsFile());
    }
    context.AddLogEntries(notes);

    // Step 0 is left out because currentStep points at it and it still has to run. With
    // toolPhaseStart at 5, steps 1 to 4 get the done status; the size test keeps the loop inside a
    // shorter plan.
    for (int i = 1; i < context.toolPhaseStart && i < context.steps.GetSize(); ++i)
        context.steps.GetAt(i)->status = 1;
    return true;
}

bool OfferImlPhaseAgain(ActionWrapper& context, const QStringList& movedPoints) {
    // Taken once, before the question, so that the prefix the operator reads is the one the files
    // are renamed with.
    const QString stamp = StringHelper::GetFilenameCompatibleDateAndTime();
    const auto answer = context.ShowMessage(
        QStringLiteral(
            "Measure the IML phase of this job again with the current drive file?\nThe files of the "
            "earlier run are kept under names beginning \"%1\".")
            .arg(JobPaths::SetAsideName(QString(), stamp).trimmed()),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (answer != QMessageBox::Yes) {
        context.AddLogEntry(
            QStringLiteral("IML phase not measured again: the job stays as it is (%1 IML points moved).")
                .arg(movedPoints.size()));
        return false;
    }
    const JobPaths paths = context.Paths();
    return SetAsideAndLog(
        context,
        QStringLiteral("Measuring the IML phase again with the current drive file; its files are "
                       "set aside:"),
        PhaseFiles(paths, JobPhase::Iml) + PhaseFiles(paths, JobPhase::Tool), stamp);
}

bool SetAsideAndLog(ActionWrapper& context, const QString& heading, const QStringList& files,
                    const QString& stamp) {
    int failed = 0;
    QStringList lines{heading};
    lines << SetFilesAside(files, stamp, failed);
    context.AddLogEntries(lines);
    // One failed file is enough for false, and the message then shows the whole list, including
    // the files that were renamed.
    if (failed == 0)
        return true;
    context.ShowMessage(StringHelper::ArrayToMultiLineString(lines, QStringLiteral("\n")), QMessageBox::Ok,
                        QMessageBox::Warning);
    return false;
}
