/*
 * Runs a fresh drift check on the locate's balls and turns its verdict into a LocateRecheck. Only
 * a passed check keeps the locate; every other judged verdict goes on to RelocateFromDrift, whose
 * acceptance decides between Relocated and NotLocated.
 */
#include "measure/LocateRecheck.h"

#include "locate/LocateTolerances.h"
#include "log/LogSink.h"
#include "measure/BallObserver.h"
#include "measure/DriftCheck.h"
#include "points/LocPointList.h"
#include "scan/DriftRelocation.h"
#include "settings/QueltSettings.h"

LocateRecheck RecheckLocate(const LocPointList& locateBalls, const BallRun& run,
                            const QueltSettings& settings) {
    // A list of its own: the check writes statuses and measurements into it, and the caller's
    // balls stay unchanged.
    LocPointList balls;
    TakeLocateReferences(balls, locateBalls);
    if (run.log)
        run.log->AddLogEntry(
            QStringLiteral("Checking the locate after the instrument came back: %1 tooling balls.")
                .arg(balls.GetSize()));
    LocateRecheck recheck;
    DriftCheck check(balls);
    // Stopped and InstrumentLost both leave the default verdict, Stopped.
    if (check.Run(run, settings) != DriftCheck::Result::Judged)
        return recheck;
    if (check.evaluation.verdict == DriftEvaluation::Verdict::Passed) {
        if (run.log)
            run.log->AddLogEntry(QStringLiteral("The locate holds."));
        recheck.verdict = LocateRecheck::Verdict::Holds;
        return recheck;
    }
    // A mere warning or too many missed balls also lead here, not just an exceeded maximum.
    const LocateTolerances tolerances =
        LocateTolerances::For(settings, balls.toolSize(), balls.GetSize(), false);
    const DriftRelocation relocation = RelocateFromDrift(balls, tolerances.classRms, tolerances.classBall);
    if (run.log && !relocation.lines.isEmpty())
        run.log->AddLogEntries(relocation.lines);
    if (!relocation.accepted) {
        if (run.log)
            run.log->AddLogEntry(
                QStringLiteral("The instrument moved and could not be located from its tooling balls."));
        recheck.verdict = LocateRecheck::Verdict::NotLocated;
        return recheck;
    }
    recheck.verdict = LocateRecheck::Verdict::Relocated;
    // Set for this verdict alone; with the others the caller must not use the transform.
    recheck.instrumentToPart = relocation.instrumentToPart;
    return recheck;
}
