/*
 * Puts the measurements of an earlier IML run into the plan's locate and scan steps so that the
 * job can go on at the tool phase. The files are chosen first, then the balls and the scan are
 * loaded, then the transform guess and a possible override are restored. Steps are marked done
 * only after every required load succeeded; a failure returns early with its reasons in `errors`.
 */
#include "app/EarlierImlData.h"

#include "app/ActionWrapper.h"
#include "app/PhaseRecord.h"
#include "scan/ImlResumeFiles.h"
#include "steps/ProcLocate.h"
#include "steps/ProcScan.h"

namespace {

// An empty name can still mean that ball files exist, just none old enough for the chosen scan;
// the extra message tells the operator which case it is.
bool LoadBalls(ProcLocate& locate, const ImlResumeFiles& files, QStringList& errors) {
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
    // Three points are the fewest that can fix a position and orientation in space.
    if (locate.points.GetSize() < 3) {
        errors << QStringLiteral("Not enough IML Tooling points.  3 required.") << files.ballFile;
        return false;
    }
    return true;
}

// The observation file keeps no tolerance: the resumed points take their drive file's, so that
// the thickness judges them as the uninterrupted process would.
bool LoadScan(ProcScan& scan, const ImlResumeFiles& files, QStringList& errors, QStringList& notes) {
    // Copied before loading, because loadObservations works on the same list that holds the drive
    // file's points.
    ScanPointList drive;
    drive.copyFrom(scan.points);
    if (!scan.points.loadObservations(files.observationFile)) {
        errors << QStringLiteral("Unable to import the IML scan data.") << files.observationFile;
        return false;
    }
    if (scan.points.GetSize() > 0)
        notes << TakeDriveFileValues(scan.points, drive);
    // Checked after the drive values are taken, so a list left empty by either step is refused.
    if (scan.points.GetSize() == 0) {
        errors << QStringLiteral("No IML Scan data imported from file.") << files.observationFile;
        return false;
    }
    return true;
}

} // namespace

bool LoadEarlierIMLData(ActionWrapper& context, QStringList& errors) {
    // Reset even when there is nothing to resume.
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
    // Having no ball file at all is reported before a missing scan; a ball file that exists but
    // does not fit the scan's date is left to LoadBalls.
    if (!files.anyBallFile) {
        errors << QStringLiteral("Unable to load the IML tooling ball measurements.") << files.ballPattern;
        return false;
    }
    if (files.observationFile.isEmpty()) {
        errors << QStringLiteral("Unable to load the IML scan data.") << files.observationPattern;
        return false;
    }
    QStringList notes{QStringLiteral("Resuming at the tool phase with the IML data of an earlier run:"),
                      QStringLiteral("IML tooling ball measurements: %1").arg(files.ballFile),
                      QStringLiteral("IML scan observations: %1").arg(files.observationFile)};
    // The balls come first: if they fail, the scan step keeps its points.
    if (!LoadBalls(*locate, files, errors) || !LoadScan(*scan, files, errors, notes))
        return false;

    Transform guess;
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
    // Logged only here, so a failed resume leaves no entry claiming that it resumed.
    context.AddLogEntries(notes);

    // Step 0 is not marked. With `toolPhaseStart` at 6, steps 1 to 5 show done; the second limit
    // guards a shorter plan.
    for (int i = 1; i < context.toolPhaseStart && i < context.steps.GetSize(); ++i)
        context.steps.GetAt(i)->status = 1;
    return true;
}
